#pragma once

namespace library {

// On Windows, a host that owns the message loop dispatches the messages of the library's windows
// (painting, input, Qt's timers and posted events) with its own floating-point control word; a
// Delphi host unmasks the invalid-operation, zero-divide and overflow exceptions, which Qt's code does
// not expect. Every window whose class procedure lives in this library is subclassed when created so
// that its messages run with those exceptions masked, and the host's control word is restored after
// each one. Elsewhere, and for a host that runs Qt itself, this does nothing.
class HostMessageGuard
{
public:
    // Before the library's application object (and so any window of it) exists.
    static void install();
    // After the last window of the library is gone, before the library can be unloaded.
    static void remove();
};

} // namespace library
