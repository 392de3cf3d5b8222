/*
 * Follows a report run through the report window: a button click, the guard against further
 * clicks, the queries, the layout, and then the preview, printer or file. ReportWindow records
 * each run and calls a function that the test supplies, so a test can query, fail or print from
 * inside a real click. Such a click returns when its run is over, so the user's actions during it
 * come from timers or from the hook for modal windows. Tests that query connect the library to a
 * fixture database and must disconnect before its folder is removed.
 */
#include "db/error.h"
#include "db/tempquery.h"
#include "forms/C_Print_Form7.h"
#include "forms/U_Preview7.h"
#include "forms/printprogress.h"
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/modalwindow.h"
#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"
#include "report/generation.h"
#include "report/reporterror.h"

#include "longreport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Makes blank A4 pages numbered from 1, for tests in which only the page count matters.
report::Document pages(int count)
{
    report::Document doc;
    doc.name = QStringLiteral("synthetic");
    doc.pageSizeMm = {210, 297};
    for (int i = 1; i <= count; ++i)
        doc.pages.append(report::Page{i, {}});
    return doc;
}

// Records the order of a filter box's exit handling and the report run.
class FocusOutLog : public QObject
{
public:
    // The log is borrowed and must outlive the filter. It is the window's own list, so exits and
    // runs end up in one sequence.
    explicit FocusOutLog(QStringList *log) : m_log(log) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_log->append(QStringLiteral("exit"));
        // The event is only observed; returning true would keep the edit box from noticing that it
        // lost the focus.
        return false;
    }

private:
    QStringList *m_log;
};

// A report window as the four report windows are built: one run handler behind both buttons.
class ReportWindow : public TCF_Print_Form7
{
public:
    ReportWindow()
    {
        edtLote = new QLineEdit(clientArea());
        edtLote->setObjectName(QStringLiteral("edtLote"));
        auto *layout = new QVBoxLayout(clientArea());
        layout->addWidget(edtLote);
        // Sends the print button into the same handler as the preview button; the sender is passed
        // along because it alone tells the two apart.
        EventoImprimeFilho = [this](QObject *Sender) { B_VisualizaClick(Sender); };
    }

    void B_VisualizaClick(QObject *Sender) override
    {
        TCF_Print_Form7::B_VisualizaClick(Sender);
        // Recorded before run is called, so the test's function can ask for senders.last() or
        // recognise the first run by a size of 1.
        senders.append(Sender);
        log.append(QStringLiteral("run"));
        // Without a function the click is merely logged. An exception from it passes through this
        // handler to the caller, which the failure and cancel tests depend on.
        if (run)
            run();
    }

    QLineEdit *edtLote;
    QList<QObject *> senders;
    QStringList log;
    std::function<void()> run;
};

} // namespace

class tst_PrintForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void toolbarButtons();
    void guardTakesFocusBeforeTheRun();
    void bothButtonsReachTheRunHandlerWithTheirSender();
    void secondClickDuringARunIsDropped();
    void failedRunShowsItsErrorAndTheNextClickWorks();
    void fileDeviceWritesTheReport_data();
    void fileDeviceWritesTheReport();
    void unknownFileTypeFails();
    void previewIsOwnedAndFreed_data();
    void previewIsOwnedAndFreed();
    void imprimeGoesThroughThePrintDialog();
    void sairClosesTheWindow();
    void cancelStopsTheQueriesAfterTheCurrentStatement_data();
    void cancelStopsTheQueriesAfterTheCurrentStatement();
    void printingShowsItsProgressAndStops();
    void closingDuringTheQueriesStopsTheRunThenCloses_data();
    void closingDuringTheQueriesStopsTheRunThenCloses();
    void runClickedAfterCancelarWaitsForTheStoppedRun();
    void imprimeLaysOutUnderAProgressThatStops();

private:
    // Connects the library to a one-company fixture for a run that queries; disconnects on the way out.
    std::unique_ptr<QTemporaryDir> connectToFixture();

    ReportWindow *m_window = nullptr;
};

// The caller has to keep the returned folder for as long as the library is connected, because the
// database file lies in it and is deleted along with it.
std::unique_ptr<QTemporaryDir> tst_PrintForm::connectToFixture()
{
    auto dir = std::make_unique<QTemporaryDir>();
    plantdb::FixtureBuilder fb(dir->filePath(QStringLiteral("plant.db")));
    fb.company(12);
    // The role password travels in the environment and not in the connection text, so it is set
    // before connecting.
    qputenv(library::RolePasswordSetting::EnvironmentVariable,
            plantdb::FixtureBuilder::RolePassword.toUtf8());
    // The settings are separated by CRLF, and the default company has to be the one just created,
    // 12.
    library::Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                         .arg(fb.serverName(), plantdb::FixtureBuilder::User));
    return dir;
}

void tst_PrintForm::init()
{
    m_window = new ReportWindow;
    m_window->show();
    // The focus and key tests need the window to be active, not just visible.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void tst_PrintForm::cleanup()
{
    // The hooks set by the tests capture local variables by reference, so one left in place would
    // reach into a finished test when the next modal window opens.
    library::ModalWindow::setShownHook({});
    delete m_window;
    m_window = nullptr;
}

void tst_PrintForm::toolbarButtons()
{
    const QList<std::tuple<QString, QString, QString>> expected{
        {QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
         QStringLiteral("Exibir o relatório em vídeo")},
        {QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório")},
        {QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela")}};
    // Buttons are looked up by object name, so the names are checked together with the captions,
    // whose "&" marks the shortcut letter.
    for (const auto &[name, caption, hint] : expected) {
        auto *button = m_window->findChild<QToolButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
    }
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Relatorio"));
}

void tst_PrintForm::guardTakesFocusBeforeTheRun()
{
    m_window->edtLote->setFocus();
    QTRY_VERIFY(m_window->edtLote->hasFocus());
    FocusOutLog exitLog(&m_window->log);
    // Installed once the box has the focus, so the first exit logged is the one caused by the
    // click.
    m_window->edtLote->installEventFilter(&exitLog);

    // A real mouse click is needed here, since the point is what happens to the focus when a user
    // clicks.
    QTest::mouseClick(m_window->B_Visualiza, Qt::LeftButton);

    // A box's exit handling can still check or change its value, so it has to be finished before
    // the run reads it.
    QCOMPARE(m_window->log, (QStringList{QStringLiteral("exit"), QStringLiteral("run")}));
    QVERIFY(!m_window->edtLote->hasFocus());
}

void tst_PrintForm::bothButtonsReachTheRunHandlerWithTheirSender()
{
    m_window->B_Visualiza->click();
    m_window->B_Imprime->click();
    QCOMPARE(m_window->senders, (QList<QObject *>{m_window->B_Visualiza, m_window->B_Imprime}));
    // Without an output file the sender decides the device.
    QCOMPARE(m_window->deviceFor(m_window->B_Visualiza), TCF_Print_Form7::Device::Screen);
    QCOMPARE(m_window->deviceFor(m_window->B_Imprime), TCF_Print_Form7::Device::Printer);
    // An output file takes precedence over the button: the same B_Imprime now means File and no
    // longer Printer.
    m_window->setOutputFile(QStringLiteral("out.pdf"));
    QCOMPARE(m_window->deviceFor(m_window->B_Imprime), TCF_Print_Form7::Device::File);
}

void tst_PrintForm::secondClickDuringARunIsDropped()
{
    library::Messages::Recorder messages;
    bool guardedDuringRun = false;
    // A run that lets waiting messages through, as a long report run does: the impatient user's
    // clicks arrive inside it.
    m_window->run = [&] {
        // Samples the guard from inside the run, where it must be set.
        guardedDuringRun = m_window->BotaoClicado();
        // Only the first run clicks again; should the guard fail, the second run would otherwise
        // click too, and so on without end.
        if (m_window->senders.size() == 1) {
            QTest::mouseClick(m_window->B_Visualiza, Qt::LeftButton);
            m_window->B_Imprime->click();
        }
    };

    m_window->B_Visualiza->click();

    QVERIFY(guardedDuringRun);
    // Both inner clicks are gone, neither run at once nor kept for later.
    QCOMPARE(m_window->senders.size(), 1);
    QVERIFY(messages.messages().isEmpty());
    // The guard has to be released when the run ends, or the window would ignore its buttons from
    // then on.
    QVERIFY(!m_window->BotaoClicado());
    m_window->B_Visualiza->click();
    QCOMPARE(m_window->senders.size(), 2);
}

void tst_PrintForm::failedRunShowsItsErrorAndTheNextClickWorks()
{
    library::Messages::Recorder messages;
    m_window->run = [&] {
        // Fails on the first run only, so the second click can show that the window has recovered.
        if (m_window->senders.size() == 1)
            throw db::Error(QStringLiteral("ORA-00942: table or view does not exist"));
    };

    m_window->B_Visualiza->click();

    // The exception does not leave the click: its text arrives as a single error message.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("ORA-00942: table or view does not exist")});
    QCOMPARE(messages.messages().first().kind, library::Messages::Kind::Error);
    // The guard must be released even when the run ends by an exception.
    QVERIFY(!m_window->BotaoClicado());
    m_window->B_Visualiza->click();
    QCOMPARE(m_window->senders.size(), 2);
    QCOMPARE(messages.messages().size(), 1);
}

void tst_PrintForm::fileDeviceWritesTheReport_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    // The last column holds the first bytes that identify the file type.
    QTest::newRow("pdf") << "r.pdf"
                         << "r.pdf" << QByteArray("%PDF");
    // PNG pages go to a folder named after the file, one image a page
    QTest::newRow("png, one page") << "r.png"
                                   << "r/r-1.png" << QByteArray("\x89PNG");
    // The extension is recognised regardless of case, while the file keeps the name as given.
    QTest::newRow("page dump, upper-case extension") << "r.JSON"
                                                     << "r.JSON" << QByteArray("{");
}

void tst_PrintForm::fileDeviceWritesTheReport()
{
    QFETCH(QString, fileName);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    m_window->setOutputFile(path);
    int generations = 0;
    m_window->run = [&] {
        // The preview button is the sender on purpose: with an output file set, even B_Visualiza
        // writes the file and opens no preview.
        m_window->PrintReport(m_window->B_Visualiza, [&] {
            ++generations;
            return pages(1);
        });
    };

    m_window->B_Visualiza->click();

    // The report must be generated once, since a second pass would repeat its work.
    QCOMPARE(generations, 1);
    QFile file(dir.filePath(written));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // Compares only the leading bytes; a file shorter than the magic returns fewer bytes and
    // fails.
    QVERIFY(file.read(magic.size()) == magic);
    QCOMPARE(m_window->lastDocument().pageCount(), 1);
}

void tst_PrintForm::unknownFileTypeFails()
{
    QTemporaryDir dir;
    m_window->setOutputFile(dir.filePath(QStringLiteral("r.docx")));
    // PrintReport is called directly and not through a button, so the exception arrives here
    // instead of becoming a message.
    QVERIFY_THROWS_EXCEPTION(report::ReportError, m_window->PrintReport(nullptr, [] { return pages(1); }));
    // An unknown type must be refused without leaving an empty or partial file behind.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void tst_PrintForm::previewIsOwnedAndFreed_data()
{
    QTest::addColumn<bool>("generationFails");
    QTest::newRow("preview of a report") << false;
    QTest::newRow("preview whose generation fails") << true;
}

void tst_PrintForm::previewIsOwnedAndFreed()
{
    QFETCH(bool, generationFails);
    library::Messages::Recorder messages;
    // A QPointer turns null when its object is destroyed, which makes the release of the preview
    // visible after the run.
    QPointer<TCF_Preview7> seen;
    bool ownedByWindow = false;
    int generations = 0;
    // The preview is modal, so the click below would not return unless this hook closed it.
    library::ModalWindow::setShownHook([&](QWidget *window) {
        seen = qobject_cast<TCF_Preview7 *>(window);
        // The owner has to be noted now, because the preview no longer exists when the checks are
        // made.
        ownedByWindow = window->parent() == m_window;
        // The page box takes the focus once the window is active; that entry generates the report.
        (void)QTest::qWaitFor([&] { return generations > 0; });
        window->close();
    });
    m_window->run = [&] {
        m_window->PrintReport(m_window->B_Visualiza, [&]() -> report::Document {
            // Counted before the failure, so the wait in the hook ends for the failing row as
            // well.
            ++generations;
            if (generationFails)
                throw db::Error(QStringLiteral("falha no relatório"));
            return pages(2);
        });
    };

    m_window->B_Visualiza->click();

    QVERIFY(ownedByWindow);
    QCOMPARE(generations, 1);
    // The preview is gone as soon as the click returns, and does not wait for its owner to be
    // destroyed.
    QVERIFY(seen.isNull());
    QVERIFY(m_window->findChildren<TCF_Preview7 *>().isEmpty());
    // The error is shown once, although the generation failed inside the preview and not directly
    // in the run.
    QCOMPARE(messages.texts(),
             generationFails ? QStringList{QStringLiteral("falha no relatório")} : QStringList{});
    QVERIFY(!m_window->BotaoClicado());
}

void tst_PrintForm::imprimeGoesThroughThePrintDialog()
{
    library::Messages::Recorder messages;
    bool dialogShown = false;
    QTimer poll;
    // The print dialog blocks the click, so the timer has to find it and turn it down from within.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    poll.start(10);
    m_window->run = [&] { m_window->PrintReport(m_window->senders.last(), [] { return pages(2); }); };

    m_window->B_Imprime->click();

    QVERIFY(dialogShown);
    // The document was generated and is kept even though the dialog was rejected.
    QCOMPARE(m_window->lastDocument().pageCount(), 2);
    QVERIFY(m_window->findChildren<TCF_Preview7 *>().isEmpty());
    QVERIFY(messages.texts().isEmpty());
}

void tst_PrintForm::sairClosesTheWindow()
{
    m_window->B_Sair->click();
    QVERIFY(!m_window->isVisible());
}

void tst_PrintForm::cancelStopsTheQueriesAfterTheCurrentStatement_data()
{
    QTest::addColumn<int>("cancelAfter");
    // With 2, the third statement is the one that must not run; with 5 no statement is left, and
    // the cancel has to take effect before the preview opens.
    QTest::newRow("Cancelar between two statements: the rest do not run") << 2;
    QTest::newRow("Cancelar during the last statement: no preview") << 5;
}

void tst_PrintForm::cancelStopsTheQueriesAfterTheCurrentStatement()
{
    QFETCH(int, cancelAfter);
    QTemporaryDir dir;
    plantdb::FixtureBuilder fb(dir.filePath(QStringLiteral("plant.db")));
    fb.company(12);
    qputenv(library::RolePasswordSetting::EnvironmentVariable,
            plantdb::FixtureBuilder::RolePassword.toUtf8());
    library::Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                         .arg(fb.serverName(), plantdb::FixtureBuilder::User));
    // Declared after dir, so it runs first: the library lets go of the database before its folder
    // is deleted.
    const auto exitLibrary = qScopeGuard([] { library::Library::exit(); });
    library::Messages::Recorder messages;
    bool previewShown = false;
    // Closes a preview as soon as it appears, so an unexpected one fails the test instead of
    // blocking it.
    library::ModalWindow::setShownHook([&](QWidget *window) {
        previewShown = true;
        window->close();
    });
    int statements = 0;
    QStringList statusDuringRun;
    m_window->run = [&] {
        for (int i = 1; i <= 5; ++i) {
            db::TempQuery query(Global_Library->DBXConnection);
            query.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
            query.openDataSet();
            ++statements;
            // Both the status text and the cancel button have to be visible for a sample to count,
            // so a gap shows up later as a list shorter than the number of statements.
            if (m_window->L_Consulta->isVisible() && m_window->B_CancelarConsulta->isVisible())
                statusDuringRun.append(m_window->L_Consulta->text());
            if (i == cancelAfter) {
                // the user's clicks come while the next statement waits for its turn: only
                // "Cancelar" is heard, the window does not close under the run
                QTimer::singleShot(0, m_window, [this] {
                    // The click on "Sair" comes first: if it were obeyed, the window would be
                    // hidden and the check on its visibility below would fail.
                    QTest::mouseClick(m_window->B_Sair, Qt::LeftButton);
                    QTest::mouseClick(m_window->B_CancelarConsulta, Qt::LeftButton);
                });
            }
        }
        // The loop has no test for a cancel. For the row with 2 the interrupted query has to leave
        // it by an exception, which also skips this call.
        m_window->PrintReport(m_window->B_Visualiza, [] { return pages(1); });
    };

    m_window->B_Visualiza->click();

    // A statement counts once it has completed, so a cancel after the second leaves the count at
    // 2.
    QCOMPARE(statements, cancelAfter == 5 ? 5 : cancelAfter);
    QCOMPARE(statusDuringRun.first(), QStringLiteral("Consultando o banco de dados…"));
    QCOMPARE(statusDuringRun.size(), statements);
    QVERIFY(!previewShown);
    // A cancel asked for by the user is no error, so it raises no message.
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->L_Consulta->isVisible());
    QVERIFY(!m_window->B_CancelarConsulta->isVisible());
    QVERIFY(!m_window->BotaoClicado());
    // The connection is shared, so the callback that a run hangs before its statements must be
    // taken off again; otherwise later queries would still call into this finished run.
    QVERIFY(!Global_Library->DBXConnection.beforeStatement());

    // the next run goes all the way
    statusDuringRun.clear();
    statements = 0;
    // The run is replaced by one that nobody cancels. It proves that the earlier cancel is not
    // remembered: the statement runs and the preview opens.
    m_window->run = [&] {
        db::TempQuery query(Global_Library->DBXConnection);
        query.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
        query.openDataSet();
        ++statements;
        m_window->PrintReport(m_window->B_Visualiza, [] { return pages(1); });
    };
    m_window->B_Visualiza->click();
    QCOMPARE(statements, 1);
    QVERIFY(previewShown);
}

void tst_PrintForm::printingShowsItsProgressAndStops()
{
    library::Messages::Recorder messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    QStringList labels;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // Skips the time before the dialog is actually visible, so the labels are those a user
        // could have read.
        if (!dialog || !dialog->isVisible())
            return;
        // The timer fires more often than the label changes, so a label equal to the last one is
        // not repeated.
        if (labels.isEmpty() || labels.last() != dialog->labelText())
            labels.append(dialog->labelText());
        // Cancels from the third step on, well short of the 40 pages.
        if (dialog->value() >= 3)
            dialog->cancel();
    });
    poll.start(0);

    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF needs no real printer and leaves a file whose presence can be checked.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const bool printed = PrintProgress::print(pages(40), printer, m_window);

    QVERIFY(!printed);
    QVERIFY(!labels.isEmpty());
    QVERIFY(labels.first().startsWith(QStringLiteral("Imprimindo página ")));
    QVERIFY(labels.last().endsWith(QStringLiteral(" de 40")));
    // Cuts the lead-in from the last label: "Imprimindo página 3 de 40" leaves "3 de 40", and the
    // closing message has to name that same position.
    const QString stoppedAt = labels.last().mid(QStringLiteral("Imprimindo página ").size());
    QCOMPARE(
        messages.texts(),
        QStringList{
            QStringLiteral("Impressão cancelada na página %1. O arquivo não foi gravado.").arg(stoppedAt)});
    // A cancelled print must not leave a partial PDF behind.
    QVERIFY(!QFile::exists(path));

    // not stopped, every page goes
    poll.stop();
    messages.clear();
    // Uses the same printer object again, so the cancelled job must not keep the next one from
    // completing.
    QVERIFY(PrintProgress::print(pages(3), printer, m_window));
    QVERIFY(QFile::exists(path));
    QVERIFY(messages.texts().isEmpty());
}

void tst_PrintForm::closingDuringTheQueriesStopsTheRunThenCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Alt+F4: the window system asks the window to close") << "close";
    QTest::newRow("Esc") << "escape";
}

void tst_PrintForm::closingDuringTheQueriesStopsTheRunThenCloses()
{
    QFETCH(QString, how);
    // Kept in a variable because the folder, and the database in it, live as long as this pointer;
    // the guard below is destroyed before it.
    const auto dir = connectToFixture();
    const auto exitLibrary = qScopeGuard([] { library::Library::exit(); });
    library::Messages::Recorder messages;
    bool previewShown = false;
    library::ModalWindow::setShownHook([&](QWidget *window) {
        previewShown = true;
        window->close();
    });
    int statements = 0;
    bool visibleAfterTheRun = false;
    m_window->run = [&] {
        for (int i = 1; i <= 5; ++i) {
            db::TempQuery query(Global_Library->DBXConnection);
            query.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
            query.openDataSet();
            ++statements;
            if (i == 2) {
                // Fires when the third statement lets events through, so the request to close
                // reaches the window in the middle of the run.
                QTimer::singleShot(0, m_window, [&] {
                    if (how == QLatin1String("close"))
                        m_window->windowHandle()->close();
                    else
                        QTest::keyClick(m_window->edtLote, Qt::Key_Escape);
                    // the window stays while the run is on
                    visibleAfterTheRun = m_window->isVisible();
                });
            }
        }
        // Must not be reached: closing stops the run at the third statement.
        m_window->PrintReport(m_window->B_Visualiza, [] { return pages(1); });
    };

    m_window->B_Visualiza->click();

    // The close request works like a cancel: two statements completed and the third did not run.
    QCOMPARE(statements, 2);
    QVERIFY(visibleAfterTheRun);
    QVERIFY(!previewShown);
    // The close is carried out once the run has ended, possibly from the event loop, hence the
    // wait.
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(!m_window->BotaoClicado());
    QVERIFY(messages.texts().isEmpty());
}

void tst_PrintForm::runClickedAfterCancelarWaitsForTheStoppedRun()
{
    const auto dir = connectToFixture();
    const auto exitLibrary = qScopeGuard([] { library::Library::exit(); });
    library::Messages::Recorder messages;
    int previews = 0;
    library::ModalWindow::setShownHook([&](QWidget *window) {
        ++previews;
        window->close();
    });
    int runs = 0;
    int running = 0;
    int mostAtOnce = 0;
    QList<int> statementsPerRun;
    m_window->run = [&] {
        ++runs;
        // Records how many runs overlap at the worst moment; a run started inside another would
        // make it 2.
        mostAtOnce = std::max(mostAtOnce, ++running);
        // The cancelled run leaves by an exception, so the count has to be lowered by a guard; a
        // plain decrement at the end would be skipped and the second run would seem to overlap.
        const auto done = qScopeGuard([&] { --running; });
        statementsPerRun.append(0);
        for (int i = 1; i <= 5; ++i) {
            db::TempQuery query(Global_Library->DBXConnection);
            query.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
            query.openDataSet();
            ++statementsPerRun.last();
            // Limited to the first run, so the second one goes through undisturbed.
            if (runs == 1 && i == 2) {
                QTimer::singleShot(0, m_window, [this] {
                    QTest::mouseClick(m_window->B_CancelarConsulta, Qt::LeftButton);
                    // Comes while the cancelled run has not yet ended. Unlike a click during a
                    // normal run it must not be lost, but it has to wait until that run is over.
                    QTest::mouseClick(m_window->B_Visualiza, Qt::LeftButton);
                });
            }
        }
        m_window->PrintReport(m_window->B_Visualiza, [] { return pages(1); });
    };

    m_window->B_Visualiza->click();
    // The held click may start its run after the first click() has returned, so wait for it.
    QTRY_COMPARE(runs, 2);

    QCOMPARE(mostAtOnce, 1);
    // The first run stops after two statements, and the second completes all five.
    QCOMPARE(statementsPerRun, (QList<int>{2, 5}));
    // The one preview belongs to the second run, as the cancelled run must not open any.
    QCOMPARE(previews, 1);
    QVERIFY(m_window->isVisible());
    QVERIFY(messages.texts().isEmpty());
}

void tst_PrintForm::imprimeLaysOutUnderAProgressThatStops()
{
    library::Messages::Recorder messages;
    // Has to be long enough for the layout to pass through at least three different progress
    // labels.
    LongChamber book(400);
    QStringList labels;
    bool printDialogShown = false;
    bool clicked = false;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        // Should the cancel fail, the print dialog would open and block the test, so it is noted
        // and closed.
        if (qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            printDialogShown = true;
            QApplication::activeModalWidget()->close();
            return;
        }
        // Found by its object name among the window's children, so other progress boxes are not
        // mistaken for it.
        auto *progress = m_window->findChild<QProgressDialog *>(QStringLiteral("ProgressoGeracao"));
        if (!progress || !progress->isVisible())
            return;
        if (labels.isEmpty() || labels.last() != progress->labelText())
            labels.append(progress->labelText());
        // Three different labels show that the progress really advances before the single click is
        // made.
        if (clicked || labels.size() < 3)
            return;
        // one click where the box draws its "Cancelar"
        auto *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        const QPoint at = cancel->mapTo(progress, cancel->rect().center());
        // Asks which widget lies at that point, so a button covered by something else would be
        // noticed; clicking the button directly would hide that.
        QWidget *hit = progress->childAt(at);
        QCOMPARE(hit, cancel);
        // Set before the click, because the click may process events and let this timer fire
        // again.
        clicked = true;
        QTest::mouseClick(hit, Qt::LeftButton);
    });
    user.start(0);
    m_window->run = [&] {
        // The explicit factory type picks the form of PrintReport that receives a Generation
        // instead of a finished document.
        m_window->PrintReport(m_window->B_Imprime, TCF_Print_Form7::GenerationFactory([&book] {
                                  return std::make_unique<report::Generation>(book.report);
                              }));
    };

    m_window->B_Imprime->click();

    QVERIFY(clicked);
    // A cancelled layout must not go on to offer its partial report for printing.
    QVERIFY(!printDialogShown);
    QVERIFY(labels.first().startsWith(QStringLiteral("Gerando o relatório: ")));
    // The progress box has to be destroyed and not just hidden, or each print would leave another
    // one in the window.
    QVERIFY(m_window->findChild<QProgressDialog *>(QStringLiteral("ProgressoGeracao")) == nullptr);
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(!m_window->BotaoClicado());
}

// The test class is declared in a source file, so its moc output is included right after this line
// to supply the slot table that the test runner reads.
QTEST_MAIN(tst_PrintForm)
#include "tst_printform.moc"
