#include "ShowReportWindow.h"

#include "databasehelpers.h"
#include "localclock.h"
#include "messages.h"
#include "modalwindow.h"

#include <QPointer>
#include <QWidget>

namespace {

// Three hours: a report of the wrong day is worse than no report.
constexpr double MaxClockDifferenceDays = 0.125;
constexpr double MillisecondsPerDay = 86400000.0;

} // namespace

void ShowReportWindow(QWidget *window, bool modal)
{
    const QDateTime server = GetDataHoraServidor();
    const QDateTime local = library::LocalClock::now();
    if (!modal) {
        window->show();
        return;
    }
    QPointer<QWidget> guard(window);
    // Counted from whole milliseconds, so three hours apart is exactly 0.125 day.
    const double serverMinusLocalDays = double(local.msecsTo(server)) / MillisecondsPerDay;
    if (serverMinusLocalDays > MaxClockDifferenceDays || serverMinusLocalDays < -MaxClockDifferenceDays)
        library::Messages::warning(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    else
        library::ModalWindow::exec(window);
    delete guard.data();
}
