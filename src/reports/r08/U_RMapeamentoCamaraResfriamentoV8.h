#pragma once

#include "R08Window.h"

// R08 version 8: the cooling-chamber map of one slaughter line and day. The filter panel picks the
// line, date, destinations, lots and chambers; "Visualiza" previews the map, "Imprime" prints it.
// Every generation of the report re-reads the lots, the summary and the legends.
class TF_RMapeamentoCamaraResfriamentoV8 : public R08Window
{
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV8(QWidget *parent = nullptr);
    ~TF_RMapeamentoCamaraResfriamentoV8() override;

    // Start of the report summary: the summary is read again at every generation.
    void ppSummaryBand4BeforePrint();

protected:
    QStringList ElementosConformePara() const override;
};
