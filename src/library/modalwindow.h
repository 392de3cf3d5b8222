#pragma once

#include <functional>

class QWidget;

namespace library {

// Shows a report window modally and waits until it is closed (hidden) or destroyed. A QDialog runs
// its own exec(); any other window gets an application-modal local event loop.
class ModalWindow
{
public:
    static void exec(QWidget *window);

    // Closes every window waiting in exec() now, the innermost first (a dialog is rejected), so that
    // each exec() returns. A window is not shown at all while RunState::stopRequested().
    static void closeAll();

    // Called once the window is on screen, from inside its modal loop: tests close the window here.
    static void setShownHook(std::function<void(QWidget *)> hook);
};

} // namespace library
