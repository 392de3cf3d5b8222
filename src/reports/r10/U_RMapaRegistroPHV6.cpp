/*
 * Registers the version 6 window with a function that creates it, whose constructor lays out the
 * readings and signatures first and connects the handlers last.
 */
#include "U_RMapaRegistroPHV6.h"

#include "R10PageLayoutV6.h"
#include "library/reportwindowregistry.h"

namespace {

const library::ReportWindowRegistrar registrar(library::ReportWindowRegistry::RMapaRegistroPHV6,
                                               [] { return new TF_RMapaRegistroPHV6; });

} // namespace

TF_RMapaRegistroPHV6::TF_RMapaRegistroPHV6(QWidget *parent) : R10ReportWindow(QStringLiteral("r10v6"), parent)
{
    setObjectName(QStringLiteral("F_RMapaRegistroPHV6"));
    R10PageLayoutV6::build(versionParts());
    connectHandlers();
}
