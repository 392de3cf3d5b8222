/*
 * Registers the version 11 window with a function that creates it; the constructor adds the
 * version's layout before connecting the handlers, which look up its bands.
 */
#include "U_RMapaRegistroPHV11.h"

#include "R10PageLayoutV11.h"
#include "library/reportwindowregistry.h"

namespace {

const library::ReportWindowRegistrar registrar(library::ReportWindowRegistry::RMapaRegistroPHV11,
                                               [] { return new TF_RMapaRegistroPHV11; });

} // namespace

TF_RMapaRegistroPHV11::TF_RMapaRegistroPHV11(QWidget *parent)
    : R10ReportWindow(QStringLiteral("r10v11"), parent)
{
    setObjectName(QStringLiteral("F_RMapaRegistroPHV11"));
    R10PageLayoutV11::build(versionParts());
    connectHandlers();
}
