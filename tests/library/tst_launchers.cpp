/*
 * Tests how Library::launch opens report windows, using two bare windows registered under test
 * names. A modal launch first compares this PC's clock with the server's: up to 0.125 day apart
 * the window is shown, beyond that a warning appears in its place; a non-modal launch skips the
 * comparison. The shown hook notes each modal window and closes it at once, so the launcher can
 * return without a user. A counter of living windows shows whether they were freed, and cleanup
 * stops the library and resets both clocks before it expects that counter to be zero.
 */
#include "db/error.h"
#include "library/library.h"
#include "library/localclock.h"
#include "library/messages.h"
#include "library/modalwindow.h"
#include "library/reportwindowregistry.h"
#include "library/rolepasswordsetting.h"
#include "plantdb/embeddedbackend.h"
#include "plantdb/fixturebuilder.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using library::Library;
using library::LocalClock;
using library::Messages;
using library::ModalWindow;
using library::ReportWindowRegistry;
using plantdb::FixtureBuilder;

namespace {

const QString PlainWindow = QStringLiteral("TF_TestPlainWindow");
const QString DialogWindow = QStringLiteral("TF_TestDialogWindow");
const QString ClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

int windowsAlive = 0;

// Counts a window from its creation until its destroyed signal, so a leaked window keeps
// windowsAlive above zero. Returning QWidget * gives the factories for QWidget and QDialog the
// same result type.
template <typename Window> QWidget *track(Window *window)
{
    ++windowsAlive;
    QObject::connect(window, &QObject::destroyed, [] { --windowsAlive; });
    return window;
}

// The server clock has whole seconds: the local clock the check reads is this second plus an offset,
// and each launch starts early in a second so that the server's SYSDATE falls in the same one.
void localClockBehindServerBy(qint64 milliseconds)
{
    // Reads the PC's clock again at each call and drops the milliseconds, to match SYSDATE. A
    // positive offset puts the PC behind: with the server at 12:00:00 and an offset of three hours
    // and 1 ms, the PC reads 08:59:59.999.
    LocalClock::setOverride([milliseconds] {
        QDateTime now = QDateTime::currentDateTime();
        now = now.addMSecs(-now.time().msec());
        return now.addMSecs(-milliseconds);
    });
    // Waits until at least about 600 ms of the second are left. If the second changed between the
    // two clock readings, the rows that lie 1 ms from the limit could turn out the other way.
    while (QTime::currentTime().msec() > 400)
        QThread::msleep(20);
}

// The limit itself: 3 of 24 hours are 0.125 day, or 10,800,000 ms.
constexpr qint64 ThreeHoursMs = 3 * 3600 * 1000;

} // namespace

class tst_Launchers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modalClockCheck_data();
    void modalClockCheck();
    void serverInAnotherTimeZone_data();
    void serverInAnotherTimeZone();
    void nonModalSkipsTheClockCheck();
    void launcherWithoutItsWindowFails();
    void unreadableServerClockFreesTheWindow();

private:
    QString settings(const QString &serverName) const
    {
        return QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
            .arg(serverName, FixtureBuilder::User);
    }

    QTemporaryDir m_dir;
    QString m_serverName;
    // Used for counting only. The windows are freed when their launcher returns, so these pointers
    // must not be followed afterwards.
    QList<QWidget *> m_shownModal;
};

void tst_Launchers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    FixtureBuilder fb(m_dir.filePath(QStringLiteral("plant.db")));
    fb.company(12);
    m_serverName = fb.serverName();
    // Registered once for the whole run, so the entries have to outlast the Library::exit in
    // cleanup.
    ReportWindowRegistry::add(PlainWindow, [] { return track(new QWidget); });
    ReportWindowRegistry::add(DialogWindow, [] { return track(new QDialog); });
    ModalWindow::setShownHook([this](QWidget *window) {
        m_shownModal.append(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->isModal());
        // Ends the modal wait. Without it Library::launch would not return, as nobody is there to
        // close the window.
        window->close();
    });
}

void tst_Launchers::init()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    m_shownModal.clear();
    Library::syncConnection(settings(m_serverName));
}

void tst_Launchers::cleanup()
{
    Library::exit();
    // The variable belongs to the process, not to the library, so it would shift the server clock
    // for the tests that follow.
    qunsetenv(plantdb::EmbeddedBackend::ServerClockVariable.toLatin1().constData());
    LocalClock::reset();
    // Checked after Library::exit because non-modal windows may stay open until then, and last,
    // because a failed check leaves the function and would skip the resets above.
    QCOMPARE(windowsAlive, 0);
}

void tst_Launchers::modalClockCheck_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<qint64>("serverAheadMs");
    QTest::addColumn<bool>("opens");
    // The limit is inclusive: exactly three hours apart still opens, in either direction, and one
    // millisecond more warns.
    QTest::newRow("server exactly 0.125 day ahead opens") << PlainWindow << ThreeHoursMs << true;
    QTest::newRow("server exactly 0.125 day behind opens") << PlainWindow << -ThreeHoursMs << true;
    QTest::newRow("server a hair more ahead warns") << PlainWindow << ThreeHoursMs + 1 << false;
    QTest::newRow("server a hair more behind warns") << PlainWindow << -ThreeHoursMs - 1 << false;
    QTest::newRow("dialog window, clocks agree, opens") << DialogWindow << qint64(0) << true;
    QTest::newRow("dialog window, clocks a day apart, warns")
        << DialogWindow << qint64(24) * 3600 * 1000 << false;
}

void tst_Launchers::modalClockCheck()
{
    QFETCH(QString, window);
    QFETCH(qint64, serverAheadMs);
    QFETCH(bool, opens);
    Messages::Recorder messages;
    localClockBehindServerBy(serverAheadMs);

    Library::launch(window, true);

    QCOMPARE(m_shownModal.size(), opens ? 1 : 0);
    if (opens) {
        QVERIFY(messages.messages().isEmpty());
    } else {
        QCOMPARE(messages.texts(), QStringList{ClockWarning});
        QCOMPARE(messages.messages().first().kind, Messages::Kind::Warning);
    }
    // Shown or not, the modal window is freed when the launcher returns.
    QCOMPARE(windowsAlive, 0);
    // The registry must drop its reference along with the window, or a later caller would get a
    // dangling pointer.
    QVERIFY(!ReportWindowRegistry::reference(window));
}

void tst_Launchers::serverInAnotherTimeZone_data()
{
    QTest::addColumn<QString>("serverClock");
    QTest::addColumn<bool>("opens");
    // 181 minutes against a limit of 180. Nothing lines up the seconds in this test, so the rows
    // keep a minute or more away from the limit, where a tick between two readings changes
    // nothing.
    QTest::newRow("three hours and a minute ahead warns") << "+03:01" << false;
    QTest::newRow("three hours and a minute behind warns") << "-03:01" << false;
    QTest::newRow("two minutes ahead opens") << "+00:02" << true;
    QTest::newRow("two minutes behind opens") << "-00:02" << true;
}

// The embedded server's own clock, set apart from this PC's as a plant server in another time zone
// would be: the modal report checks this PC's clock against it.
void tst_Launchers::serverInAnotherTimeZone()
{
    QFETCH(QString, serverClock);
    QFETCH(bool, opens);
    // Ends the session that init opened, so that the connection under test is made with the clock
    // variable already set.
    Library::exit();
    qputenv(plantdb::EmbeddedBackend::ServerClockVariable.toLatin1().constData(), serverClock.toUtf8());
    Library::syncConnection(settings(m_serverName));
    Messages::Recorder messages;

    Library::launch(PlainWindow, true);

    QCOMPARE(m_shownModal.size(), opens ? 1 : 0);
    QCOMPARE(messages.texts(), opens ? QStringList() : QStringList{ClockWarning});
    QCOMPARE(windowsAlive, 0);
}

void tst_Launchers::nonModalSkipsTheClockCheck()
{
    Messages::Recorder messages;
    // Three days apart, far beyond the limit: a modal launch would warn here.
    localClockBehindServerBy(qint64(3) * 24 * 3600 * 1000);

    Library::launch(PlainWindow, false);
    // Read before the second launch, because the registry then refers to the new window. The first
    // one stays open and visible all the same.
    QWidget *first = ReportWindowRegistry::reference(PlainWindow);
    Library::launch(PlainWindow, false);
    QWidget *second = ReportWindowRegistry::reference(PlainWindow);

    QVERIFY(messages.messages().isEmpty());
    QVERIFY(m_shownModal.isEmpty());
    QCOMPARE(windowsAlive, 2);
    QVERIFY(first && second && first != second);
    QVERIFY(first->isVisible() && second->isVisible());
    QVERIFY(!second->isModal());
    // LibExit (cleanup) frees the windows still open.
}

void tst_Launchers::launcherWithoutItsWindowFails()
{
    try {
        // A report name the registry defines but for which no window was added here; the error has
        // to name it.
        Library::launch(ReportWindowRegistry::RMapaRegistroPHV11, true);
        QFAIL("the launcher should have failed");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(ReportWindowRegistry::RMapaRegistroPHV11), qPrintable(e.message()));
    }
}

void tst_Launchers::unreadableServerClockFreesTheWindow()
{
    Library::exit();
    const QString missing = QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("missing.db"));
    // The file is not created by any test, so the connect throws. The launch after it must throw
    // as well and leave no window behind, even though a factory for this one is registered.
    QVERIFY_THROWS_EXCEPTION(db::Error, Library::syncConnection(settings(missing)));
    QVERIFY_THROWS_EXCEPTION(db::Error, Library::launch(PlainWindow, false));
    QCOMPARE(windowsAlive, 0);
    QVERIFY(m_shownModal.isEmpty());
}

QTEST_MAIN(tst_Launchers)
#include "tst_launchers.moc"
