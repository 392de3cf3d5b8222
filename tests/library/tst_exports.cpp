/*
 * Checks the report library from outside, through exported C functions resolved by name. After a
 * call the tests read OrvenLastError on the same thread, where an empty text means success. A
 * normal round sets the role password in the environment, calls DBSyncXE with the settings, then
 * SetEmpresa and the launchers, and ends with LibExit. Whether an application object exists serves
 * as the sign that the library is started or released. Each test that starts the library releases
 * it again, so the next one begins from the same state.
 */
#include "orven_reports.h"

#include "plantdb/fixturebuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <future>
#include <thread>

using plantdb::FixtureBuilder;

namespace {

using SyncFn = void(ORVEN_CALL *)(void *, void *, const char *);
using SetEmpresaFn = void(ORVEN_CALL *)(double);
using LauncherFn = void(ORVEN_CALL *)(void *, unsigned char);
using LibExitFn = void(ORVEN_CALL *)();
using LastErrorFn = const char *(ORVEN_CALL *)();

// The order matters: tests pick the V8 launcher by index 1, and the window class names in
// hostCallingOrder() are matched to these by position.
const char *const LauncherNames[] = {"Ex_F_RMapeamentoCamaraResfriamentoV6",
                                     "Ex_F_RMapeamentoCamaraResfriamentoV8", "Ex_F_RMapaRegistroPHV6",
                                     "Ex_F_RMapaRegistroPHV11"};

} // namespace

// The plant's host: loads the library at run time and calls its exports in the host's order. No
// application object exists on this side; the library brings its own.
class tst_Exports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void onlyTheExportsAreVisible();
    void callsBeforeDBSyncXEFailClearly();
    void hostCallingOrder();
    void wrongRolePasswordReachesTheHost();
    void callsFromAnotherThreadAreRefused();
    void libExitFromTheHostsTimerInAModalLauncher();
    void badSettingsSayWhatToDo_data();
    void badSettingsSayWhatToDo();

private:
    // Errors come back as UTF-8, although the settings go in as Latin-1. The QString is a copy, so
    // a later export call cannot change it.
    QString lastError() const { return QString::fromUtf8(m_lastError()); }
    QByteArray settingsText() const;

    QTemporaryDir m_dir;
    QString m_databasePath;
    QLibrary m_library;
    SyncFn m_sync = nullptr;
    SetEmpresaFn m_setEmpresa = nullptr;
    LibExitFn m_libExit = nullptr;
    LastErrorFn m_lastError = nullptr;
    QList<LauncherFn> m_launchers;
};

void tst_Exports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A folder name outside ASCII travels through the host's ANSI settings text.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("câmaras")));
    m_databasePath = m_dir.filePath(QStringLiteral("câmaras/plant.db"));
    {
        FixtureBuilder fb(m_databasePath);
        fb.company(12);
    }
    m_library.setFileName(QStringLiteral(ORVEN_REPORTS_LIBRARY));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_sync = reinterpret_cast<SyncFn>(m_library.resolve("DBSyncXE"));
    m_setEmpresa = reinterpret_cast<SetEmpresaFn>(m_library.resolve("SetEmpresa"));
    m_libExit = reinterpret_cast<LibExitFn>(m_library.resolve("LibExit"));
    m_lastError = reinterpret_cast<LastErrorFn>(m_library.resolve("OrvenLastError"));
    for (const char *name : LauncherNames) {
        m_launchers.append(reinterpret_cast<LauncherFn>(m_library.resolve(name)));
        QVERIFY2(m_launchers.last(), name);
    }
    QVERIFY(m_sync && m_setEmpresa && m_libExit && m_lastError);
    // Loading and resolving alone must not create the application object; that is left to the
    // first export called.
    QVERIFY(!QCoreApplication::instance());
}

void tst_Exports::onlyTheExportsAreVisible()
{
    // These are mangled names of C++ member functions inside the library. Resolving one would mean
    // that internal symbols are exported along with the C functions.
    QVERIFY(!m_library.resolve("_ZN7library7Library5startEv"));
    QVERIFY(!m_library.resolve("_ZN2db10Connection4openEv"));
}

QByteArray tst_Exports::settingsText() const
{
    // The keys are in mixed case on purpose of coverage: they must be recognised whatever their
    // case. Both values go into a single arg() call, so a percent sign in the path is not taken
    // for a placeholder.
    return QStringLiteral("server name=sqlite:%1\r\nUSER NAME=%2\r\nPASSWORD=\r\nDefault Company=12")
        .arg(m_databasePath, FixtureBuilder::User)
        .toLatin1();
}

void tst_Exports::callsBeforeDBSyncXEFailClearly()
{
    m_setEmpresa(12);
    QVERIFY2(lastError().contains(QStringLiteral("DBSyncXE")), qPrintable(lastError()));
    // The second argument is the modal flag. Even a modal launcher must return here, with an error
    // that names the call the host has to make first.
    m_launchers.at(1)(nullptr, 1);
    QVERIFY2(lastError().contains(QStringLiteral("DBSyncXE")), qPrintable(lastError()));
    // The first export created the library's own application object; LibExit destroys it.
    QVERIFY(QCoreApplication::instance());
    m_libExit();
    // LibExit must work without a session having been opened, and it clears the error left by the
    // failed launcher.
    QCOMPARE(lastError(), QString());
    QVERIFY(!QCoreApplication::instance());
}

void tst_Exports::hostCallingOrder()
{
    // Set again in each test that connects, because the wrong password test overwrites it for the
    // whole process.
    qputenv("ORVEN_ROLE_PASSWORD", FixtureBuilder::RolePassword.toUtf8());
    const QByteArray settings = settingsText();
    m_sync(nullptr, nullptr, settings.constData());
    QCOMPARE(lastError(), QString());
    m_setEmpresa(12);
    QCOMPARE(lastError(), QString());
    // The company number travels as a double, so a fraction must pass as well.
    m_setEmpresa(7.5);
    QCOMPARE(lastError(), QString());

    // Non-modal launchers return at once: the window opens when it is built into the library, and
    // the launcher fails cleanly, naming the window, while it is not.
    const QStringList classes = {QStringLiteral("TF_RMapeamentoCamaraResfriamentoV6"),
                                 QStringLiteral("TF_RMapeamentoCamaraResfriamentoV8"),
                                 QStringLiteral("TF_RMapaRegistroPHV6"),
                                 QStringLiteral("TF_RMapaRegistroPHV11")};
    for (qsizetype i = 0; i < m_launchers.size(); ++i) {
        m_launchers.at(i)(nullptr, 0);
        QVERIFY2(lastError().isEmpty() || lastError().contains(classes.at(i)), qPrintable(lastError()));
    }

    m_libExit();
    QCOMPARE(lastError(), QString());
    QVERIFY(!QCoreApplication::instance());
    // A second LibExit with nothing left to release must succeed and must not bring the
    // application object back.
    m_libExit();
    QCOMPARE(lastError(), QString());
}

void tst_Exports::wrongRolePasswordReachesTheHost()
{
    const QByteArray wrong("WRONGROLEPASSWORD000000000001");
    qputenv("ORVEN_ROLE_PASSWORD", wrong);
    const QByteArray settings = settingsText();
    m_sync(nullptr, nullptr, settings.constData());
    // ORA-01979 is Oracle's error for a missing or invalid role password. The next check makes
    // sure that the message does not repeat the password itself.
    QVERIFY2(lastError().contains(QStringLiteral("ORA-01979")), qPrintable(lastError()));
    QVERIFY(!lastError().contains(QString::fromLatin1(wrong)));
    m_libExit();
    QCOMPARE(lastError(), QString());
}

// A host (or a plug-in of it) calling from a worker thread: each export fails at once with a message
// that thread reads, and the library goes on serving the thread that started it.
void tst_Exports::callsFromAnotherThreadAreRefused()
{
    qputenv("ORVEN_ROLE_PASSWORD", FixtureBuilder::RolePassword.toUtf8());
    const QByteArray settings = settingsText();
    m_sync(nullptr, nullptr, settings.constData());
    QCOMPARE(lastError(), QString());

    // The future gives the wait a time limit, which std::thread::join() does not have, so an
    // export that blocks ends in a failed test instead of a hung one.
    std::promise<QStringList> messages;
    std::future<QStringList> done = messages.get_future();
    std::thread worker([&] {
        QStringList seen;
        m_libExit();
        // Read on the worker itself, since the error text belongs to the calling thread; the main
        // thread's own text is checked to be still empty later.
        seen.append(lastError());
        m_setEmpresa(7);
        seen.append(lastError());
        m_launchers.at(1)(nullptr, 0);
        seen.append(lastError());
        m_sync(nullptr, nullptr, settings.constData());
        seen.append(lastError());
        messages.set_value(seen);
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Destroying a joinable std::thread ends the process, so it is detached before QFAIL
        // returns.
        worker.detach();
        QFAIL("an export called from another thread did not return");
    }
    worker.join();
    const QStringList seen = done.get();
    // Same order as the calls in the worker, because each message must start with the name of the
    // export that refused.
    const QStringList names{"LibExit", "SetEmpresa", "Ex_F_RMapeamentoCamaraResfriamentoV8", "DBSyncXE"};
    for (qsizetype i = 0; i < seen.size(); ++i) {
        QVERIFY2(seen.at(i).startsWith(names.at(i)) && seen.at(i).contains(QStringLiteral("outra thread")),
                 qPrintable(seen.at(i)));
    }

    // Nothing was touched: this thread's message, the application object and the session are as they were.
    QCOMPARE(lastError(), QString());
    QVERIFY(QCoreApplication::instance());
    m_setEmpresa(12);
    QCOMPARE(lastError(), QString());
    m_libExit();
    QCOMPARE(lastError(), QString());
    QVERIFY(!QCoreApplication::instance());
}

// The host's timer, dispatched by the modal launcher's loop, calls LibExit: the window closes, the
// launcher returns, and only then is the library released, its own application object included.
void tst_Exports::libExitFromTheHostsTimerInAModalLauncher()
{
    qputenv("ORVEN_ROLE_PASSWORD", FixtureBuilder::RolePassword.toUtf8());
    const QByteArray settings = settingsText();
    m_sync(nullptr, nullptr, settings.constData());
    QCOMPARE(lastError(), QString());
    QVERIFY(QCoreApplication::instance());
    // The marker text stays if the timer never fires, so a launcher that returned early cannot
    // pass for a successful nested LibExit.
    QString nested = QStringLiteral("<not called>");
    bool applicationThen = false;
    // Armed before the launcher, which blocks until its window closes; the timer can fire only
    // from that modal loop. The captured locals are still alive then, since this function is
    // waiting in the launcher.
    QTimer::singleShot(300, [&] {
        m_libExit();
        nested = lastError();
        applicationThen = QCoreApplication::instance() != nullptr;
    });
    m_launchers.at(1)(nullptr, 1);
    QCOMPARE(lastError(), QString());
    QCOMPARE(nested, QString());
    // The application object must outlive the nested LibExit, because the launcher's loop is still
    // running on it; it is gone only once the launcher has returned.
    QVERIFY(applicationThen);
    QVERIFY(!QCoreApplication::instance());
    m_libExit();
    QCOMPARE(lastError(), QString());
}

void tst_Exports::badSettingsSayWhatToDo_data()
{
    QTest::addColumn<QByteArray>("settings"); // null: DBSyncXE gets a null pointer
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("O nome do servidor do banco de dados não foi informado");
    // A null QByteArray is passed on as a null pointer and an empty one as a pointer to an empty
    // text; both must give the same message.
    QTest::newRow("null settings text") << QByteArray() << missing;
    QTest::newRow("empty settings text") << QByteArray("") << missing;
    QTest::newRow("empty server name") << QByteArray("SERVER NAME=\r\nUSER NAME=ORVEN_APP") << missing;
    // The name is 1 << 20 = 1048576 characters long, yet the whole message must stay under 1000,
    // so the name has to be shortened in it.
    QTest::newRow("huge embedded file name is cut")
        << QByteArray("SERVER NAME=sqlite:/") + QByteArray(1 << 20, 'x') << QStringLiteral("caracteres)");
}

void tst_Exports::badSettingsSayWhatToDo()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, message);
    m_sync(nullptr, nullptr, settings.isNull() ? nullptr : settings.constData());
    const QString error = lastError();
    QVERIFY2(error.contains(message), qPrintable(error.left(500)));
    QVERIFY2(error.size() < 1000, qPrintable(QStringLiteral("%1 characters").arg(error.size())));
    // Even a failed DBSyncXE leaves something to release, so each row ends with LibExit.
    m_libExit();
}

// Runs the tests without an application object; one made here would defeat the checks that the
// library creates and destroys its own.
QTEST_APPLESS_MAIN(tst_Exports)
#include "tst_exports.moc"
