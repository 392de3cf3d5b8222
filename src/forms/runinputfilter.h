#pragma once

#include <QObject>
#include <functional>

class QWidget;

// While a long wait gives way to the window's events (between two statements of a run, between two
// pages of a layout): the click on its "Cancelar" passes, and so do painting and timers; input to
// anything else and closing a window wait for the wait's end. Installed on the application while
// events are taken, removed right after.
class RunInputFilter : public QObject
{
public:
    // Told every event held back (a close, a key, a click elsewhere), so that the window can act on
    // it once the wait is over.
    using HeldEvent = std::function<void(QObject *watched, QEvent *event)>;

    explicit RunInputFilter(QWidget *cancel, HeldEvent held = {}) : m_cancel(cancel), m_held(std::move(held))
    {}

    // Takes the pending events under the filter once.
    static void takeEvents(QWidget *cancel, const HeldEvent &held = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool hold(QObject *watched, QEvent *event);

    QWidget *m_cancel;
    HeldEvent m_held;
};
