#pragma once

#include <QString>

namespace library {

// The library's life inside a host, and the bodies of the exports.
//
// Nothing is created while the library is loaded: the first export that needs it runs the start-up on
// the caller's thread (creates the application object when the host has none, never runs its event
// loop and never quits when the last window closes; then Global_Library, the library-wide instances
// in their order, and the short date format). exit() is LibExit.
class Library
{
public:
    static void start();
    static bool isStarted();

    // LibExit: frees the library-wide instances in their order, then Global_Library, the report
    // windows still open and, last, the application object when the library created it. Calling it
    // again does nothing; a later export starts the library afresh.
    //
    // Called during a run (from a host message the run's events delivered), it frees nothing yet: the
    // run stops at its next step, modal windows close, and the release follows when the outermost
    // export or handler has ended. From then on the library stays loaded until the process ends.
    static void exit();

    // DBSyncXE on a text already in Unicode: stores the settings in the main connection and opens it
    // (the session script runs on connect).
    static void syncConnection(const QString &settingsText);

    // The SetEmpresa export. Throws when DBSyncXE has not set up the connection. During a run the code
    // is checked now and the session takes it when the run is over.
    static void setCompany(double company);

    // One launcher. Throws when DBSyncXE has not set up the connection, and during a run (DBSyncXE as
    // well).
    static void launch(const QString &className, bool modal);

    // Around the outermost export or window handler (RunState): what came in during a run is done once
    // it is over (a deferred LibExit, the company of a SetEmpresa). They throw what the session throws.
    static void beforeOutermostCall();
    static void afterOutermostFrame(bool exportCall);

    // Delivers deletions deferred with deleteLater(); the outermost export does it before it returns.
    static void deliverDeferredDeletes();

private:
    static void release(bool withApplication);
};

} // namespace library
