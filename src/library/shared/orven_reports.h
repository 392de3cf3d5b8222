/* The exports of liborven_reports (orven_reports.dll on Windows), as the plant's host calls them. */
#ifndef ORVEN_REPORTS_H
#define ORVEN_REPORTS_H

#if defined(_WIN32) && !defined(_WIN64)
#define ORVEN_CALL __stdcall
#else
#define ORVEN_CALL
#endif

#if defined(_WIN32)
#ifdef ORVEN_REPORTS_BUILD
/* orven_reports.def exports each function under its plain name (no _name@bytes decoration), the
   names the host looks up. */
#define ORVEN_API
#else
#define ORVEN_API __declspec(dllimport)
#endif
#else
#define ORVEN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Stores the connection settings ("SERVER NAME=...", "USER NAME=...", "PASSWORD=...",
   "DEFAULT COMPANY=..." lines, ANSI text) in the main connection and connects. The first two
   arguments are not used. */
ORVEN_API void ORVEN_CALL DBSyncXE(void *unused1, void *unused2, const char *settings);

/* Switches the database session's current company. */
ORVEN_API void ORVEN_CALL SetEmpresa(double codigo_empresa);

/* Open one report window each; modal is non-zero for a modal window (the call returns when it has
   closed). The first argument is not used. */
ORVEN_API void ORVEN_CALL Ex_F_RMapeamentoCamaraResfriamentoV6(void *unused, unsigned char modal);
ORVEN_API void ORVEN_CALL Ex_F_RMapeamentoCamaraResfriamentoV8(void *unused, unsigned char modal);
ORVEN_API void ORVEN_CALL Ex_F_RMapaRegistroPHV6(void *unused, unsigned char modal);
ORVEN_API void ORVEN_CALL Ex_F_RMapaRegistroPHV11(void *unused, unsigned char modal);

/* Releases the library's objects; call once before unloading the library. */
ORVEN_API void ORVEN_CALL LibExit(void);

/* The message of the last export's failure (UTF-8), empty when it succeeded. Valid until the next
   call into the library. */
ORVEN_API const char *ORVEN_CALL OrvenLastError(void);

#ifdef __cplusplus
}
#endif

#endif
