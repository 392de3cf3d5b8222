/*
 * Installs a thread-wide hook that sees each window being created and subclasses those whose class
 * procedure lies in this module. The subclass masks floating-point exceptions around each message,
 * then puts the caller's mask back. Outside Windows both calls are empty.
 */
#include "hostmessageguard.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <qt_windows.h>
// commctrl.h needs the types of windows.h first.
#include <commctrl.h>
#include <float.h>
#endif

namespace library {

#ifdef Q_OS_WIN

namespace {

constexpr UINT_PTR SubclassId = 0x4F52564E; // "ORVN"

HHOOK creationHook = nullptr;

HMODULE moduleOf(const void *address)
{
    HMODULE module = nullptr;
    // The reference count stays unchanged, so asking does not keep the module loaded; a failed
    // lookup leaves null.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

HMODULE thisModule()
{
    static const HMODULE module = moduleOf(reinterpret_cast<const void *>(&thisModule));
    return module;
}

LRESULT CALLBACK guardedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    const unsigned int saved = _control87(0, 0);
    _control87(_MCW_EM, _MCW_EM);
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets, so the subclass is removed here.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, guardedProc, SubclassId);
    // Flags raised while masked must be cleared first, or unmasking could trigger a stale
    // exception in the host.
    _clear87();
    _control87(saved, _MCW_EM);
    return result;
}

LRESULT CALLBACK onWindowCreated(int code, WPARAM wParam, LPARAM lParam)
{
    // This hook runs before WM_NCCREATE, so even the creation messages are guarded.
    if (code == HCBT_CREATEWND) {
        const auto window = reinterpret_cast<HWND>(wParam);
        const auto procedure = reinterpret_cast<const void *>(GetClassLongPtrW(window, GCLP_WNDPROC));
        if (procedure && moduleOf(procedure) == thisModule())
            SetWindowSubclass(window, guardedProc, SubclassId, 0);
    }
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

} // namespace

void HostMessageGuard::install()
{
    if (!creationHook)
        creationHook = SetWindowsHookExW(WH_CBT, onWindowCreated, nullptr, GetCurrentThreadId());
}

void HostMessageGuard::remove()
{
    if (creationHook) {
        UnhookWindowsHookEx(creationHook);
        creationHook = nullptr;
    }
}

#else

void HostMessageGuard::install() {}

void HostMessageGuard::remove() {}

#endif

} // namespace library
