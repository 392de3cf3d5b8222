#include "eventhandler.h"

#include "db/error.h"
#include "messages.h"

#include <QString>
#include <exception>

namespace library {

bool EventHandler::run(QWidget *window, const std::function<void()> &handler)
{
    try {
        handler();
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
