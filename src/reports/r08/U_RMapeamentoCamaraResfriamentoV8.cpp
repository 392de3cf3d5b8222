/*
 * Registers a factory for the version 8 chamber map window and supplies the parts the shared base
 * leaves open: the chamber detail layout, the list of switchable elements and a handler that opens
 * the summary query while the report prints.
 */
#include "U_RMapeamentoCamaraResfriamentoV8.h"

#include "R08PageLayoutV8.h"
#include "library/reportwindowregistry.h"
#include "lookup/panel/filterpanel.h"

namespace {

const library::ReportWindowRegistrar registrar(library::ReportWindowRegistry::RMapeamentoCamaraResfriamentoV8,
                                               [] { return new TF_RMapeamentoCamaraResfriamentoV8; });

} // namespace

TF_RMapeamentoCamaraResfriamentoV8::TF_RMapeamentoCamaraResfriamentoV8(QWidget *parent)
    : R08Window(R08DataModule::Version::V8, QStringLiteral("F_RMapeamentoCamaraResfriamentoV8"),
                QStringLiteral("r08v8"), parent)
{
    // The layout has to fill the detail before chamberDetailBuilt() is called on it.
    R08PageLayoutV8::buildChamberDetail(chamberDetail());
    chamberDetailBuilt();
    ppRel().band(report::Band::Type::Summary)->setBeforePrint([this] { ppSummaryBand4BeforePrint(); });
}

TF_RMapeamentoCamaraResfriamentoV8::~TF_RMapeamentoCamaraResfriamentoV8() = default;

QStringList TF_RMapeamentoCamaraResfriamentoV8::ElementosConformePara() const
{
    // The version 6 list without ppRegionConformePara.
    return {QStringLiteral("ppLabel17"),
            QStringLiteral("ppShape33"),
            QStringLiteral("ppRegionDadosConformePara"),
            QStringLiteral("ppRegionTotalPorLote"),
            QStringLiteral("ppRegionResumoConformePara"),
            QStringLiteral("ppRegionResumoDadosConformePara"),
            QStringLiteral("ppRegionResumoTotalConformePara"),
            QStringLiteral("ppSubReport3")};
}

void TF_RMapeamentoCamaraResfriamentoV8::ppSummaryBand4BeforePrint()
{
    // Line and date are asked for when the band starts, not remembered from the start of the run.
    dataModule().AbrirResumo(linhaSelecionada(), panel->slaughterDate(), filtros.filtrarProcedencia,
                             filtros.filtrarLote);
}
