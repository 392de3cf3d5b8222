/*
 * Installs Qt's Brazilian Portuguese catalogue on the application object, once, and takes it out
 * again on request.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace library {

namespace {

// The translator is a child of the application object, so this pointer turns null when the
// application dies and install() can load it afresh.
QPointer<QTranslator> &installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

// A host that already shows Qt's buttons in another wording has its own translator for them.
bool hostTranslatesQt()
{
    const char *const probes[][2] = {
        {"QPlatformTheme", "Cancel"}, {"QPlatformTheme", "&Yes"}, {"QPrintDialog", "Print"}};
    // translate() returns the source text when nothing translates it, so a single probe that comes
    // back different, such as "Cancelar" for "Cancel", settles it.
    for (const auto &probe : probes) {
        if (QCoreApplication::translate(probe[0], probe[1]) != QLatin1String(probe[1]))
            return true;
    }
    return false;
}

} // namespace

bool QtTranslations::install()
{
    if (installed())
        return true;
    // The probe must follow the check above, since this library's own translator would otherwise
    // count as the host's.
    if (!QCoreApplication::instance() || hostTranslatesQt())
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        if (translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            installed() = translator;
            return true;
        }
    }
    delete translator;
    return false;
}

void QtTranslations::remove()
{
    if (QTranslator *translator = installed()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

bool QtTranslations::isInstalled()
{
    return !installed().isNull();
}

} // namespace library
