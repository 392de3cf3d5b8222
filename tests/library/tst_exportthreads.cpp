#include "orven_reports.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTest>
#include <thread>

namespace {

using SetEmpresaFn = void(ORVEN_CALL *)(double);
using LibExitFn = void(ORVEN_CALL *)();
using LastErrorFn = const char *(ORVEN_CALL *)();

} // namespace

// A host whose first call into the library comes from a worker thread that then ends. The library
// belongs to that thread for good: no later thread may pass for it, also when the system gives the
// new thread the id of the one that ended. A process of its own, since the library it leaves behind
// serves nobody.
class tst_ExportThreads : public QObject
{
    Q_OBJECT
private slots:
    void threadThatStartedTheLibraryHasEnded();
};

void tst_ExportThreads::threadThatStartedTheLibraryHasEnded()
{
    QLibrary library(QStringLiteral(ORVEN_REPORTS_LIBRARY));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto setEmpresa = reinterpret_cast<SetEmpresaFn>(library.resolve("SetEmpresa"));
    const auto libExit = reinterpret_cast<LibExitFn>(library.resolve("LibExit"));
    const auto lastError = reinterpret_cast<LastErrorFn>(library.resolve("OrvenLastError"));
    QVERIFY(setEmpresa && libExit && lastError);

    QString first;
    std::thread starter([&] {
        setEmpresa(12); // starts the library on this thread, then fails: no DBSyncXE yet
        first = QString::fromUtf8(lastError());
    });
    starter.join();
    QVERIFY2(first.contains(QStringLiteral("DBSyncXE")), qPrintable(first));
    QVERIFY(QCoreApplication::instance());

    // Threads made after the starter ended, the host's main thread last: all refused, nothing freed.
    for (int round = 0; round < 3; ++round) {
        QString seen;
        std::thread late([&] {
            libExit();
            seen = QString::fromUtf8(lastError());
        });
        late.join();
        QVERIFY2(seen.startsWith(QStringLiteral("LibExit")) && seen.contains(QStringLiteral("outra thread")),
                 qPrintable(seen));
    }
    libExit();
    const QString here = QString::fromUtf8(lastError());
    QVERIFY2(here.contains(QStringLiteral("outra thread")), qPrintable(here));
    QVERIFY(QCoreApplication::instance());
}

QTEST_APPLESS_MAIN(tst_ExportThreads)
#include "tst_exportthreads.moc"
