#pragma once

#include "R08Window.h"

// R08 version 6: the cooling-chamber map in its older layout, which hosts open through their own entry
// point. Same panel, data and handlers as version 8, but the summary is fetched by the run itself,
// with the typed chamber codes put in its saved text, and the chamber detail prints in two columns.
class TF_RMapeamentoCamaraResfriamentoV6 : public R08Window
{
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV6(QWidget *parent = nullptr);
    ~TF_RMapeamentoCamaraResfriamentoV6() override;

    // The summary's stored text, saved when the window is shown: the template of every run's summary.
    QString sqlResumoOriginal;

protected:
    void LinhaPreSelecionada() override;
    void ClassificadosAbertos(const QList<int> &codigosCamara) override;
    QStringList ElementosConformePara() const override;
};
