/*
 * Runs a window modally by blocking in a nested event loop until it is hidden or destroyed. Each
 * exec() in progress has an entry in waiting(), and closeAll() only rejects or hides those
 * windows; the exec() calls then return one by one as control unwinds to them.
 */
#include "modalwindow.h"

#include "runstate.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace library {

namespace {

std::function<void(QWidget *)> &shownHook()
{
    static std::function<void(QWidget *)> hook;
    return hook;
}

// Ends the modal loop when the window is hidden: closing a report window only hides it.
class HideWatcher : public QObject
{
public:
    explicit HideWatcher(QEventLoop *loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

void callHookSoon(QObject *context, QWidget *window)
{
    if (!shownHook())
        return;
    QPointer<QWidget> guard(window);
    // The zero timer fires only once an event loop runs, here the modal one, and it is dropped if
    // the context object dies first.
    QTimer::singleShot(0, context, [guard] {
        if (guard && shownHook())
            shownHook()(guard);
    });
}

// The windows in exec() now, the outermost first.
QList<QPointer<QWidget>> &waiting()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

void ModalWindow::exec(QWidget *window)
{
    // a LibExit came during the run: nobody is left to look at the window
    if (RunState::stopRequested())
        return;
    waiting().append(QPointer<QWidget>(window));
    // Nested calls return innermost first, so the last entry is this call's own, even when its
    // window is already gone.
    const auto leave = qScopeGuard([] { waiting().removeLast(); });
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        callHookSoon(dialog, dialog);
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    HideWatcher watcher(&loop);
    window->installEventFilter(&watcher);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    callHookSoon(&loop, window);
    // A window hidden while being shown has already sent its quit, which a loop not yet running
    // ignores; exec() would then wait forever.
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watcher);
        // Hidden first, because in Qt a modality change on a visible window has no effect until it
        // is shown again.
        guard->hide();
        guard->setWindowModality(Qt::NonModal);
    }
}

void ModalWindow::closeAll()
{
    const QList<QPointer<QWidget>> windows = waiting();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *window = it->data();
        if (!window)
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->hide();
    }
}

void ModalWindow::setShownHook(std::function<void(QWidget *)> hook)
{
    shownHook() = std::move(hook);
}

} // namespace library
