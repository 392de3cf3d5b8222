/*
 * Runs a generation to its end under a modal progress box, handling window events between pages so
 * that the count is repainted and a click on the cancel button is noticed.
 */
#include "layoutprogress.h"

#include "formslogging.h"
#include "report/generation.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QScopeGuard>

QString LayoutProgress::progressText(int pagesDone)
{
    return pagesDone == 1 ? QStringLiteral("Gerando o relatório: 1 página")
                          : QStringLiteral("Gerando o relatório: %1 páginas").arg(pagesDone);
}

std::optional<report::Document> LayoutProgress::run(report::Generation &generation, QWidget *parent)
{
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ProgressoGeracao"));
    dialog.setWindowTitle(parent ? parent->window()->windowTitle() : QString());
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setRange(0, 0); // the number of pages is known only at the end
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setLabelText(progressText(0));
    dialog.show();
    // Paints the box before the first step, which may take a while to return.
    QCoreApplication::processEvents();
    const auto takeEvents = [&] {
        dialog.setLabelText(progressText(generation.pagesDone()));
        // the box is modal: only its own "Cancelar" and painting get through
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return dialog.wasCanceled();
    };
    generation.setStopCheck(takeEvents);
    // The check refers to the local box while the generation belongs to the caller, so it is
    // removed on every way out, exceptions included.
    const auto forget = qScopeGuard([&generation] { generation.setStopCheck({}); });
    while (!generation.step()) {
        // A stop noticed inside step() is tested first; otherwise the user's click is looked for
        // once more between steps.
        if (generation.isStopped() || takeEvents()) {
            qCDebug(lcForms) << "layout stopped after" << generation.pagesDone() << "pages";
            return std::nullopt;
        }
    }
    return generation.takeDocument();
}
