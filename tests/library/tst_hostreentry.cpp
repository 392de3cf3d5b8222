#include "orven_reports.h"

#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/modalwindow.h"
#include "library/reportwindowregistry.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/fixturebuilder.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using library::Library;
using library::ModalWindow;
using library::ReportWindowRegistry;
using plantdb::FixtureBuilder;

namespace {

const QDate Dia(2026, 3, 2);

// Two companies the user may work for; company 12 has a slaughter day with two carcasses in chamber 3.
struct Plant
{
    explicit Plant(const QString &path) : fb(path)
    {
        auto co = fb.company(12).logo(FixtureBuilder::bitmap(Qt::darkGreen));
        fb.company(13).logo(FixtureBuilder::bitmap(Qt::red));
        auto line = fb.line(co, QStringLiteral("Abate Bovino"));
        auto c3 = fb.chamber(co, 3, QStringLiteral("Câmara 3"));
        auto ue = fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"));
        auto normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
        auto lot = fb.lot(fb.order(line), 1, Dia).destination(ue);
        for (int sequence = 1; sequence <= 2; ++sequence)
            fb.carcass(lot, sequence)
                .typification(normal)
                .chamber(c3)
                .conforms(QStringLiteral("CAM"), QStringLiteral("A"), {ue});
    }
    FixtureBuilder fb;
};

QString lastError()
{
    return QString::fromUtf8(OrvenLastError());
}

double sessionCompany()
{
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(QStringLiteral("SELECT ORVEN.PKG_ORVEN.GET_EMPRESA FROM DUAL"));
    return query.openDataSet().field(0).asVariant().toDouble();
}

// The plant's host calls in while the library takes events: a timer of the host's fires, and its
// handler calls an export. Here the host's timer is a zero timer armed just before the library starts
// taking events, so it fires at the first chance the library gives it.
void hostTimer(std::function<void()> call)
{
    QTimer::singleShot(0, qApp, std::move(call));
}

} // namespace

class tst_HostReentry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportDuringTheQueryPhase_data();
    void exportDuringTheQueryPhase();
    void libExitWhileAModalWindowWaits_data();
    void libExitWhileAModalWindowWaits();
    void libExitDuringANonModalWindowsRun();

private:
    QByteArray settings() const
    {
        return QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
            .arg(m_plant->fb.serverName(), FixtureBuilder::User)
            .toUtf8();
    }
    static TF_RMapeamentoCamaraResfriamentoV8 *window()
    {
        return qobject_cast<TF_RMapeamentoCamaraResfriamentoV8 *>(
            ReportWindowRegistry::reference(ReportWindowRegistry::RMapeamentoCamaraResfriamentoV8));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Plant> m_plant;
};

void tst_HostReentry::initTestCase()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
}

void tst_HostReentry::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_plant = std::make_unique<Plant>(m_dir->filePath(QStringLiteral("plant.db")));
    const QByteArray text = settings();
    DBSyncXE(nullptr, nullptr, text.constData());
    QCOMPARE(lastError(), QString());
}

void tst_HostReentry::cleanup()
{
    ModalWindow::setShownHook({});
    LibExit();
    m_plant.reset();
    m_dir.reset();
}

void tst_HostReentry::exportDuringTheQueryPhase_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("refusal"); // empty: the call is taken
    QTest::addColumn<bool>("previewShown");
    QTest::addColumn<double>("companyAfter");
    const QString busy = QStringLiteral("não pode ser atendida agora");
    QTest::newRow("LibExit stops the run, then releases the library") << "LibExit"
                                                                      << "" << false << -1.0;
    QTest::newRow("SetEmpresa waits for the run's end") << "SetEmpresa"
                                                        << "" << true << 13.0;
    QTest::newRow("SetEmpresa with a bad code fails at once") << "SetEmpresa bad"
                                                              << "não é válido" << true << 12.0;
    QTest::newRow("modal launcher refused")
        << "Ex_F_RMapeamentoCamaraResfriamentoV8 modal" << busy << true << 12.0;
    QTest::newRow("non-modal launcher refused") << "Ex_F_RMapaRegistroPHV11" << busy << true << 12.0;
    QTest::newRow("DBSyncXE refused") << "DBSyncXE" << busy << true << 12.0;
}

// The host's timer calls an export while the report window, opened by a modal launcher, queries the
// database: nothing runs underneath the run; the run keeps the company it started with.
void tst_HostReentry::exportDuringTheQueryPhase()
{
    QFETCH(QString, call);
    QFETCH(QString, refusal);
    QFETCH(bool, previewShown);
    QFETCH(double, companyAfter);

    const QByteArray text = settings();
    QString nestedError = QStringLiteral("<not called>");
    bool shown = false;
    double companyInPreview = -1;
    QPointer<QWidget> report;
    ModalWindow::setShownHook([&](QWidget *w) {
        if (w->inherits("TCF_Preview7")) {
            shown = true;
            companyInPreview = sessionCompany();
            w->hide();
        }
    });
    hostTimer([&] {
        TF_RMapeamentoCamaraResfriamentoV8 *w = window();
        QVERIFY(w);
        report = w;
        w->panel->setSlaughterDate(Dia);
        hostTimer([&] {
            QVERIFY2(window() && window()->isQuerying(), "the host's timer fired outside the query phase");
            if (call == QLatin1String("LibExit"))
                LibExit();
            else if (call == QLatin1String("SetEmpresa"))
                SetEmpresa(13);
            else if (call == QLatin1String("SetEmpresa bad"))
                SetEmpresa(123456);
            else if (call == QLatin1String("DBSyncXE"))
                DBSyncXE(nullptr, nullptr, text.constData());
            else if (call.endsWith(QLatin1String(" modal")))
                Ex_F_RMapeamentoCamaraResfriamentoV8(nullptr, 1);
            else
                Ex_F_RMapaRegistroPHV11(nullptr, 0);
            nestedError = lastError();
        });
        w->B_Visualiza->click();
        if (report)
            report->close();
    });
    library::Messages::Recorder recorder;
    Ex_F_RMapeamentoCamaraResfriamentoV8(nullptr, 1);
    QCOMPARE(lastError(), QString());

    if (refusal.isEmpty())
        QCOMPARE(nestedError, QString());
    else
        QVERIFY2(nestedError.contains(refusal), qPrintable(nestedError));
    QCOMPARE(shown, previewShown);
    QVERIFY(recorder.messages().isEmpty());
    QVERIFY(!report);
    QVERIFY(!ReportWindowRegistry::reference(ReportWindowRegistry::RMapaRegistroPHV11));
    if (previewShown)
        QCOMPARE(companyInPreview, 12.0);
    if (companyAfter < 0) {
        QVERIFY(!Library::isStarted());
        // the host may go on: the next DBSyncXE starts the library afresh
        DBSyncXE(nullptr, nullptr, text.constData());
        QCOMPARE(lastError(), QString());
    } else {
        QVERIFY(Library::isStarted());
        QCOMPARE(sessionCompany(), companyAfter);
    }
}

void tst_HostReentry::libExitWhileAModalWindowWaits_data()
{
    QTest::addColumn<bool>("inPreview");
    QTest::newRow("report window idle") << false;
    QTest::newRow("preview on screen") << true;
}

// The host's timer calls LibExit while a modal report window, or the preview of its run, waits for the
// user: the windows close, the launcher returns, and the library is released.
void tst_HostReentry::libExitWhileAModalWindowWaits()
{
    QFETCH(bool, inPreview);
    QPointer<QWidget> report;
    QPointer<QWidget> preview;
    bool previewReached = false;
    QString nestedError = QStringLiteral("<not called>");
    ModalWindow::setShownHook([&](QWidget *w) {
        if (w->inherits("TCF_Preview7")) {
            preview = w;
            previewReached = true;
            LibExit();
            nestedError = lastError();
            return;
        }
        report = w;
        if (!inPreview) {
            LibExit();
            nestedError = lastError();
            return;
        }
        window()->panel->setSlaughterDate(Dia);
        window()->B_Visualiza->click();
    });
    Ex_F_RMapeamentoCamaraResfriamentoV8(nullptr, 1);
    QCOMPARE(lastError(), QString());
    QCOMPARE(nestedError, QString());
    QVERIFY(!report);
    QVERIFY(!preview);
    QCOMPARE(previewReached, inPreview);
    QVERIFY(!Library::isStarted());
    LibExit();
    QCOMPARE(lastError(), QString());
}

// A non-modal window's run: the host's timer calls LibExit in the query phase; the run stops, and the
// library is released from the host's next message, with the window's code off the stack.
void tst_HostReentry::libExitDuringANonModalWindowsRun()
{
    Ex_F_RMapeamentoCamaraResfriamentoV8(nullptr, 0);
    QCOMPARE(lastError(), QString());
    QPointer<TF_RMapeamentoCamaraResfriamentoV8> w = window();
    QVERIFY(w);
    bool previewShown = false;
    ModalWindow::setShownHook([&](QWidget *shown) {
        previewShown = true;
        shown->hide();
    });
    w->panel->setSlaughterDate(Dia);
    hostTimer([] { LibExit(); });
    w->B_Visualiza->click();
    QVERIFY(!previewShown);
    QTRY_VERIFY(!Library::isStarted());
    QTRY_VERIFY(!w);
}

QTEST_MAIN(tst_HostReentry)
#include "tst_hostreentry.moc"
