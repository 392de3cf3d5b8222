#include "exportboundary.h"

#include "db/error.h"
#include "library.h"
#include "librarylogging.h"
#include "runstate.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <atomic>
#include <exception>

#ifdef Q_OS_WIN
#include <float.h>
#endif

namespace library {

namespace {

// Each calling thread sees the message of its own last call; a refused call from another thread
// leaves the message the host's own thread reads untouched.
QByteArray &lastErrorText()
{
    thread_local QByteArray text;
    return text;
}

// Every thread that calls an export gets a number of its own, never given twice in the life of the
// process. The operating system's thread id is no such mark: once a thread ends, a new thread may get
// its id (and even its Qt thread object's address), and would pass for the library's owner.
quint64 callingThreadSerial()
{
    static std::atomic<quint64> lastSerial{0};
    thread_local const quint64 serial = ++lastSerial;
    return serial;
}

// The thread of the first export: the host's user-interface thread, where the library's application
// object and every window live. Qt's widgets and the connection belong to it alone. Once that thread
// has ended, no other thread is ever served.
std::atomic<quint64> &ownerThread()
{
    static std::atomic<quint64> owner{0};
    return owner;
}

bool onOwnerThread()
{
    const quint64 current = callingThreadSerial();
    quint64 expected = 0;
    if (ownerThread().compare_exchange_strong(expected, current)) {
        // First call: a host that runs Qt itself has its application object on its GUI thread.
        const QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() != QThread::currentThread()) {
            ownerThread().store(0);
            return false;
        }
        return true;
    }
    return expected == current;
}

#ifdef Q_OS_WIN
// The host's runtime unmasks floating-point exceptions; Qt and the reports expect them masked.
class FloatingPointMask
{
public:
    FloatingPointMask() : m_saved(_control87(0, 0)) { _control87(_MCW_EM, _MCW_EM); }
    ~FloatingPointMask()
    {
        _clear87();
        _control87(m_saved, _MCW_EM);
    }

private:
    unsigned int m_saved;
};
#endif

void keep(QByteArray &kept, const char *exportName, const QString &message)
{
    kept = message.toUtf8();
    qCInfo(lcLibrary).noquote() << exportName << "failed:" << message;
}

// Runs one step of an export, keeping its failure's message.
template <typename Step> void guarded(QByteArray &kept, const char *exportName, Step step)
{
    try {
        step();
    } catch (const db::Error &e) {
        keep(kept, exportName, e.message());
    } catch (const std::exception &e) {
        keep(kept, exportName, QString::fromUtf8(e.what()));
    } catch (...) {
        keep(kept, exportName, QStringLiteral("Erro desconhecido."));
    }
}

} // namespace

void ExportBoundary::call(const char *exportName, const std::function<void()> &body)
{
#ifdef Q_OS_WIN
    const FloatingPointMask mask;
#endif
    lastErrorText().clear();
    if (!onOwnerThread()) {
        lastErrorText() =
            QStringLiteral("%1 foi chamada de outra thread: a biblioteca orven-reports só atende a "
                           "thread que a iniciou (a da interface do programa hospedeiro). Chame "
                           "todas as funções da biblioteca dessa thread.")
                .arg(QLatin1String(exportName))
                .toUtf8();
        return;
    }
    // An export the host called from inside this one (a timer of the host's, delivered while a run
    // took its events) sets the message the host reads after it; this call's own comes last.
    QByteArray message;
    bool outermost = false;
    {
        const RunState::Frame frame;
        outermost = frame.outermost();
        guarded(message, exportName, [&] {
            if (outermost)
                Library::beforeOutermostCall();
            body();
        });
    }
    if (outermost) {
        QByteArray later;
        guarded(later, exportName, [] { Library::afterOutermostFrame(true); });
        if (message.isEmpty())
            message = later;
        try {
            Library::deliverDeferredDeletes();
        } catch (...) {
            if (message.isEmpty())
                keep(message, exportName, QStringLiteral("Erro desconhecido ao liberar objetos."));
        }
    }
    lastErrorText() = message;
}

const char *ExportBoundary::lastError()
{
    return lastErrorText().constData();
}

} // namespace library
