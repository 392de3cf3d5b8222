#include "eventhandler.h"

#include "db/error.h"
#include "library.h"
#include "messages.h"
#include "runstate.h"

#include <QString>
#include <exception>

namespace library {

bool EventHandler::run(QWidget *window, const std::function<void()> &handler)
{
    const RunState::Frame frame;
    try {
        handler();
        // what the host asked for while the handler ran (SetEmpresa, LibExit) is done once it is over
        if (frame.outermost())
            Library::afterOutermostFrame(false);
        return true;
    } catch (const db::Error &e) {
        Messages::error(e.message(), window);
    } catch (const std::exception &e) {
        Messages::error(QString::fromUtf8(e.what()), window);
    } catch (...) {
        Messages::error(QStringLiteral("Erro desconhecido."), window);
    }
    return false;
}

} // namespace library
