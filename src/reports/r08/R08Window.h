#pragma once

#include "R08DataModule.h"
#include "report/report.h"
#include "reports/common/reportwindow.h"

#include <QStringList>
#include <memory>

class DataSetPipeline;
class QCheckBox;

// What both versions of the cooling-chamber map window share: the caption, the filter panel and its
// two switches, the data chains, the run and the report handlers, and every part of the page but the
// chamber detail. Each version builds its own chamber detail into chamberDetail(), installs the
// handlers only it has, and names the "Conforme Para" elements its switch acts on.
class R08Window : public ReportWindow
{
    Q_OBJECT
public:
    ~R08Window() override;

    // Preselects today and the first production line and reads that line's company parameters.
    void FormShow() override;
    // The run up to handing the report over: stages the filters, opens the run's queries. False when
    // there is nothing to map (the user has been told).
    bool prepareRun() override;

    // The spreadsheet of the pages.
    void WriteSpreadsheet(const report::Document &document, const QString &fileName) const override;

    // Report handlers.
    void ppRelBeforePrint();
    void ppHeaderBand2BeforePrint();
    void ppDetailBand6BeforePrint();
    void ppSummaryBand5BeforePrint();

    report::Report &ppRel() { return m_ppRel; }
    R08DataModule &dataModule() { return *m_dm; }

    QCheckBox *chkExibirConformePara = nullptr;
    QCheckBox *chkExibirAssinatura = nullptr;

    // Window fields.
    int considerar_carcaca_A_AB = 0;

protected:
    R08Window(R08DataModule::Version version, const QString &name, const QString &reportName,
              QWidget *parent);

    // The body of the chamber detail sub-report, for the version to lay out; call
    // chamberDetailBuilt() once it is.
    report::Report &chamberDetail() { return *m_detail; }
    void chamberDetailBuilt();

    // Between preselecting the line and reading its company's parameters.
    virtual void LinhaPreSelecionada() {}
    // After the run opened the chamber detail, with the chamber codes typed in the box.
    virtual void ClassificadosAbertos(const QList<int> &codigosCamara) { Q_UNUSED(codigosCamara); }
    // The elements "Exibir Conforme Para" shows and hides.
    virtual QStringList ElementosConformePara() const = 0;

    double linhaSelecionada() const;
    double empresaDaLinha() const; // CODIGO_EMPRESA of the chosen line

    report::Report &runReport() override { return m_ppRel; }
    // The chosen line's company decides the chamber-total caption.
    void LinhaEscolhida() override;

private:
    std::unique_ptr<R08DataModule> m_dm;
    DataSetPipeline *m_classificado = nullptr;
    report::Report m_ppRel;
    report::Report *m_detail = nullptr;
};
