/*
 * Takes the application's pending events once while holding back input meant for anything but the
 * cancel widget. takeEvents installs a filter around a single processEvents call, eventFilter
 * sorts the events, and hold passes the stopped ones to the caller's callback.
 */
#include "runinputfilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QWidget>

bool RunInputFilter::hold(QObject *watched, QEvent *event)
{
    if (m_held)
        m_held(watched, event);
    // True ends delivery, with or without a callback.
    return true;
}

bool RunInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // a window hands the click on to the widget under it, where it is judged
        if (watched->isWindowType() || watched == m_cancel)
            return false;
        return hold(watched, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        // Stopping delivery would not prevent a close: the event starts out accepted, and Qt
        // closes the window by that flag.
        event->ignore();
        return hold(watched, event);
    default:
        return false;
    }
}

void RunInputFilter::takeEvents(QWidget *cancel, const HeldEvent &held)
{
    RunInputFilter filter(cancel, held);
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(&filter);
    const auto removeFilter = qScopeGuard([app, &filter] { app->removeEventFilter(&filter); });
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
