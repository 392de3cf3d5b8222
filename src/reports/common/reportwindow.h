#pragma once

#include "forms/C_Print_Form7.h"
#include "lookup/panel/filterpanel.h"
#include "lookup/staging/filterfields.h"
#include "reportsheet.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

class DataSetPipeline;

namespace db {
class DataSet;
}

namespace report {
class Element;
class Report;
} // namespace report

// What every report window shares: the filter panel with the issue-date setting of the chosen line's
// company, both buttons running the same report, the run at every click ("no data" told once), the
// company logo on the page header, the pipelines the page layout reads, and what an archived PDF and
// a spreadsheet say about the run. A report window builds its data module, page layout and handlers
// on top, and says how a run is prepared (prepareRun) and which report it prints (runReport).
class ReportWindow : public TCF_Print_Form7
{
    Q_OBJECT
public:
    static inline const QString SemDados = QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! ");

    ~ReportWindow() override;

    // Preselects today and the first production line with its company's settings.
    virtual void FormShow() = 0;
    // One run of the report for the pressed button (B_Visualiza or B_Imprime).
    void B_VisualizaClick(QObject *Sender) override;
    // The run up to handing the report over. False when there is nothing to print (the user has been
    // told); throws on a bad box line or a database error.
    virtual bool prepareRun() = 0;

    // The archived PDF's title, company, line and slaughter date.
    report::PdfMetadata ArchiveMetadata(const report::Document &document) const override;
    bool CanWriteSpreadsheet() const override;

    FilterPanel *panel = nullptr;

    // Window fields.
    bool ImprimiDataEmissao = false;
    FilterFields filtros;

protected:
    ReportWindow(FilterPanel::Family family, const QString &caption, int clientWidth, int clientHeight,
                 QWidget *parent);

    // The report a run prints.
    virtual report::Report &runReport() = 0;
    // After the user chose another line: ImprimiDataEmissao holds its company's setting already.
    virtual void LinhaEscolhida() {}

    // A pipeline over `dataSet` for the page layout, owned by the window.
    DataSetPipeline *pipeline(db::DataSet &dataSet);

    // The company's logo into the page header's image, read at the first generation only; a logo
    // that cannot be read leaves the header without it and the report still prints.
    static void carregarLogotipo(report::Element *logo);

    // A spreadsheet headed as the pages are: the report's title, the time it was written, the line
    // and slaughter date, then "caption value" of each pair of page header elements.
    ReportSheet sheetHeadedAsPages(const report::Document &document,
                                   const QList<QPair<QString, QString>> &captionsAndValues) const;

    void showEvent(QShowEvent *event) override;

private:
    std::vector<std::unique_ptr<DataSetPipeline>> m_pipelines;
};
