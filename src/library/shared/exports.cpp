/*
 * Forwards the C entry points the host calls to the Library class. Apart from OrvenLastError, each
 * export runs its work as a lambda inside ExportBoundary::call under its own exported name; the
 * report exports share launch() for this and differ in name and window class.
 */
#include "orven_reports.h"

#include "library/exportboundary.h"
#include "library/library.h"
#include "library/reportwindowregistry.h"
#include "library/settingstext.h"

using library::ExportBoundary;
using library::Library;
using library::ReportWindowRegistry;

namespace {

void launch(const char *exportName, const QString &className, unsigned char modal)
{
    // The flag is a byte from a C caller, so any non-zero value, 255 as well as 1, means modal.
    ExportBoundary::call(exportName, [&] { Library::launch(className, modal != 0); });
}

} // namespace

extern "C" {

ORVEN_API void ORVEN_CALL DBSyncXE(void *, void *, const char *settings)
{
    // The settings are converted inside the lambda, so a failure there is met by the boundary too.
    ExportBoundary::call("DBSyncXE",
                         [&] { Library::syncConnection(library::SettingsText::fromAnsi(settings)); });
}

ORVEN_API void ORVEN_CALL SetEmpresa(double codigo_empresa)
{
    ExportBoundary::call("SetEmpresa", [&] { Library::setCompany(codigo_empresa); });
}

ORVEN_API void ORVEN_CALL Ex_F_RMapeamentoCamaraResfriamentoV6(void *, unsigned char modal)
{
    launch("Ex_F_RMapeamentoCamaraResfriamentoV6", ReportWindowRegistry::RMapeamentoCamaraResfriamentoV6,
           modal);
}

ORVEN_API void ORVEN_CALL Ex_F_RMapeamentoCamaraResfriamentoV8(void *, unsigned char modal)
{
    launch("Ex_F_RMapeamentoCamaraResfriamentoV8", ReportWindowRegistry::RMapeamentoCamaraResfriamentoV8,
           modal);
}

ORVEN_API void ORVEN_CALL Ex_F_RMapaRegistroPHV6(void *, unsigned char modal)
{
    launch("Ex_F_RMapaRegistroPHV6", ReportWindowRegistry::RMapaRegistroPHV6, modal);
}

ORVEN_API void ORVEN_CALL Ex_F_RMapaRegistroPHV11(void *, unsigned char modal)
{
    launch("Ex_F_RMapaRegistroPHV11", ReportWindowRegistry::RMapaRegistroPHV11, modal);
}

ORVEN_API void ORVEN_CALL LibExit(void)
{
    ExportBoundary::call("LibExit", [] { Library::exit(); });
}

ORVEN_API const char *ORVEN_CALL OrvenLastError(void)
{
    // Not wrapped in ExportBoundary::call: it reports how the previous export ended and does not
    // begin one of its own.
    return ExportBoundary::lastError();
}

} // extern "C"
