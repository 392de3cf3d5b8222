#pragma once

#include "forms/C_Print_Form7.h"
#include "lookup/staging/filterfields.h"
#include "report/report.h"

#include <memory>

class DataSetPipeline;
class FilterPanel;
class QCheckBox;
class R08DataModule;

// R08 version 8: the cooling-chamber map of one slaughter line and day. The filter panel picks the
// line, date, destinations, lots and chambers; "Visualiza" previews the map, "Imprime" prints it.
// Every generation of the report re-reads the lots, the summary and the legends.
class TF_RMapeamentoCamaraResfriamentoV8 : public TCF_Print_Form7
{
    Q_OBJECT
public:
    static inline const QString SemDados = QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! ");

    explicit TF_RMapeamentoCamaraResfriamentoV8(QWidget *parent = nullptr);
    ~TF_RMapeamentoCamaraResfriamentoV8() override;

    // Preselects today and the first production line and reads that line's company parameters.
    void FormShow();
    // One run of the report for the pressed button (B_Visualiza or B_Imprime).
    void B_VisualizaClick(QObject *Sender) override;

    // Report handlers.
    void ppRelBeforePrint();
    void ppHeaderBand2BeforePrint();
    void AtualizarLotesCamara(); // the chamber's lots, before its header prints
    void ppDetailBand6BeforePrint();
    void ppSummaryBand4BeforePrint();
    void ppSummaryBand5BeforePrint();

    report::Report &ppRel() { return m_ppRel; }
    R08DataModule &dataModule() { return *m_dm; }

    FilterPanel *panel = nullptr;
    QCheckBox *chkExibirConformePara = nullptr;
    QCheckBox *chkExibirAssinatura = nullptr;

    // Window fields.
    bool ImprimiDataEmissao = false;
    int considerar_carcaca_A_AB = 0;
    FilterFields filtros;

protected:
    void showEvent(QShowEvent *event) override;

private:
    double linhaSelecionada() const;

    std::unique_ptr<R08DataModule> m_dm;
    std::unique_ptr<DataSetPipeline> m_relatorio, m_classificado, m_lotes, m_resumo, m_legenda,
        m_legendaAnomalias, m_conformePara;
    report::Report m_ppRel{QStringLiteral("r08v8")};
    bool m_shown = false;
};
