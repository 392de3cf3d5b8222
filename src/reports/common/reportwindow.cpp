/*
 * Carries a report run from the button click to the printing call and gathers what the exported
 * outputs say about that run. Both buttons end in the same click handler, which lets the derived
 * window prepare the run and then hands its report to PrintReport. The filter panel is the shared
 * source of the line and slaughter date, and the archive metadata built from it also feeds the
 * spreadsheet heading.
 */
#include "reportwindow.h"

#include "datasetpipeline.h"
#include "library/databasehelpers.h"
#include "library/eventhandler.h"
#include "lookup/panel/linecombobox.h"
#include "report/element.h"
#include "report/report.h"
#include "spreadsheetwriter.h"

#include <QShowEvent>

ReportWindow::ReportWindow(FilterPanel::Family family, const QString &caption, int clientWidth,
                           int clientHeight, QWidget *parent)
    : TCF_Print_Form7(parent)
{
    setWindowTitle(caption);
    setClientSize(clientWidth, clientHeight);
    panel = new FilterPanel(family, clientArea());
    // choosing a line re-reads its company's parameters
    connect(panel, &FilterPanel::issueDateRefreshed, this, [this](bool on) {
        // Stored before the hook runs, because LinhaEscolhida may rely on the new line's setting.
        ImprimiDataEmissao = on;
        LinhaEscolhida();
    });
    EventoImprimeFilho = [this](QObject *Sender) { B_VisualizaClick(Sender); };
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::showEvent(QShowEvent *event)
{
    TCF_Print_Form7::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not reset the filters. FormShow is pure virtual, so it cannot be run from
    // the constructor.
    if (!event->spontaneous())
        library::EventHandler::run(this, [this] { FormShow(); });
}

void ReportWindow::B_VisualizaClick(QObject *Sender)
{
    // The base class handles the click first; when prepareRun returns false nothing is printed.
    TCF_Print_Form7::B_VisualizaClick(Sender);
    if (prepareRun())
        PrintReport(Sender, runReport());
}

DataSetPipeline *ReportWindow::pipeline(db::DataSet &dataSet)
{
    // The vector holds pointers, so a pipeline handed out earlier keeps its address when the
    // vector grows.
    m_pipelines.push_back(std::make_unique<DataSetPipeline>(&dataSet));
    return m_pipelines.back().get();
}

void ReportWindow::carregarLogotipo(report::Element *logo)
{
    if (!logo->isVisible() || logo->tag() != 0)
        return;
    // Marked before the read, so a logo that fails to load or is null is not tried again on later
    // generations.
    logo->setTag(1);
    try {
        const QImage image = GetLogotipoEmpresa();
        if (!image.isNull())
            logo->setImage(image);
    } catch (const std::exception &) {
    }
}

report::PdfMetadata ReportWindow::ArchiveMetadata(const report::Document &document) const
{
    report::PdfMetadata metadata = TCF_Print_Form7::ArchiveMetadata(document);
    metadata.company = GetNomeEmpresa();
    // as the pages head the line: "ID - DESCRICAO"
    metadata.line = QStringLiteral("%1 - %2").arg(panel->lineKey().toString(), panel->lineDescription());
    metadata.slaughterDate = panel->slaughterDate();
    return metadata;
}

bool ReportWindow::CanWriteSpreadsheet() const
{
    return SpreadsheetWriter::available();
}

ReportSheet ReportWindow::sheetHeadedAsPages(const report::Document &document,
                                             const QList<QPair<QString, QString>> &captionsAndValues) const
{
    ReportSheet sheet;
    const report::PdfMetadata metadata = ArchiveMetadata(document); // reads the company's name once
    sheet.title = metadata.title;
    sheet.generatedAt = QDateTime::currentDateTime();
    sheet.filters = {QStringLiteral("Linha: ") + metadata.line,
                     QStringLiteral("Data de abate: ") +
                         panel->slaughterDate().toString(QStringLiteral("dd/MM/yyyy"))};
    // value(0) takes the first printed occurrence, or an empty text when the element is not on the
    // pages. A caption "Câmara:" with the value "<Todas>" becomes "Câmara: <Todas>".
    for (const auto &[caption, value] : captionsAndValues)
        sheet.filters.append(ReportSheet::readAll(document, caption).value(0) + QLatin1Char(' ') +
                             ReportSheet::readAll(document, value).value(0));
    return sheet;
}
