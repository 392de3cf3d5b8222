/*
 * Runs the chamber map window: it connects the data sets to the page layout, turns the filter
 * boxes into queries, fills in the parts of the page known only at print time and exports the
 * printed result to a spreadsheet. The constructor builds the page once, and prepareRun() then
 * stages the filters and opens the data for each run. The before-print hooks rely on what was set
 * earlier, mainly filtros and the company parameters read for the production line. The export
 * works from the finished document and not from the data sets, so it depends on the element names
 * of the layout.
 */
#include "R08Window.h"

#include "R08PageLayout.h"
#include "db/error.h"
#include "library/U_Global_Library.h"
#include "library/messages.h"
#include "lookup/panel/filterpanel.h"
#include "lookup/staging/filterstaging.h"
#include "report/element.h"
#include "reports/common/datasetpipeline.h"
#include "reports/common/reportsheet.h"
#include "reports/common/spreadsheetwriter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

// Global_Library->DBXConnection is read here, so it has to be set before a window is created. The
// constructor stops short of the chamber detail: it keeps the empty body in m_detail for the
// version to lay out.
R08Window::R08Window(R08DataModule::Version version, const QString &name, const QString &reportName,
                     QWidget *parent)
    : ReportWindow(FilterPanel::Family::R08, QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"),
                   508, 435, parent),
      m_dm(std::make_unique<R08DataModule>(Global_Library->DBXConnection, version)), m_ppRel(reportName)
{
    setObjectName(name);
    QWidget *client = clientArea();
    panel->setLineDataSet(&m_dm->cds_LinhaProducao);

    chkExibirConformePara = new QCheckBox(QStringLiteral("Exibir Conforme Para"), client);
    chkExibirConformePara->setObjectName(QStringLiteral("chkExibirConformePara"));
    chkExibirConformePara->setGeometry(115, 366, 141, 17);
    chkExibirConformePara->setChecked(true);
    chkExibirAssinatura = new QCheckBox(QStringLiteral("Exibir Assinaturas"), client);
    chkExibirAssinatura->setObjectName(QStringLiteral("chkExibirAssinatura"));
    chkExibirAssinatura->setGeometry(115, 391, 121, 17);
    chkExibirAssinatura->setChecked(false);
    setTabOrder(panel->edtCamara, chkExibirConformePara);
    setTabOrder(chkExibirConformePara, chkExibirAssinatura);

    DataSetPipeline *relatorio = pipeline(m_dm->cds_Relatorio);
    // a chamber opened twice, or holding lots of two dates, has two master rows: it prints once,
    // under its first
    relatorio->setOneRowPer(QStringLiteral("ID_CAMARA"));
    // Kept as a member because ppDetailBand6BeforePrint() reads the current side from it.
    m_classificado = pipeline(m_dm->cds_classificado);
    // The values are matched to the fields of Sources by position, and all of them are pipelines,
    // so two entries in the wrong order would still compile and print the wrong rows.
    const R08PageLayout::Sources sources{relatorio,
                                         m_classificado,
                                         pipeline(m_dm->cds_lotes),
                                         pipeline(m_dm->cds_Resumo),
                                         pipeline(m_dm->cds_Legenda),
                                         pipeline(m_dm->cds_LegendaAnomalias),
                                         pipeline(m_dm->cds_ConformePara)};
    m_detail = R08PageLayout::build(m_ppRel, sources);

    m_ppRel.setBeforePrint([this] { ppRelBeforePrint(); });
    m_ppRel.band(report::Band::Type::PageHeader)->setBeforePrint([this] { ppHeaderBand2BeforePrint(); });
    m_ppRel.element(QStringLiteral("ppSubReport4"))
        ->subReport()
        ->band(report::Band::Type::Summary)
        ->setBeforePrint([this] { ppSummaryBand5BeforePrint(); });
}

R08Window::~R08Window() = default;

// Needs the Detail band that the version's buildChamberDetail() adds to m_detail, so it can run
// only after that layout is done. This is why the hook is not set in the constructor with the
// others.
void R08Window::chamberDetailBuilt()
{
    m_detail->band(report::Band::Type::Detail)->setBeforePrint([this] { ppDetailBand6BeforePrint(); });
}

// The half-carcass setting belongs to the company of the line, so it is read again when another
// line is chosen. cds_LinhaProducao must already stand on that line, because empresaDaLinha()
// reads the current record.
void R08Window::LinhaEscolhida()
{
    considerar_carcaca_A_AB = m_dm->LerParametrosEmpresa(empresaDaLinha()).considerar_carcaca_A_AB;
}

// A key that is missing or not a number gives 0.
double R08Window::linhaSelecionada() const
{
    return panel->lineKey().toDouble();
}

double R08Window::empresaDaLinha() const
{
    return m_dm->cds_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

// The line list is opened and its first line selected before the company parameters are read,
// since they are looked up through the current line record. Without any line,
// LinhaPreSelecionada() still runs but the parameters are left as they were.
void R08Window::FormShow()
{
    panel->setSlaughterDate(QDate::currentDate());
    m_dm->AbrirLinhaProducao();
    m_dm->cds_LinhaProducao.first();
    const bool semLinhas = m_dm->cds_LinhaProducao.isEmpty();
    if (!semLinhas)
        panel->selectLine(
            m_dm->cds_LinhaProducao.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asVariant());
    LinhaPreSelecionada();
    if (semLinhas)
        return;
    const R08DataModule::ParametrosEmpresa parametros = m_dm->LerParametrosEmpresa(empresaDaLinha());
    ImprimiDataEmissao = parametros.ImprimiDataEmissao;
    panel->ImprimiDataEmissao = ImprimiDataEmissao;
    considerar_carcaca_A_AB = parametros.considerar_carcaca_A_AB;
}

// Returns false when there is nothing to print. The filters are staged before the queries because
// AbrirRelatorio() and AbrirClassificados() take their flags from filtros.
bool R08Window::prepareRun()
{
    // A date the calendar does not have stops the run before anything is staged or queried.
    const QDate data = panel->requireSlaughterDate();
    staging::stageDestinations(staging::boxLines(panel->edtDestinos), filtros);
    staging::stageLots(staging::boxLines(panel->edtLote), filtros);
    R08PageLayout::showSignatures(m_ppRel, chkExibirAssinatura->isChecked());
    const QList<int> camaras = R08DataModule::PrepararFiltroCamaras(staging::boxLines(panel->edtCamara));

    const double linha = linhaSelecionada();
    m_dm->AbrirRelatorio(linha, data, filtros.filtrarProcedencia, filtros.filtrarLote);
    // The sides are opened only once there is at least one chamber, so an empty result ends the
    // run before the second query.
    if (m_dm->cds_Relatorio.isEmpty()) {
        library::Messages::information(SemDados, this);
        return false;
    }
    m_dm->AbrirClassificados(linha, data, filtros.filtrarProcedencia, filtros.filtrarLote);
    // The chamber list is not an argument of either query; it is handed over here, once the sides
    // are open.
    ClassificadosAbertos(camaras);

    // The same report object serves each run, so visibility is set both ways: ticking the box
    // again brings back what an earlier run hid.
    for (const QString &name : ElementosConformePara())
        m_ppRel.element(name)->setVisible(chkExibirConformePara->isChecked());
    return true;
}

void R08Window::ppRelBeforePrint()
{
    carregarLogotipo(m_ppRel.element(QStringLiteral("ppImage2")));
    m_ppRel.element(QStringLiteral("pplblProcedencia"))->setText(filtros.listaProcedenciaFiltro);
    m_ppRel.element(QStringLiteral("pplblLote"))->setText(filtros.listaLoteFiltro);
    R08PageLayout::setSlaughterDate(m_ppRel, panel->slaughterDate());
    // the lots of every chamber at once: a chamber header printed again on a further page shows
    // them without a query
    m_dm->AbrirLotes(linhaSelecionada(), panel->slaughterDate(), filtros.filtrarProcedencia,
                     filtros.filtrarLote);
    // Any value other than 0 counts half carcasses. WriteSpreadsheet() reads this printed caption
    // back as a column title, so the wording here also reaches the spreadsheet.
    m_ppRel.element(QStringLiteral("ppLabel18"))
        ->setText(considerar_carcaca_A_AB != 0 ? QStringLiteral("Total de Meias Carcaças na Câmara:")
                                               : QStringLiteral("Total de Carcaças na Câmara:"));
}

// The two elements are switched together so that neither prints without the other.
void R08Window::ppHeaderBand2BeforePrint()
{
    m_ppRel.element(QStringLiteral("ppSystemVariable2"))->setVisible(ImprimiDataEmissao);
    m_ppRel.element(QStringLiteral("ppLabel40"))->setVisible(ImprimiDataEmissao);
}

// Runs before each row. Both colours are set in either case because the elements are reused: after
// a row with GRAXARIA = 1, the next one would otherwise stay red with white text. A null GRAXARIA
// converts to 0 and prints black on white.
void R08Window::ppDetailBand6BeforePrint()
{
    const bool graxaria = m_classificado->value(QStringLiteral("GRAXARIA")).toInt() == 1;
    m_ppRel.element(QStringLiteral("ppShape45"))->setFill(graxaria ? QColor(Qt::red) : QColor(Qt::white));
    m_ppRel.element(QStringLiteral("ppDBText4"))->setColor(graxaria ? QColor(Qt::white) : QColor(Qt::black));
}

// The legends are opened only when this summary band is about to print, so earlier parts of the
// page cannot count on their rows.
void R08Window::ppSummaryBand5BeforePrint()
{
    m_dm->PrepararLegendas();
    m_dm->AbrirLegendas();
}

// Reads the values back from the printed elements, so the sheet follows what the pages show.
// Renaming an element in the layouts means changing it here as well.
void R08Window::WriteSpreadsheet(const report::Document &document, const QString &fileName) const
{
    using Type = ReportSheet::Type;
    ReportSheet sheet =
        sheetHeadedAsPages(document, {{QStringLiteral("ppLabel4"), QStringLiteral("pplblProcedencia")},
                                      {QStringLiteral("ppLabel6"), QStringLiteral("pplblLote")},
                                      {QStringLiteral("ppLabel3"), QStringLiteral("pplblCamara")}});

    ReportSheet::DetailLayout rows;
    // The box of the Lote column marks the start of a row. The chamber is not part of the row
    // bands, so it comes in as context from ppDBText20 and becomes the first column.
    rows.rowStart = QStringLiteral("ppShapeLinhaLote");
    rows.contextColumns = {QStringLiteral("ppDBText20")};
    rows.contextCaptions = {{QStringLiteral("Câmara"), Type::Text}};
    rows.rowElements = {QStringLiteral("ppDBTextLinhaLote"),
                        QStringLiteral("ppDBTextLinhaSeq"),
                        QStringLiteral("ppDBTextLinhaBanda"),
                        QStringLiteral("ppDBTextLinhaHabilitacao"),
                        QStringLiteral("ppDBTextLinhaSisbov"),
                        QStringLiteral("ppDBTextLinhaMotivo"),
                        QStringLiteral("ppDBText4")};
    // Captions pair with rowElements by position, so the two lists must keep the same length and
    // order; the seventh caption, "Conforme Para", belongs to ppDBText4.
    rows.rowCaptions = {
        {QStringLiteral("Lote"), Type::Integer},      {QStringLiteral("Seq."), Type::Integer},
        {QStringLiteral("Banda"), Type::Text},        {QStringLiteral("Habilitação"), Type::Text},
        {QStringLiteral("SISBOV"), Type::Text},       {QStringLiteral("Motivo Desclassificação"), Type::Text},
        {QStringLiteral("Conforme Para"), Type::Text}};
    sheet.detail = ReportSheet::readDetail(document, rows);

    // the chamber totals as the chamber headers print them
    ReportSheet::Table perChamber;
    perChamber.title = QStringLiteral("Totais por câmara");
    // value(0) gives an empty string if the label was never printed, which leaves the column
    // untitled instead of failing. Otherwise the closing colon is removed: "Total de Carcaças na
    // Câmara:" becomes "Total de Carcaças na Câmara".
    QString caption = ReportSheet::readAll(document, QStringLiteral("ppLabel18")).value(0);
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    perChamber.columns = {{QStringLiteral("Câmara"), Type::Text}, {caption, Type::Integer}};
    for (const QStringList &pair :
         ReportSheet::readPerContext(document, QStringLiteral("ppDBText20"), QStringLiteral("ppDBText17")))
        perChamber.rows.append({pair.at(0), ReportSheet::cell(pair.at(1), Type::Integer)});
    sheet.totals.append(perChamber);

    // the summary table and its totals row
    ReportSheet::DetailLayout summaryRows;
    // No context is needed here, because each summary row prints its own chamber.
    summaryRows.rowStart = QStringLiteral("ppDBTextResumoCamara");
    summaryRows.rowElements = {
        QStringLiteral("ppDBTextResumoCamara"),       QStringLiteral("ppDBTextResumoHabilitacao"),
        QStringLiteral("ppDBTextResumoConformePara"), QStringLiteral("ppDBTextResumoMotivo"),
        QStringLiteral("ppDBTextResumoTotal"),        QStringLiteral("ppDBTextResumoDesclassificadas"),
        QStringLiteral("ppDBTextResumoHabilitadas")};
    summaryRows.rowCaptions = {{QStringLiteral("Câmara"), Type::Text},
                               {QStringLiteral("Habilitação"), Type::Text},
                               {QStringLiteral("Conforme Para"), Type::Text},
                               {QStringLiteral("Motivo Desclassificação"), Type::Text},
                               {QStringLiteral("Total"), Type::Integer},
                               {QStringLiteral("Desclassificadas Abate"), Type::Integer},
                               {QStringLiteral("Habilitadas p/ Exportação"), Type::Integer}};
    ReportSheet::Table summary = ReportSheet::readDetail(document, summaryRows);
    summary.title = QStringLiteral("Resumo");
    const QStringList sums[] = {ReportSheet::readAll(document, QStringLiteral("ppDBCalcTotalCamara")),
                                ReportSheet::readAll(document, QStringLiteral("ppDBCalcDesclassificados")),
                                ReportSheet::readAll(document, QStringLiteral("ppDBCalcClassificados"))};
    // The last printed value of each sum is used, and without a printed chamber total the row is
    // left out. For the other two sums an empty list gives index -1, for which value() returns an
    // empty string where last() would be invalid. The three blank cells keep the sums under
    // columns five to seven.
    if (!sums[0].isEmpty())
        summary.rows.append({QStringLiteral("Total"), QVariant(), QVariant(), QVariant(),
                             ReportSheet::cell(sums[0].last(), Type::Integer),
                             ReportSheet::cell(sums[1].value(sums[1].size() - 1), Type::Integer),
                             ReportSheet::cell(sums[2].value(sums[2].size() - 1), Type::Integer)});
    sheet.totals.append(summary);
    SpreadsheetWriter::write(sheet, fileName);
}
