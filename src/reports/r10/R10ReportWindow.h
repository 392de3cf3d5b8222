#pragma once

#include "R10DataModule.h"
#include "R10PageLayout.h"
#include "report/report.h"
#include "reports/common/reportwindow.h"

#include <QPair>
#include <QPointer>
#include <QSet>
#include <memory>

class DataSetPipeline;
class QButtonGroup;
class QGroupBox;

// The pH register window, versions 11 and 6: the same controls, run and report handlers; a version
// adds its readings table and signatures to the parts R10PageLayout leaves it, then calls
// connectHandlers(). "Visualiza" previews the register, "Imprime" prints it; every generation of the
// report re-reads lots, totals, legends and the disqualification reasons.
class R10ReportWindow : public ReportWindow
{
    Q_OBJECT
public:
    ~R10ReportWindow() override;

    // The spreadsheet of the pages.
    void WriteSpreadsheet(const report::Document &document, const QString &fileName) const override;

    // Today, the first production line and its company's issue-date setting, "Situação" on "Todas".
    void FormShow() override;
    // The run up to the report: stages the boxes, opens the master and the readings. False (after the
    // "no data" message) when the line and date have no opening. Throws on a bad box line or a
    // database error.
    bool prepareRun() override;
    void AbrirRelatorioItem();
    void PrepararAnomalias();

    // Report handlers.
    void ppRelatorioBeforePrint();
    void ppHeaderBand1BeforePrint();
    void ppGroupHeaderBand1BeforePrint();
    void ppDetailBand5BeforePrint();
    void ppSummaryBand5BeforePrint();
    // Each chamber status row: the rejected twin of an approved row of the same text prints white on red.
    void ppDetailBandTotalBeforePrint();
    void ppDBText1Print();
    void ppSummaryBand2BeforePrint();
    void ppDBText13Print();
    void ppSummaryBand1BeforePrint();
    void ppTitleBand4BeforePrint();
    void ppSummaryBand4BeforePrint();
    void ppTitleBand5BeforePrint();

    report::Report &ppRelatorio() { return m_ppRelatorio; }
    R10DataModule &dataModule() { return *m_dm; }

    // "Situação": 0 "Conforme", 1 "Não Conforme", 2 "Todas".
    int rgSituacaoItemIndex() const;
    void setRgSituacaoItemIndex(int index);

    QGroupBox *rgSituacao = nullptr;

    // Window fields.
    double FTotalGeral = 0;

protected:
    R10ReportWindow(const QString &reportName, QWidget *parent = nullptr);
    // The parts of the page the version lays out itself.
    const R10PageLayout::VersionParts &versionParts() const { return m_parts; }
    // Joins the handlers to the bands and elements once the version's layout is complete.
    void connectHandlers();
    report::Report &runReport() override { return m_ppRelatorio; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void situacaoFocoNoMarcado();
    R10DataModule::Filtros filtrosDaExecucao() const;

    std::unique_ptr<R10DataModule> m_dm;
    DataSetPipeline *m_relatorioItem = nullptr;
    report::Report m_ppRelatorio;
    R10PageLayout::VersionParts m_parts;
    QPointer<QButtonGroup> m_situacao;
    R10DataModule::Filtros m_execucao; // the values of the run being printed
    // Status rows already counted into the grand totals in this generation (chamber, row): a row
    // printed again (a page laid out twice) never counts twice.
    QSet<QPair<qint64, int>> m_linhasContadas;
    bool m_anomaliasPreparadas = false;
    // The lots of every chamber are read once per generation, not at every reprinted chamber header.
    bool m_lotesLidos = false;
};
