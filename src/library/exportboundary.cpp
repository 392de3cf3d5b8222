#include "exportboundary.h"

#include "db/error.h"
#include "library.h"
#include "librarylogging.h"

#include <QByteArray>
#include <QString>
#include <exception>

#ifdef Q_OS_WIN
#include <float.h>
#endif

namespace library {

namespace {

QByteArray &lastErrorText()
{
    static QByteArray text;
    return text;
}

#ifdef Q_OS_WIN
// The host's runtime unmasks floating-point exceptions; Qt and the reports expect them masked.
class FloatingPointMask
{
public:
    FloatingPointMask() : m_saved(_control87(0, 0)) { _control87(MCW_EM, MCW_EM); }
    ~FloatingPointMask()
    {
        _clear87();
        _control87(m_saved, MCW_EM);
    }

private:
    unsigned int m_saved;
};
#endif

void keep(const char *exportName, const QString &message)
{
    lastErrorText() = message.toUtf8();
    qCInfo(lcLibrary).noquote() << exportName << "failed:" << message;
}

} // namespace

void ExportBoundary::call(const char *exportName, const std::function<void()> &body)
{
#ifdef Q_OS_WIN
    const FloatingPointMask mask;
#endif
    lastErrorText().clear();
    try {
        body();
    } catch (const db::Error &e) {
        keep(exportName, e.message());
    } catch (const std::exception &e) {
        keep(exportName, QString::fromUtf8(e.what()));
    } catch (...) {
        keep(exportName, QStringLiteral("Erro desconhecido."));
    }
    try {
        Library::deliverDeferredDeletes();
    } catch (...) {
        if (lastErrorText().isEmpty())
            keep(exportName, QStringLiteral("Erro desconhecido ao liberar objetos."));
    }
}

const char *ExportBoundary::lastError()
{
    return lastErrorText().constData();
}

} // namespace library
