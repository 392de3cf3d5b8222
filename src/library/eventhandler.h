#pragma once

#include <functional>

class QWidget;

namespace library {

// The one way event handlers run: a failure inside a handler never crosses Qt's event loop; its
// message is shown in the standard error box (through Messages) and the window stays open.
//
//     connect(B_Visualiza, &QPushButton::clicked, this, library::EventHandler::wrap(this, [this] {
//         B_VisualizaClick(B_Visualiza);
//     }));
class EventHandler
{
public:
    // Runs handler; returns false when it failed (the error box has been shown).
    static bool run(QWidget *window, const std::function<void()> &handler);

    // A slot that runs handler through run(). The slot takes the argument types listed (none by
    // default, which connects to any signal): wrap<const QString &>(this, [this](const QString &t) {...}).
    template <typename... Args, typename Handler> static auto wrap(QWidget *window, Handler handler)
    {
        return
            [window, handler = std::move(handler)](Args... args) { run(window, [&] { handler(args...); }); };
    }
};

} // namespace library
