/*
 * Takes the pH register from the filter panel to finished pages and to a spreadsheet. prepareRun
 * checks the typed values, stages them, keeps a copy in m_execucao and opens the master and the
 * readings; while the report is generated, its bands call back here to open lots, totals and
 * legends as they are reached. ppRelatorioBeforePrint starts each generation by clearing what the
 * last one gathered, ppDBText1Print and ppDBText13Print gather totals and legend entries as
 * chambers print, and the closing bands show them. The constructor builds the shared layout, and
 * connectHandlers may run once a version has added its own bands.
 */
#include "R10ReportWindow.h"

#include "db/error.h"
#include "library/U_Global_Library.h"
#include "library/messages.h"
#include "lookup/panel/filterpanel.h"
#include "lookup/staging/filterstaging.h"
#include "report/displayformat.h"
#include "report/element.h"
#include "reports/common/datasetpipeline.h"
#include "reports/common/reportsheet.h"
#include "reports/common/spreadsheetwriter.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// A chamber or lot line must be a whole number; the run stops before anything is staged or queried.
void exigirNumerosInteiros(const QStringList &linhas, const QString &caixa)
{
    // Blank lines are passed over, so an empty box is accepted as it stands.
    for (const QString &linha : linhas) {
        if (linha.trimmed().isEmpty())
            continue;
        try {
            // The number itself is dropped; the call is made for its exception, which is then
            // replaced by one that quotes the line and names the box it was typed in.
            staging::lineToInteger(linha);
        } catch (const db::Error &) {
            throw db::Error(QStringLiteral("\"%1\" não é um número inteiro válido (%2).").arg(linha, caixa));
        }
    }
}

} // namespace

// Builds the controls and the layout the versions share, without opening a data set. The handlers
// are left unconnected here because the readings bands they attach to are added by the derived
// constructor.
R10ReportWindow::R10ReportWindow(const QString &reportName, QWidget *parent)
    : ReportWindow(FilterPanel::Family::R10, QStringLiteral("R10 - Registro de pH em Meias Carcaças"), 560,
                   502, parent),
      m_dm(std::make_unique<R10DataModule>(Global_Library->DBXConnection)), m_ppRelatorio(reportName)
{
    QWidget *client = clientArea();
    panel->setLineDataSet(&m_dm->cds_LinhaProducao);

    rgSituacao = new QGroupBox(QStringLiteral("Situação"), client);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    rgSituacao->setGeometry(133, 370, 204, 81);
    m_situacao = new QButtonGroup(rgSituacao);
    const QString itens[] = {QStringLiteral("Conforme"), QStringLiteral("Não Conforme"),
                             QStringLiteral("Todas")};
    QWidget *anterior = panel->edtCamara;
    // The button ids are the positions 0 to 2 in itens. filtrosDaExecucao passes the checked id on
    // as the situation filter, so the order of the captions carries meaning. Each item is also
    // placed after the previous one in the Tab order, beginning behind the chamber box.
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(itens[i], rgSituacao);
        item->setGeometry(8, 17 + i * 20, 180, 18);
        m_situacao->addButton(item, i);
        setTabOrder(anterior, item);
        anterior = item;
    }
    // Like any radio group, "Situação" is one Tab stop, on its checked item; from there the arrows
    // move the choice (eventFilter).
    connect(m_situacao, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A change of choice toggles two buttons, one off and one on; acting on the one that goes
        // on is enough.
        if (checked)
            situacaoFocoNoMarcado();
    });
    // Done after the connection above, so that this first check already sets the focus policies:
    // "Todas" takes the Tab stop and the other two give theirs up.
    m_situacao->button(2)->setChecked(true);

    // Kept as a member because ppDetailBand5BeforePrint reads the current row's ANOMALIAS from it.
    m_relatorioItem = pipeline(m_dm->cds_RelatorioItem);
    // The pipelines are matched to the layout's sources by position, so this order has to follow
    // the declaration of Sources.
    const R10PageLayout::Sources sources{
        pipeline(m_dm->cds_Relatorio),    m_relatorioItem,
        pipeline(m_dm->cds_lotes),        pipeline(m_dm->CDS_Total),
        pipeline(m_dm->CDS_Legenda),      pipeline(m_dm->CDS_TotalGeral),
        pipeline(m_dm->CDS_LegendaGeral), pipeline(m_dm->cdsLegendaAnomalias)};
    m_parts = R10PageLayout::build(m_ppRelatorio, sources);
}

R10ReportWindow::~R10ReportWindow() = default;

// Finds bands and elements by type or name, through the sub-reports as well. Bands that belong to
// the version, such as the Detail band of the readings, must exist by now.
void R10ReportWindow::connectHandlers()
{
    report::Report &r = m_ppRelatorio;
    r.setBeforePrint([this] { ppRelatorioBeforePrint(); });
    r.band(report::Band::Type::PageHeader)->setBeforePrint([this] { ppHeaderBand1BeforePrint(); });
    r.group(0)->header()->setBeforePrint([this] { ppGroupHeaderBand1BeforePrint(); });
    m_parts.readings->band(report::Band::Type::Detail)->setBeforePrint([this] {
        ppDetailBand5BeforePrint();
    });
    m_parts.readings->band(report::Band::Type::Summary)->setBeforePrint([this] {
        ppSummaryBand5BeforePrint();
    });
    // Attached to the printing of the text and not to its band: ppDBText1Print counts a status row
    // into the grand total when its text is printed.
    r.element(QStringLiteral("ppDBText1"))->setOnPrint([this] { ppDBText1Print(); });
    report::Report *totais = r.element(QStringLiteral("ppSubReport1"))->subReport();
    totais->band(report::Band::Type::Detail)->setBeforePrint([this] { ppDetailBandTotalBeforePrint(); });
    totais->band(report::Band::Type::Summary)->setBeforePrint([this] { ppSummaryBand2BeforePrint(); });
    r.element(QStringLiteral("ppDBText13"))->setOnPrint([this] { ppDBText13Print(); });
    // a chamber whose openings mix maturation kinds says the kind on each legend row, and its range
    // column is headed by the plain "pH Aceito"
    r.element(QStringLiteral("ppDBText13"))->setFormatter([this](const QVariant &descricao) {
        return m_dm->descricaoLegenda(descricao.toString());
    });
    r.element(QStringLiteral("ppDBText14"))->setFormatter([this](const QVariant &descricaoPh) {
        return m_dm->legendaMisturaMaturacao() ? QStringLiteral("pH Aceito") : descricaoPh.toString();
    });
    r.band(report::Band::Type::Summary)->setBeforePrint([this] { ppSummaryBand1BeforePrint(); });
    report::Report *totalGeral = r.element(QStringLiteral("ppSubReport6"))->subReport();
    totalGeral->band(report::Band::Type::Title)->setBeforePrint([this] { ppTitleBand4BeforePrint(); });
    totalGeral->band(report::Band::Type::Summary)->setBeforePrint([this] { ppSummaryBand4BeforePrint(); });
    r.element(QStringLiteral("ppSubReport7"))
        ->subReport()
        ->band(report::Band::Type::Title)
        ->setBeforePrint([this] { ppTitleBand5BeforePrint(); });
}

// QButtonGroup gives -1 when nothing is checked; the constructor checks item 2, and the group is
// exclusive, so after that the result is 0, 1 or 2.
int R10ReportWindow::rgSituacaoItemIndex() const
{
    return m_situacao->checkedId();
}

// An index without a button is ignored and the choice stays as it was.
void R10ReportWindow::setRgSituacaoItemIndex(int index)
{
    if (QAbstractButton *item = m_situacao->button(index))
        item->setChecked(true);
}

// The checked item can be reached by Tab and by mouse, the others by mouse alone, which makes the
// whole group a single stop in the Tab order.
void R10ReportWindow::situacaoFocoNoMarcado()
{
    for (QAbstractButton *item : m_situacao->buttons()) {
        const bool marcado = item->isChecked();
        item->setFocusPolicy(marcado ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

bool R10ReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window filters every event of the application (its key rule): only the items of
    // "Situação" are looked at here.
    auto *item = qobject_cast<QAbstractButton *>(watched);
    // id() gives -1 for a button outside the group, and the QPointer becomes null when the group
    // is destroyed; in both cases the event goes to the base class untouched.
    if (!item || !m_situacao || m_situacao->id(item) < 0)
        return TCF_Print_Form7::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // The arrows walk the choices round, as in the plant's other radio groups: up and left to
        // the one before, down and right to the one after; the choice moves with the focus.
        const auto *key = static_cast<QKeyEvent *>(event);
        int step = 0;
        // Arrows of the numeric keypad carry KeypadModifier and count as plain arrows. With Shift,
        // Ctrl or Alt held, step stays 0 and the key goes on to the base class.
        if (!(key->modifiers() & ~Qt::KeypadModifier)) {
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
                step = -1;
            else if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
                step = 1;
        }
        if (step != 0) {
            const int count = int(m_situacao->buttons().size());
            // Adding count before the remainder keeps the index from going negative: up from item
            // 0 gives (0 - 1 + 3) % 3 = 2, and down from item 2 gives (2 + 1 + 3) % 3 = 0.
            QAbstractButton *next = m_situacao->button((m_situacao->id(item) + step + count) % count);
            // The click checks the item, and through idToggled the Tab stop moves to it; the focus
            // follows after that.
            next->click();
            next->setFocus(Qt::OtherFocusReason);
            // The key is used up here, so the radio button's own arrow handling does not move the
            // choice a second time.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // An item that took the focus without being checked (a press dragged off it) gives the Tab
        // stop back to the checked one when the focus leaves.
        situacaoFocoNoMarcado();
    }
    return TCF_Print_Form7::eventFilter(watched, event);
}

// Gathers the values the queries filter by. prepareRun calls it after handing filtros to the
// staging functions, so that the three flags copied here belong to the same run as the staged
// lines.
R10DataModule::Filtros R10ReportWindow::filtrosDaExecucao() const
{
    R10DataModule::Filtros f;
    f.idLinhaProducao = panel->lineKey().toDouble();
    f.dataAbate = panel->slaughterDate();
    f.situacao = rgSituacaoItemIndex();
    f.filtrarCamara = filtros.filtrarCamara;
    f.filtrarProcedencia = filtros.filtrarProcedencia;
    f.filtrarLote = filtros.filtrarLote;
    return f;
}

// Without a production line there is no company to ask for the issue-date setting: the date is
// switched off and nothing is selected. Otherwise the record that first() stands on supplies both
// the selected line and the company code.
void R10ReportWindow::FormShow()
{
    panel->setSlaughterDate(QDate::currentDate());
    m_dm->AbrirLinhaProducao();
    m_dm->cds_LinhaProducao.first();
    setRgSituacaoItemIndex(2);
    if (m_dm->cds_LinhaProducao.isEmpty()) {
        ImprimiDataEmissao = false;
        return;
    }
    panel->selectLine(m_dm->cds_LinhaProducao.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asVariant());
    ImprimiDataEmissao = m_dm->LerImprimiDataEmissao(
        m_dm->cds_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    panel->ImprimiDataEmissao = ImprimiDataEmissao;
}

// The order matters: date, chambers and lots are all checked before the first staging call, so a
// bad lot line cannot leave the chambers of a refused run staged.
bool R10ReportWindow::prepareRun()
{
    // A date the calendar does not have stops the run before anything is staged or queried.
    panel->requireSlaughterDate();
    const QStringList camaras = staging::boxLines(panel->edtCamara);
    const QStringList lotes = staging::boxLines(panel->edtLote);
    exigirNumerosInteiros(camaras, QStringLiteral("Câmara"));
    exigirNumerosInteiros(lotes, QStringLiteral("Lote"));
    staging::stageChambers(camaras, filtros);
    staging::stageLots(lotes, filtros);
    staging::stageDestinations(staging::boxLines(panel->edtDestinos), filtros);

    // A copy for the whole run. Lots, totals and the anomaly preparation are queried later, while
    // pages are generated, and must use the same values even if the panel has changed by then.
    m_execucao = filtrosDaExecucao();
    m_dm->AbrirRelatorio(m_execucao);
    // With an empty master the user is told and the readings are not opened.
    if (m_dm->cds_Relatorio.isEmpty()) {
        library::Messages::information(SemDados, this);
        return false;
    }
    AbrirRelatorioItem();
    return true;
}

void R10ReportWindow::AbrirRelatorioItem()
{
    m_dm->AbrirRelatorioItem(m_execucao);
}

void R10ReportWindow::PrepararAnomalias()
{
    m_dm->PrepararAnomalias(m_execucao);
}

// Runs before each generation, a preview or a print, and puts everything the handlers gather or
// remember back to its starting state.
void R10ReportWindow::ppRelatorioBeforePrint()
{
    carregarLogotipo(m_ppRelatorio.element(QStringLiteral("ppImage1")));
    m_ppRelatorio.element(QStringLiteral("ppLblCamara"))->setText(filtros.listaCamaraFiltro);
    m_ppRelatorio.element(QStringLiteral("ppLblLote"))->setText(filtros.listaLoteFiltro);
    m_ppRelatorio.element(QStringLiteral("ppLblProcedencia"))->setText(filtros.listaProcedenciaFiltro);
    // The last generation left the general legend ordered by descricao; the order is dropped
    // before the rows are cleared and gathered anew.
    m_dm->CDS_LegendaGeral.setIndexFieldNames(QString());
    m_dm->LimparLegendaGeral();
    m_dm->LimparTotalGeral();
    // The sum and the set of counted rows have to be cleared together. With the old set left in
    // place, every row of a second generation would pass for counted and the total would stay at
    // 0.
    FTotalGeral = 0;
    m_linhasContadas.clear();
    m_anomaliasPreparadas = false;
    m_lotesLidos = false;
}

// Date and caption follow the same setting, so that neither prints without the other.
void R10ReportWindow::ppHeaderBand1BeforePrint()
{
    m_ppRelatorio.element(QStringLiteral("ppSystemVariable1"))->setVisible(ImprimiDataEmissao);
    m_ppRelatorio.element(QStringLiteral("ppLabel7"))->setVisible(ImprimiDataEmissao);
}

void R10ReportWindow::ppGroupHeaderBand1BeforePrint()
{
    // cds_lotes follows the master's chamber: the first header of the generation reads the lots of
    // all chambers, every later one (a new chamber or a continuation page) finds its own there.
    if (!m_lotesLidos) {
        m_dm->AbrirLotes(m_execucao);
        m_lotesLidos = true;
    }
}

// Colours the "Conforme Para" cell of the row about to print: white on red when the row has a
// reason in ANOMALIAS, black on white otherwise. Spaces alone do not count as a reason. Both cases
// set both colours, since the same two elements serve every row and would otherwise keep the red
// of an earlier one.
void R10ReportWindow::ppDetailBand5BeforePrint()
{
    const bool anomalia = !m_relatorioItem->value(QStringLiteral("ANOMALIAS")).toString().trimmed().isEmpty();
    m_ppRelatorio.element(QStringLiteral("ppShape18"))
        ->setFill(anomalia ? QColor(Qt::red) : QColor(Qt::white));
    m_ppRelatorio.element(QStringLiteral("ppDBText24"))
        ->setColor(anomalia ? QColor(Qt::white) : QColor(Qt::black));
}

// Opens the status totals when the readings come to their end, so that CDS_Total is filled by the
// time its rows print and are counted.
void R10ReportWindow::ppSummaryBand5BeforePrint()
{
    m_dm->AbrirTotal(m_execucao);
}

// Adds a status row to the grand totals the first time it prints. The key is the chamber's id with
// the row's record number: rows of 40 and 2 in one chamber bring the total to 42, and if the first
// of them prints again its key is found and the total stays 42.
void R10ReportWindow::ppDBText1Print()
{
    const QPair<qint64, int> linha{m_dm->cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA")).asInteger(),
                                   m_dm->CDS_Total.recNo()};
    if (m_linhasContadas.contains(linha))
        return;
    m_linhasContadas.insert(linha);
    const double quantidade = m_dm->CDS_Total.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
    // The same quantity goes into the total of its status and into the overall sum, so the
    // statuses printed at the end add up to the figure below them.
    m_dm->SomarTotalGeral(m_dm->CDS_Total.fieldByName(QStringLiteral("STATUS")).asString(), quantidade);
    FTotalGeral += quantidade;
}

// Decides for each status row whether the highlight shape shows, and sets the text colour in both
// cases so that a highlighted row does not colour the next.
void R10ReportWindow::ppDetailBandTotalBeforePrint()
{
    const bool destacado = m_dm->totalReprovadoDestacado();
    m_ppRelatorio.element(QStringLiteral("ppShapeTotalStatusDestaque"))->setVisible(destacado);
    m_ppRelatorio.element(QStringLiteral("ppDBText1"))
        ->setColor(destacado ? QColor(Qt::white) : QColor(Qt::black));
}

void R10ReportWindow::ppSummaryBand2BeforePrint()
{
    // Keys 5 and 6 hold the whole report's readings, the same for every chamber: staged once per
    // generation, before the first chamber legend reads them.
    if (!m_anomaliasPreparadas) {
        PrepararAnomalias();
        m_anomaliasPreparadas = true;
    }
    // Opened again for each chamber, also when the preparation above was already done.
    m_dm->AbrirLegenda();
}

// Carries a printed legend row over into the report's general legend. The kind is told by the
// exact text of DESCRICAO_PH, and any other text counts as without maturation. The fields are read
// directly, so the formatters that change what ppDBText13 and ppDBText14 show have no effect here.
// A null PH is passed on as an empty string.
void R10ReportWindow::ppDBText13Print()
{
    const db::DataSet &legenda = m_dm->CDS_Legenda;
    const bool maturacao = legenda.fieldByName(QStringLiteral("DESCRICAO_PH")).asString() ==
                           QLatin1String("pH Aceito Maturacao");
    const QString texto = legenda.fieldByName(QStringLiteral("DESCRICAO")).asString() +
                          (maturacao ? QStringLiteral(" com Maturação") : QStringLiteral(" sem Maturação"));
    const db::Field ph = legenda.fieldByName(QStringLiteral("PH"));
    m_dm->IncluirLegendaGeral(texto, ph.isNull() ? QString() : ph.asString());
}

// The data set has to be opened before its emptiness can decide whether the sub-report shows at
// all.
void R10ReportWindow::ppSummaryBand1BeforePrint()
{
    m_dm->AbrirLegendaAnomalias();
    m_ppRelatorio.element(QStringLiteral("ppSubReport5"))->setVisible(!m_dm->cdsLegendaAnomalias.isEmpty());
}

// The rows were added while the chambers printed, so the cursor is put back to the first one
// before they are listed.
void R10ReportWindow::ppTitleBand4BeforePrint()
{
    m_dm->CDS_TotalGeral.first();
}

// By now the chambers have printed and FTotalGeral is complete. The number is printed without a
// thousands separator, as a whole number.
void R10ReportWindow::ppSummaryBand4BeforePrint()
{
    m_ppRelatorio.element(QStringLiteral("ppLblTotalGeral"))
        ->setText(report::DisplayFormat::formatNumber(FTotalGeral, QStringLiteral("0")));
}

// Sorted once all entries are in; the next generation removes the order again before it gathers
// its own.
void R10ReportWindow::ppTitleBand5BeforePrint()
{
    m_dm->CDS_LegendaGeral.setIndexFieldNames(QStringLiteral("descricao"));
    m_dm->CDS_LegendaGeral.first();
}

// Works from the finished pages and not from the data sets: cells are picked out of the document
// by element name, so the sheet shows what was printed. Element names in the page layouts are
// therefore part of this method's input.
void R10ReportWindow::WriteSpreadsheet(const report::Document &document, const QString &fileName) const
{
    using Type = ReportSheet::Type;
    ReportSheet sheet =
        sheetHeadedAsPages(document, {{QStringLiteral("ppLabel25"), QStringLiteral("ppLblProcedencia")},
                                      {QStringLiteral("ppLabel26"), QStringLiteral("ppLblLote")},
                                      {QStringLiteral("ppLabel27"), QStringLiteral("ppLblCamara")},
                                      {QStringLiteral("ppLabel16"), QStringLiteral("ppDBText15")}});

    ReportSheet::DetailLayout rows;
    // Each printed ppShapeLinhaLote begins a new row of the sheet; there is one for every reading
    // on the page.
    rows.rowStart = QStringLiteral("ppShapeLinhaLote");
    rows.contextColumns = {QStringLiteral("ppDBText8"), QStringLiteral("ppDBText3")};
    rows.contextCaptions = {{QStringLiteral("Câmara"), Type::Text},
                            {QStringLiteral("Abertura"), Type::DateTime}};
    // Matched by position with rowCaptions below: the first element fills "Lote", the last one
    // "Motivo Desclassificação". A column added to one list needs its partner in the other.
    rows.rowElements = {QStringLiteral("ppDBTextLinhaLote"),   QStringLiteral("ppDBTextLinhaSeq"),
                        QStringLiteral("ppDBTextLinhaBanda"),  QStringLiteral("ppDBTextLinhaHabilitacao"),
                        QStringLiteral("ppDBTextLinhaSisbov"), QStringLiteral("ppDBTextLinhaPh"),
                        QStringLiteral("ppDBText24"),          QStringLiteral("ppDBTextLinhaMotivo")};
    rows.rowCaptions = {{QStringLiteral("Lote"), Type::Integer},
                        {QStringLiteral("Seq."), Type::Integer},
                        {QStringLiteral("Banda"), Type::Text},
                        {QStringLiteral("Habilitação"), Type::Text},
                        {QStringLiteral("SISBOV"), Type::Text},
                        {QStringLiteral("pH"), Type::Decimal2},
                        {QStringLiteral("Conforme Para"), Type::Text},
                        {QStringLiteral("Motivo Desclassificação"), Type::Text}};
    sheet.detail = ReportSheet::readDetail(document, rows);

    ReportSheet::Table perChamber;
    perChamber.title = QStringLiteral("Totais por câmara");
    perChamber.columns = {{QStringLiteral("Câmara"), Type::Text},
                          {QStringLiteral("Número de Carcaças na Câmara"), Type::Integer}};
    for (const QStringList &pair :
         ReportSheet::readPerContext(document, QStringLiteral("ppDBText8"), QStringLiteral("ppDBText17")))
        perChamber.rows.append({pair.at(0), ReportSheet::cell(pair.at(1), Type::Integer)});
    sheet.totals.append(perChamber);

    ReportSheet::Table statusPerChamber;
    statusPerChamber.title = QStringLiteral("Status por câmara");
    statusPerChamber.columns = {{QStringLiteral("Câmara"), Type::Text},
                                {QStringLiteral("Status"), Type::Text},
                                {QStringLiteral("Quantidade"), Type::Integer}};
    // The context element is passed last but comes back first: a row holds chamber, status and
    // quantity, in the order of the columns above.
    for (const QStringList &row :
         ReportSheet::readPairs(document, QStringLiteral("ppDBText1"), QStringLiteral("ppDBText11"),
                                QStringLiteral("ppDBText8")))
        statusPerChamber.rows.append({row.at(0), row.at(1), ReportSheet::cell(row.at(2), Type::Integer)});
    sheet.totals.append(statusPerChamber);

    ReportSheet::Table overall;
    overall.title = QStringLiteral("Total geral");
    overall.columns = {{QStringLiteral("Status"), Type::Text}, {QStringLiteral("Quantidade"), Type::Integer}};
    for (const QStringList &row : ReportSheet::readPairs(document, QStringLiteral("ppDBTextTotalGeralStatus"),
                                                         QStringLiteral("ppDBTextTotalGeralQuantidade")))
        overall.rows.append({row.at(0), ReportSheet::cell(row.at(1), Type::Integer)});
    // The label may be found several times in the document; the last one printed is used. If it
    // was not printed, the table ends without a "Total" row.
    const QStringList total = ReportSheet::readAll(document, QStringLiteral("ppLblTotalGeral"));
    if (!total.isEmpty())
        overall.rows.append({QStringLiteral("Total"), ReportSheet::cell(total.last(), Type::Integer)});
    sheet.totals.append(overall);
    SpreadsheetWriter::write(sheet, fileName);
}
