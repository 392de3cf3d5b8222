/* winhost: a plain Win32 program that loads orven_reports.dll the way the plant's host does and walks
   through every export. Built by the MinGW cross compiler and run under Wine by scripts/windows.sh.

   winhost.exe DLL DATABASE [COMPANY]

   It checks the calling convention around every call (the stack pointer after a __stdcall call must be
   where it was before: a caller/callee mismatch moves it), the error texts of the calls that must fail,
   and that every report window opens and closes both non-modal (pumped by this program's own
   GetMessage loop) and modal (the library runs the loop; a timer of ours closes the window). Exits 0
   when everything passed, 1 on the first failure, 2 on bad arguments.

   winhost.exe DLL DATABASE COMPANY --show WHICH [--preview]

   Holds report window WHICH (0..3, in the order of the launchers) open for a screenshot: once it has
   been up for a while it writes shot-1.ready (the window's screen rectangle: x y width height) in the
   current folder and waits for shot-1.taken; with --preview it then presses Alt+V (the window's
   Visualiza button), waits for the preview and does the same with shot-2.*. Then it closes the
   windows, calls LibExit and unloads the library. */
#include <windows.h>

#include <float.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if !defined(__i386__)
#error winhost checks the 32-bit __stdcall convention: build it for i686
#endif

static int failures;

static void fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("winhost: FAIL: ", stdout);
    vprintf(format, args);
    fputc('\n', stdout);
    fflush(stdout);
    va_end(args);
    ++failures;
}

static void note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("winhost: ", stdout);
    vprintf(format, args);
    fputc('\n', stdout);
    fflush(stdout);
    va_end(args);
}

/* Calls fn with the given 32-bit argument words (the first word lowest on the stack, as the caller of a
   __stdcall or __cdecl function lays them out). The call is made from a stack aligned to 4 but not to
   16 bytes, as a host built by another compiler may leave it. Returns the distance the stack pointer
   moved across the call: 0 for a __stdcall callee; a __cdecl callee leaves its arguments behind. The
   stack pointer is restored either way so that a mismatch is reported, not crashed on. */
static int call_words(FARPROC fn, const unsigned int *words, unsigned int count, unsigned int *result)
{
    unsigned int eax;
    int moved;
    __asm__ volatile("movl %%esp, %%esi\n\t"
                     "andl $-16, %%esp\n\t"
                     "subl $4, %%esp\n\t"
                     "testl %%ecx, %%ecx\n\t"
                     "jz 2f\n"
                     "1:\n\t"
                     "pushl -4(%%edi,%%ecx,4)\n\t"
                     "decl %%ecx\n\t"
                     "jnz 1b\n"
                     "2:\n\t"
                     "call *%%ebx\n\t"
                     "movl %%esi, %%ecx\n\t"
                     "andl $-16, %%ecx\n\t"
                     "subl $4, %%ecx\n\t"
                     "subl %%esp, %%ecx\n\t"
                     "negl %%ecx\n\t"
                     "movl %%esi, %%esp\n\t"
                     : "=a"(eax), "=c"(moved)
                     : "b"(fn), "D"(words), "1"(count)
                     : "esi", "edx", "memory", "cc");
    if (result)
        *result = eax;
    return moved;
}

struct Library
{
    HMODULE module;
    FARPROC DBSyncXE;
    FARPROC SetEmpresa;
    FARPROC launchers[4];
    FARPROC LibExit;
    FARPROC OrvenLastError;
};

static const char *const launcherNames[4] = {
    "Ex_F_RMapeamentoCamaraResfriamentoV6",
    "Ex_F_RMapeamentoCamaraResfriamentoV8",
    "Ex_F_RMapaRegistroPHV6",
    "Ex_F_RMapaRegistroPHV11",
};

static struct Library lib;

/* One checked call: the stack must be balanced. */
static unsigned int checked(const char *name, FARPROC fn, const unsigned int *words, unsigned int count)
{
    unsigned int result = 0;
    const int moved = call_words(fn, words, count, &result);
    if (moved != 0)
        fail("%s moved the stack pointer by %d bytes: not __stdcall", name, moved);
    return result;
}

static const char *lastError(void)
{
    const char *text = (const char *)(size_t)checked("OrvenLastError", lib.OrvenLastError, NULL, 0);
    if (!text) {
        fail("OrvenLastError returned a null pointer");
        return "";
    }
    return text;
}

/* After a call that must succeed. */
static void expectOk(const char *what)
{
    const char *error = lastError();
    if (error[0] != '\0')
        fail("%s failed: %s", what, error);
    else
        note("ok: %s", what);
}

/* After a call that must fail with a message. */
static void expectError(const char *what)
{
    const char *error = lastError();
    if (error[0] == '\0')
        fail("%s reported no error", what);
    else
        note("ok: %s refused: %s", what, error);
}

/* After a connect through ODBC that must fail: the library's ODBC driver answered (it is built in),
   and the message never shows the password. */
static void expectOdbcError(const char *what, const char *password)
{
    const char *error = lastError();
    if (error[0] == '\0')
        fail("%s reported no error", what);
    else if (strstr(error, "QODBC n")) /* "O driver de banco de dados QODBC não está instalado" */
        fail("%s: Qt's ODBC driver is not in the library: %s", what, error);
    else if (!strstr(error, "ODBC"))
        fail("%s: the message does not speak of ODBC: %s", what, error);
    else if (strstr(error, password))
        fail("%s: the message shows the password: %s", what, error);
    else
        note("ok: %s refused: %s", what, error);
}

static void callDBSyncXE(const char *settings)
{
    const unsigned int words[3] = {0, 0, (unsigned int)(size_t)settings};
    checked("DBSyncXE", lib.DBSyncXE, words, 3);
}

static void callSetEmpresa(double company)
{
    unsigned int words[2];
    memcpy(words, &company, sizeof words);
    checked("SetEmpresa", lib.SetEmpresa, words, 2);
}

static void callLauncher(int which, int modal)
{
    /* The host passes a byte; the upper bytes of its stack word are not defined. */
    const unsigned int words[2] = {0, 0xA5A5A500u | (modal ? 1u : 0u)};
    checked(launcherNames[which], lib.launchers[which], words, 2);
}

static void callLibExit(void)
{
    checked("LibExit", lib.LibExit, NULL, 0);
}

/* The library's visible top-level windows on this thread. */
struct Found
{
    HWND windows[16];
    int count;
};

static BOOL CALLBACK collectWindow(HWND window, LPARAM param)
{
    struct Found *found = (struct Found *)param;
    if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == NULL && found->count < 16)
        found->windows[found->count++] = window;
    return TRUE;
}

static struct Found visibleWindows(void)
{
    struct Found found;
    found.count = 0;
    EnumThreadWindows(GetCurrentThreadId(), collectWindow, (LPARAM)&found);
    return found;
}

/* Runs this program's own message loop until the predicate holds or the time is up. */
static int pumpUntil(int (*done)(void), DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done())
            break;
        if (GetTickCount() - start > milliseconds)
            return 0;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    }
    return 1;
}

static int anyWindow(void)
{
    return visibleWindows().count > 0;
}

static int noWindow(void)
{
    return visibleWindows().count == 0;
}

static void closeWindows(const char *why)
{
    const struct Found found = visibleWindows();
    for (int i = 0; i < found.count; ++i) {
        char title[256] = "";
        GetWindowTextA(found.windows[i], title, sizeof title);
        note("%s: closing \"%s\"", why, title);
        PostMessageA(found.windows[i], WM_CLOSE, 0, 0);
    }
}

static int modalSeen;

static VOID CALLBACK closeModal(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    if (anyWindow()) {
        modalSeen = 1;
        KillTimer(NULL, id);
        closeWindows("modal");
    }
}

static void openAndClose(int which)
{
    const char *name = launcherNames[which];

    /* Non-modal: the call returns with the window up; this program's loop drives it. */
    callLauncher(which, 0);
    expectOk(name);
    if (!pumpUntil(anyWindow, 60000)) {
        fail("%s (non-modal): no window appeared within 60 s", name);
        return;
    }
    closeWindows("non-modal");
    if (!pumpUntil(noWindow, 30000))
        fail("%s (non-modal): the window did not close within 30 s", name);

    /* Modal: the call returns only when the window has closed; a thread timer closes it. */
    modalSeen = 0;
    const UINT_PTR timer = SetTimer(NULL, 0, 500, closeModal);
    const DWORD start = GetTickCount();
    callLauncher(which, 1);
    KillTimer(NULL, timer);
    expectOk(name);
    if (!modalSeen)
        fail("%s (modal): returned without showing a window", name);
    else
        note("ok: %s modal closed after %lu ms", name, (unsigned long)(GetTickCount() - start));
    if (!noWindow())
        fail("%s (modal): a window is still visible after the call returned", name);
}

static int resolve(const char *dll)
{
    lib.module = LoadLibraryA(dll);
    if (!lib.module) {
        fail("LoadLibrary(%s) failed: error %lu", dll, (unsigned long)GetLastError());
        return 0;
    }
    struct
    {
        const char *name;
        FARPROC *slot;
    } exports[] = {
        {"DBSyncXE", &lib.DBSyncXE},
        {"SetEmpresa", &lib.SetEmpresa},
        {launcherNames[0], &lib.launchers[0]},
        {launcherNames[1], &lib.launchers[1]},
        {launcherNames[2], &lib.launchers[2]},
        {launcherNames[3], &lib.launchers[3]},
        {"LibExit", &lib.LibExit},
        {"OrvenLastError", &lib.OrvenLastError},
    };
    int ok = 1;
    for (size_t i = 0; i < sizeof exports / sizeof exports[0]; ++i) {
        *exports[i].slot = GetProcAddress(lib.module, exports[i].name);
        if (!*exports[i].slot) {
            fail("GetProcAddress(%s) failed", exports[i].name);
            ok = 0;
        }
    }
    if (ok)
        note("ok: loaded %s, all eight exports found by their plain names", dll);
    return ok;
}

/* --- Holding windows open for screenshots ------------------------------------------------------- */

/* Every visible top-level window of this thread, owned ones (a preview) included. */
static BOOL CALLBACK collectAnyWindow(HWND window, LPARAM param)
{
    struct Found *found = (struct Found *)param;
    if (IsWindowVisible(window) && found->count < 16)
        found->windows[found->count++] = window;
    return TRUE;
}

static struct Found allWindows(void)
{
    struct Found found;
    found.count = 0;
    EnumThreadWindows(GetCurrentThreadId(), collectAnyWindow, (LPARAM)&found);
    return found;
}

static int fileExists(const char *path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

static int writeReady(int shot, HWND window)
{
    char path[32];
    RECT rect;
    snprintf(path, sizeof path, "shot-%d.ready", shot);
    GetWindowRect(window, &rect);
    FILE *file = fopen(path, "w");
    if (!file)
        return 0;
    fprintf(file, "%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    fclose(file);
    return 1;
}

static void pressAltV(HWND window)
{
    INPUT keys[4];
    memset(keys, 0, sizeof keys);
    const WORD codes[4] = {VK_MENU, 'V', 'V', VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    SetForegroundWindow(window);
    SetFocus(window);
    SendInput(4, keys, sizeof keys[0]);
}

/* The host calling in during a run: a timer of this program's, dispatched by the library while it takes
   events (the query phase, the preview, the modal loop), calls the exports. Nothing may run underneath
   the run: SetEmpresa is kept for later, another launcher and DBSyncXE are refused, and LibExit stops
   the run, closes its windows and releases the library once the modal launcher returns. */
static struct
{
    int step;
    DWORD since;
    const char *settings;
} reentry;

static VOID CALLBACK stepReentry(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    switch (reentry.step) {
    case 0: {
        const struct Found found = visibleWindows();
        if (found.count == 0)
            return;
        pressAltV(found.windows[0]);
        reentry.step = 1;
        reentry.since = GetTickCount();
        return;
    }
    case 1:
        if (GetTickCount() - reentry.since < 300)
            return;
        KillTimer(NULL, id);
        reentry.step = 2;
        callSetEmpresa(2);
        expectOk("SetEmpresa during a run (kept for the next one)");
        callLauncher(0, 1);
        expectError("a modal launcher during a run");
        callLauncher(3, 0);
        expectError("a non-modal launcher during a run");
        callDBSyncXE(reentry.settings);
        expectError("DBSyncXE during a run");
        callLibExit();
        expectOk("LibExit during a run (deferred)");
        reentry.step = 3;
        return;
    default:
        return;
    }
}

static void callInDuringARun(const char *settings)
{
    reentry.step = 0;
    reentry.settings = settings;
    const UINT_PTR timer = SetTimer(NULL, 0, 50, stepReentry);
    const DWORD start = GetTickCount();
    callLauncher(1, 1);
    KillTimer(NULL, timer);
    expectOk("the modal launcher the host called in during");
    if (reentry.step != 3)
        fail("the host's timer did not get to call in during the run (step %d)", reentry.step);
    else
        note("ok: the run stopped and the launcher returned after %lu ms",
             (unsigned long)(GetTickCount() - start));
    if (!noWindow())
        fail("a window is still visible after the deferred LibExit");
    /* released: the library starts afresh */
    callSetEmpresa(1);
    expectError("SetEmpresa after the deferred LibExit (the library was released)");
    callDBSyncXE(settings);
    expectOk("DBSyncXE after the deferred LibExit");
}

enum ShowState
{
    WaitWindow,
    Settle,
    WaitTaken,
    WaitPreview,
    SettlePreview,
    WaitPreviewTaken,
    Closing,
    Done
};

static struct
{
    enum ShowState state;
    int preview;
    DWORD since;
    DWORD started;
    HWND report;
    HWND previewWindow;
    const char *failure;
} show;

/* Settling times: the window paints and its data sets open; the preview lays out its first pages. */
enum
{
    SettleMs = 4000,
    PreviewSettleMs = 8000,
    ShowLimitMs = 240000
};

static void enter(enum ShowState state)
{
    show.state = state;
    show.since = GetTickCount();
}

/* Runs from a thread timer, so it also runs inside the preview's own modal loop. */
static VOID CALLBACK stepShow(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)id;
    (void)time;
    const DWORD now = GetTickCount();
    if (show.state != Done && now - show.started > ShowLimitMs) {
        show.failure = "the screenshots were not taken in time";
        closeWindows("time is up");
        enter(Done);
        return;
    }
    switch (show.state) {
    case WaitWindow: {
        const struct Found found = visibleWindows();
        if (found.count > 0) {
            show.report = found.windows[0];
            enter(Settle);
        }
        break;
    }
    case Settle:
        if (now - show.since >= SettleMs) {
            if (!writeReady(1, show.report)) {
                show.failure = "cannot write shot-1.ready";
                enter(Closing);
            } else {
                enter(WaitTaken);
            }
        }
        break;
    case WaitTaken:
        if (fileExists("shot-1.taken")) {
            if (show.preview) {
                pressAltV(show.report);
                enter(WaitPreview);
            } else {
                enter(Closing);
            }
        }
        break;
    case WaitPreview: {
        const struct Found found = allWindows();
        for (int i = 0; i < found.count; ++i) {
            if (found.windows[i] != show.report)
                show.previewWindow = found.windows[i];
        }
        if (show.previewWindow) {
            enter(SettlePreview);
        } else if (now - show.since > 60000) {
            show.failure = "Alt+V opened no preview within 60 s";
            enter(Closing);
        }
        break;
    }
    case SettlePreview:
        if (now - show.since >= PreviewSettleMs) {
            if (!writeReady(2, show.previewWindow)) {
                show.failure = "cannot write shot-2.ready";
                enter(Closing);
            } else {
                enter(WaitPreviewTaken);
            }
        }
        break;
    case WaitPreviewTaken:
        if (fileExists("shot-2.taken")) {
            PostMessageA(show.previewWindow, WM_CLOSE, 0, 0);
            enter(Closing);
        }
        break;
    case Closing: {
        const struct Found found = allWindows();
        if (found.count == 0) {
            enter(Done);
        } else if (now - show.since > 1000) {
            for (int i = 0; i < found.count; ++i)
                PostMessageA(found.windows[i], WM_CLOSE, 0, 0);
            show.since = now;
        }
        break;
    }
    case Done:
        break;
    }
}

static int showDone(void)
{
    return show.state == Done;
}

static int runShow(const char *database, double company, int which, int preview)
{
    char settings[1024];
    snprintf(settings, sizeof settings, "SERVER NAME=sqlite:%s\r\nUSER NAME=ORVEN\r\nDEFAULT COMPANY=%g\r\n",
             database, company);
    callDBSyncXE(settings);
    expectOk("DBSyncXE on the demo database");
    callSetEmpresa(company);
    expectOk("SetEmpresa");
    if (failures)
        return 1;
    show.preview = preview;
    show.started = GetTickCount();
    enter(WaitWindow);
    const UINT_PTR timer = SetTimer(NULL, 0, 200, stepShow);
    callLauncher(which, 0);
    expectOk(launcherNames[which]);
    pumpUntil(showDone, ShowLimitMs + 30000);
    KillTimer(NULL, timer);
    if (show.failure)
        fail("%s: %s", launcherNames[which], show.failure);
    else if (!showDone())
        fail("%s: the windows did not close", launcherNames[which]);
    else
        note("ok: %s shown%s for the screenshots", launcherNames[which], preview ? " with its preview" : "");
    callLibExit();
    expectOk("LibExit");
    if (!FreeLibrary(lib.module))
        fail("FreeLibrary failed: error %lu", (unsigned long)GetLastError());
    return failures ? 1 : 0;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fputs("usage: winhost DLL DATABASE [COMPANY [--show WHICH [--preview]]]\n", stderr);
        return 2;
    }
    const char *dll = argv[1];
    const char *database = argv[2];
    const double company = argc > 3 ? atof(argv[3]) : 1.0;
    int showWhich = -1;
    int showPreview = 0;
    for (int i = 4; i < argc; ++i) {
        if (strcmp(argv[i], "--show") == 0 && i + 1 < argc)
            showWhich = atoi(argv[++i]);
        else if (strcmp(argv[i], "--preview") == 0)
            showPreview = 1;
        else {
            fprintf(stderr, "winhost: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    if (argc > 4 && (showWhich < 0 || showWhich > 3)) {
        fputs("winhost: --show needs a window number from 0 to 3\n", stderr);
        return 2;
    }

    /* A Delphi host runs with floating-point exceptions unmasked; the library must leave them so. */
    _control87(0, _MCW_EM & ~(_EM_INEXACT | _EM_UNDERFLOW | _EM_DENORMAL));
    const unsigned int hostControl = _control87(0, 0);

    if (!resolve(dll))
        return 1;
    if (showWhich >= 0)
        return runShow(database, company, showWhich, showPreview);

    /* Out of order and bad settings: errors, no crash. */
    callLauncher(1, 0);
    expectError("a launcher before DBSyncXE");
    callSetEmpresa(company);
    expectError("SetEmpresa before DBSyncXE");
    callDBSyncXE(NULL);
    expectError("DBSyncXE without a settings text");
    callDBSyncXE("USER NAME=ORVEN\r\n");
    expectError("DBSyncXE without SERVER NAME");
    callDBSyncXE("SERVER NAME=sqlite:Z:\\nonexistent\\folder\\orven.sqlite\r\nUSER NAME=ORVEN\r\n");
    expectError("DBSyncXE on a database that cannot be opened");
    callDBSyncXE("SERVER NAME=DSN=ORVEN_SEM_FONTE\r\nUSER NAME=ORVEN\r\nPASSWORD=Segredo;PWD=x\r\n");
    expectOdbcError("DBSyncXE on an ODBC data source that does not exist", "Segredo");

    char settings[1024];
    snprintf(settings, sizeof settings, "SERVER NAME=sqlite:%s\r\nUSER NAME=ORVEN\r\nDEFAULT COMPANY=%g\r\n",
             database, company);
    callDBSyncXE(settings);
    expectOk("DBSyncXE on the demo database");
    callSetEmpresa(company);
    expectOk("SetEmpresa");

    if ((_control87(0, 0) & _MCW_EM) != (hostControl & _MCW_EM))
        fail("the floating-point exception mask was not restored for the host");

    if (failures == 0) {
        for (int which = 0; which < 4; ++which)
            openAndClose(which);
    }
    if (failures == 0)
        callInDuringARun(settings);

    /* A non-modal window left open when the host leaves: LibExit closes it. */
    callLauncher(1, 0);
    expectOk("a launcher left open");
    pumpUntil(anyWindow, 60000);
    callLibExit();
    expectOk("LibExit with a window open");
    if (!noWindow())
        fail("a window is still visible after LibExit");
    callLibExit();
    expectOk("LibExit a second time");

    if (!FreeLibrary(lib.module))
        fail("FreeLibrary failed: error %lu", (unsigned long)GetLastError());
    else
        note("ok: FreeLibrary");

    if (failures) {
        printf("winhost: %d failure(s)\n", failures);
        return 1;
    }
    puts("winhost: all checks passed");
    return 0;
}
