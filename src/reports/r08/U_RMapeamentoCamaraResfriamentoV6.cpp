#include "U_RMapeamentoCamaraResfriamentoV6.h"

#include "R08PageLayoutV6.h"
#include "library/reportwindowregistry.h"
#include "lookup/panel/filterpanel.h"

namespace {

const library::ReportWindowRegistrar registrar(library::ReportWindowRegistry::RMapeamentoCamaraResfriamentoV6,
                                               [] { return new TF_RMapeamentoCamaraResfriamentoV6; });

} // namespace

TF_RMapeamentoCamaraResfriamentoV6::TF_RMapeamentoCamaraResfriamentoV6(QWidget *parent)
    : R08Window(R08DataModule::Version::V6, QStringLiteral("F_RMapeamentoCamaraResfriamentoV6"),
                QStringLiteral("r08v6"), parent)
{
    R08PageLayoutV6::buildChamberDetail(chamberDetail());
    chamberDetailBuilt();
    // no handler at the start of the summary: it prints what the run fetched, however often the
    // preview generates the report again
}

TF_RMapeamentoCamaraResfriamentoV6::~TF_RMapeamentoCamaraResfriamentoV6() = default;

void TF_RMapeamentoCamaraResfriamentoV6::LinhaPreSelecionada()
{
    sqlResumoOriginal = dataModule().Q_Resumo.text();
}

void TF_RMapeamentoCamaraResfriamentoV6::ClassificadosAbertos(const QList<int> &codigosCamara)
{
    // the codes were read from the chamber box as whole numbers; no text of the box reaches the query
    dataModule().AbrirResumoV6(sqlResumoOriginal, codigosCamara, linhaSelecionada(), panel->slaughterDate(),
                               filtros.filtrarProcedencia, filtros.filtrarLote);
}

QStringList TF_RMapeamentoCamaraResfriamentoV6::ElementosConformePara() const
{
    return {QStringLiteral("ppRegionConformePara"),
            QStringLiteral("ppLabel17"),
            QStringLiteral("ppShape33"),
            QStringLiteral("ppRegionDadosConformePara"),
            QStringLiteral("ppRegionTotalPorLote"),
            QStringLiteral("ppRegionResumoConformePara"),
            QStringLiteral("ppRegionResumoDadosConformePara"),
            QStringLiteral("ppRegionResumoTotalConformePara"),
            QStringLiteral("ppSubReport3")};
}
