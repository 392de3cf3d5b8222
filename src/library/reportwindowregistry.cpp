/*
 * Maps class names to factories and tracks the windows they create. launch() makes a window,
 * records it both as the class's reference and in the list of windows, then passes it to
 * ShowReportWindow. The records are guarded pointers, so a window may be destroyed elsewhere
 * without being unregistered.
 */
#include "reportwindowregistry.h"

#include "ShowReportWindow.h"
#include "db/error.h"

#include <QHash>
#include <QList>

namespace library {

namespace {

struct Registry
{
    QHash<QString, ReportWindowRegistry::Factory> factories;
    QHash<QString, QPointer<QWidget>> references;
    QList<QPointer<QWidget>> windows;
};

Registry &registry()
{
    // Built on first use, so that static registrars can add factories during initialization.
    static Registry r;
    return r;
}

} // namespace

void ReportWindowRegistry::add(const QString &className, Factory factory)
{
    if (factory)
        registry().factories.insert(className, std::move(factory));
    else
        registry().factories.remove(className);
}

bool ReportWindowRegistry::contains(const QString &className)
{
    return registry().factories.contains(className);
}

void ReportWindowRegistry::launch(const QString &className, bool modal)
{
    Registry &r = registry();
    const auto it = r.factories.constFind(className);
    if (it == r.factories.constEnd())
        throw db::Error(
            QStringLiteral("A janela %1 não está disponível nesta versão da biblioteca.").arg(className));
    QWidget *window = (*it)();
    if (!window)
        throw db::Error(QStringLiteral("A janela %1 não pôde ser criada.").arg(className));
    QPointer<QWidget> guard(window);
    // A second launch of the same class replaces the reference, while the list keeps both windows
    // for freeOpenWindows().
    r.references.insert(className, guard);
    // Drops the entries of windows already destroyed, which would otherwise pile up over many
    // launches.
    r.windows.removeAll(QPointer<QWidget>());
    r.windows.append(guard);
    try {
        ShowReportWindow(window, modal);
    } catch (...) {
        // The window was never shown (the server clock could not be read): nobody else will free it.
        if (guard && !guard->isVisible())
            delete guard.data();
        throw;
    }
}

QWidget *ReportWindowRegistry::reference(const QString &className)
{
    return registry().references.value(className).data();
}

void ReportWindowRegistry::freeOpenWindows()
{
    // The list is emptied before the first deletion, so destructors that reach the registry can't
    // disturb the loop; deleting a null pointer does nothing.
    const QList<QPointer<QWidget>> windows = std::exchange(registry().windows, {});
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
}

ReportWindowRegistrar::ReportWindowRegistrar(const QString &className, ReportWindowRegistry::Factory factory)
{
    ReportWindowRegistry::add(className, std::move(factory));
}

} // namespace library
