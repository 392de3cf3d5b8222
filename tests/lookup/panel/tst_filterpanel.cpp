/*
 * Tests the filter panel: its destination, lot and chamber pickers, its production line list, its
 * date box, and the positions of its controls. One small plant database and one panel on it are
 * built once and shared by nearly all the tests, and the line, date, boxes and labels are put back
 * before each data row. A picker runs its lookup inside the button click or key press, so a
 * watcher has to be started first; it answers the dialog from a timer and keeps what was offered
 * for the checks afterwards. The layout and line naming tests build panels of their own.
 */
#include "db/dataset.h"
#include "db/query.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/databasehelpers.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/rolepasswordsetting.h"
#include "lookup/dialogs/C_PesquisaGlobal7Report.h"
#include "lookup/panel/filterpanel.h"
#include "lookup/panel/linecombobox.h"
#include "plantdb/fixturebuilder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using library::Library;
using library::Messages;
using plantdb::FixtureBuilder;

namespace {

// The day the fixture's lots and chamber openings hang on. The date box writes it as 02/03/2026,
// day first.
const QDate SlaughterDay(2026, 3, 2);

// Names the three boxes that share one behaviour. Test data carries these as int, so the rows cast
// them and the helpers box(), label() and button() take an int.
enum Picker
{
    Destinations,
    Lots,
    Chambers
};

// Watches for the lookup while a picker runs: records the values it offers, then ticks everything
// and confirms, or cancels.
class LookupWatch
{
public:
    // Starts polling at once, so create the watch before the click or key press that runs the
    // picker. The timer is a member, so polling also ends with the watch when no lookup ever
    // appears.
    explicit LookupWatch(bool tickAll = false)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, tickAll] {
            // Read afresh on every tick, because the global pointer may still be null, or the
            // dialog not yet visible, when polling begins.
            TF_PesquisaGlobal7Report *dialog = F_PesquisaGlobal7Report;
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the dialog is touched, so that a call below which handles events
            // cannot record the same rows twice.
            m_timer.stop();
            opened = true;
            // Taken before anything is ticked or closed, while the dialog still holds its rows.
            // Column 1 is the code that goes into the box, column 2 its description.
            for (int row = 0; row < dialog->cdsMain.recordCount(); ++row) {
                offered.append(dialog->cdsMain.value(row, 1).toString());
                described.append(dialog->cdsMain.value(row, 2).toString());
            }
            if (tickAll) {
                dialog->b_SelecionarTodosClick();
                dialog->B_OKClick();
            }
            // Cancels when nothing was to be ticked, and also when confirming left the dialog
            // open. Without it the click that opened the lookup would not return and the test
            // would hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start();
    }

    bool opened = false;
    QStringList offered;
    QStringList described; // the column after the value

private:
    QTimer m_timer;
};

// Returns the numbers stored for one key in the table the pickers stage the listed codes in.
// Ordering by ROWID makes the result comparable as a list, in the order the rows went in.
QVariantList staged(int key)
{
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(QStringLiteral("SELECT NUMERO FROM ORVEN.CLAUSULA_IN WHERE CHAVE = :k ORDER BY ROWID"));
    query.bindInteger(QStringLiteral("k"), key);
    db::DataSet &data = query.openDataSet();
    QVariantList values;
    for (data.first(); !data.eof(); data.next())
        values.append(data.field(0).asInteger());
    return values;
}

} // namespace

// Qt Test runs the slots in the order declared and feeds each test from the function of the same
// name ending in _data. The panel's visibility, its ImprimiDataEmissao flag and the staged rows
// are not reset between tests, so a test that depends on them has to set them itself.
class tst_FilterPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void pickerOffersWhatTheBoxDoesNotList_data();
    void pickerOffersWhatTheBoxDoesNotList();
    void chamberLookupWithoutDateOffersNothing();
    void lotsDescribedByOwnerAndFarm();
    void tickedCodesAppendedOnePerLine_data();
    void tickedCodesAppendedOnePerLine();
    void pickingTwiceNoLongerOffersWhatWasPicked();
    void lotPickerWithoutDateWarnsAndOpensNothing_data();
    void lotPickerWithoutDateWarnsAndOpensNothing();
    void f3InABoxOpensItsPicker_data();
    void f3InABoxOpensItsPicker();
    void badLineStopsThePickerAndLosesNothing_data();
    void badLineStopsThePickerAndLosesNothing();
    void lineCloseUpRefreshesIssueDate_data();
    void lineCloseUpRefreshesIssueDate();
    void leavingABoxRefreshesItsLabel_data();
    void leavingABoxRefreshesItsLabel();
    void leavingTheDateBoxWithNoSuchDayIsAnError_data();
    void leavingTheDateBoxWithNoSuchDayIsAnError();
    void familiesPlaceThePanelApart();
    void alikeLinesAreToldApart_data();
    void alikeLinesAreToldApart();

private:
    QPlainTextEdit *box(int picker) const;
    QLabel *label(int picker) const;
    QToolButton *button(int picker) const;

    QTemporaryDir m_dir;
    // The panel reads m_lines and m_lines reads m_lineQuery. They are declared in that order so
    // that destruction, which runs backwards, takes the user before what it uses.
    std::unique_ptr<db::Query> m_lineQuery;
    std::unique_ptr<db::DataSet> m_lines;
    std::unique_ptr<FilterPanel> m_panel;
};

// Fills the plant so that each picker has something to offer and something to leave out, then
// connects the library and builds the shared panel. The expected lists in the data functions are
// derived from these rows, so a change here usually means a change there.
void tst_FilterPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QString serverName;
    {
        // The builder lives only inside this block and is gone before the library connects; just
        // the server name is carried out.
        FixtureBuilder fb(m_dir.filePath(QStringLiteral("plant.db")));
        // Three companies for the three answers of the issue date flag: 12 prints it, 13 does not,
        // and 14 has no parameters at all, which the tests expect to count as not printing.
        auto main = fb.company(12).issueDate(true);
        auto branch = fb.company(13);
        auto bare = fb.company(14).withoutParameters();
        auto mainLine = fb.line(main, QStringLiteral("Abate Bovino"));
        auto branchLine = fb.line(branch, QStringLiteral("Abate Filial"));
        fb.line(bare, QStringLiteral("Abate Sem Parâmetros"));

        fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"));
        fb.destination(QStringLiteral("CHI"), QStringLiteral("China"));
        fb.destination(QStringLiteral("EXP"), QStringLiteral("Exportação"));
        // Of another type than the rest, so it must never turn up among the offered destinations.
        fb.destination(QStringLiteral("GRX"), QStringLiteral("Graxaria")).type(QStringLiteral("X"));

        const qint64 farmer = fb.farmer(QStringLiteral("João da Silva"));
        const auto mainOrder = fb.order(mainLine);
        auto farmerOrder = fb.order(mainLine);
        farmerOrder.farmer(farmer);
        // The only lot with both an owner and a farm; lots 2 and 3 have neither, which gives the
        // description test its blank case.
        fb.lot(farmerOrder, 1, SlaughterDay).farm(fb.farm(farmer, QStringLiteral("Fazenda Boa Vista")));
        fb.lot(mainOrder, 2, SlaughterDay);
        fb.lot(mainOrder, 3, SlaughterDay);
        // Lot 4 is a day early and lot 5 belongs to the other company, so the main line on the
        // slaughter day is left with lots 1, 2 and 3.
        fb.lot(mainOrder, 4, SlaughterDay.addDays(-1));
        fb.lot(fb.order(branchLine), 5, SlaughterDay);

        fb.opening(fb.chamber(main, 3, QStringLiteral("Câmara 3")), mainLine, SlaughterDay);
        fb.opening(fb.chamber(main, 4, QStringLiteral("Câmara 4")), mainLine, SlaughterDay);
        // Chamber 5 was opened the day before, 6 never, and 7 in the other company. Only 3 and 4
        // remain for the main line on the slaughter day.
        fb.opening(fb.chamber(main, 5, QStringLiteral("Câmara 5")), mainLine, SlaughterDay.addDays(-1));
        fb.chamber(main, 6, QStringLiteral("Câmara 6 vazia"));
        fb.opening(fb.chamber(branch, 7, QStringLiteral("Câmara Filial")), branchLine, SlaughterDay);
        serverName = fb.serverName();
    }
    Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                .arg(serverName, FixtureBuilder::User));

    m_lineQuery = std::make_unique<db::Query>(Global_Library->DBXConnection);
    // The sort by description fixes the indexes the tests use: 0 is "Abate Bovino" of company 12,
    // 1 is "Abate Filial" of 13 and 2 is "Abate Sem Parâmetros" of 14. Renaming a line can shift
    // them.
    m_lineQuery->setSql(QStringLiteral("SELECT ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO "
                                       "FROM ORVEN_PCP.LINHA_PRODUCAO ORDER BY DESCRICAO"));
    m_lines = std::make_unique<db::DataSet>();
    m_lines->setQuery(m_lineQuery.get());
    m_lines->open();
    m_panel = std::make_unique<FilterPanel>(FilterPanel::Family::R08);
    m_panel->setLineDataSet(m_lines.get());
    QCOMPARE(m_panel->DBLookupComboBoxLinha->count(), 3);
}

// Runs before every data row, not just once per test.
void tst_FilterPanel::init()
{
    // A row that failed halfway may have left the list open.
    m_panel->DBLookupComboBoxLinha->hidePopup();
    m_panel->DBLookupComboBoxLinha->setCurrentIndex(0);
    m_panel->setSlaughterDate(SlaughterDay);
    for (int picker : {Destinations, Lots, Chambers}) {
        box(picker)->clear();
        label(picker)->setText(FilterPanel::AllFeminine);
    }
}

// Frees the panel before its data set and the data set before its query, and all three before the
// library shuts down, since the query was made on the library's connection.
void tst_FilterPanel::cleanupTestCase()
{
    m_panel.reset();
    m_lines.reset();
    m_lineQuery.reset();
    Library::exit();
}

// Any number other than Destinations and Lots gives the chamber box; label() and button() choose
// the same way, so the three stay in step.
QPlainTextEdit *tst_FilterPanel::box(int picker) const
{
    return picker == Destinations ? m_panel->edtDestinos
           : picker == Lots       ? m_panel->edtLote
                                  : m_panel->edtCamara;
}

QLabel *tst_FilterPanel::label(int picker) const
{
    return picker == Destinations ? m_panel->lblDestinos
           : picker == Lots       ? m_panel->txtLote
                                  : m_panel->txtCamara;
}

QToolButton *tst_FilterPanel::button(int picker) const
{
    return picker == Destinations ? m_panel->b_pesquisaDestino
           : picker == Lots       ? m_panel->btnLote
                                  : m_panel->btnCamara;
}

void tst_FilterPanel::pickerOffersWhatTheBoxDoesNotList_data()
{
    QTest::addColumn<int>("picker");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QStringList>("offered");
    const QStringList allDestinations{"UE", "CHI", "EXP"};
    QTest::newRow("empty destination box offers every destination of type P")
        << int(Destinations) << 0 << "" << allDestinations;
    QTest::newRow("listed destinations left out, blank lines ignored")
        << int(Destinations) << 0 << "CHI\n\n  \nEXP\n"
        << QStringList{"UE"};
    // Destination codes are compared as typed: " UE" is not "UE", so all three are still offered.
    QTest::newRow("a destination typed with a leading blank excludes nothing")
        << int(Destinations) << 0 << " UE" << allDestinations;
    QTest::newRow("lots of the line's company on the slaughter date")
        << int(Lots) << 0 << "" << QStringList{"1", "2", "3"};
    // Lots are numbers, so the blank in " 1" does not matter, unlike in a destination: 3 and 1 are
    // both left out and only 2 remains.
    QTest::newRow("listed lots left out") << int(Lots) << 0 << "3\n 1" << QStringList{"2"};
    QTest::newRow("lots follow the chosen line's company") << int(Lots) << 1 << "" << QStringList{"5"};
    QTest::newRow("chambers of the company opened on the slaughter date")
        << int(Chambers) << 0 << "" << QStringList{"3", "4"};
    QTest::newRow("listed chambers left out") << int(Chambers) << 0 << "4" << QStringList{"3"};
    QTest::newRow("chambers follow the chosen line's company")
        << int(Chambers) << 1 << "" << QStringList{"7"};
}

// Clicks the picker with codes already in the box, compares what the lookup offers, and cancels.
// The lists are compared in order as well as in content.
void tst_FilterPanel::pickerOffersWhatTheBoxDoesNotList()
{
    QFETCH(int, picker);
    QFETCH(int, line);
    QFETCH(QString, listed);
    QFETCH(QStringList, offered);
    Messages::Recorder messages;
    m_panel->DBLookupComboBoxLinha->setCurrentIndex(line);
    box(picker)->setPlainText(listed);

    LookupWatch watch; // cancels
    button(picker)->click();

    // Checked first and with the texts shown, because a message would explain why the lookup did
    // not open.
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
    QVERIFY(watch.opened);
    QCOMPARE(watch.offered, offered);
    // A cancelled lookup leaves the box and its label as they were.
    QCOMPARE(box(picker)->toPlainText(), listed);
    QCOMPARE(label(picker)->text(), FilterPanel::AllFeminine);
}

// A null date is no error for chambers: the lookup opens with no rows. The lot picker differs,
// refusing to open at all.
void tst_FilterPanel::chamberLookupWithoutDateOffersNothing()
{
    Messages::Recorder messages;
    m_panel->setSlaughterDate(QDate());
    LookupWatch watch;
    m_panel->btnCamara->click();
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(watch.opened);
    QVERIFY(watch.offered.isEmpty());
}

void tst_FilterPanel::lotsDescribedByOwnerAndFarm()
{
    Messages::Recorder messages;
    LookupWatch watch;
    m_panel->btnLote->click();
    QVERIFY(messages.texts().isEmpty());
    // value() gives an empty string if the lookup offered nothing, so the comparison fails cleanly
    // instead of indexing past the end.
    QCOMPARE(watch.described.value(0), QStringLiteral("( 1 )João da Silva - Fazenda Boa Vista"));
    // With neither owner nor farm the fixed parts of the description remain: the number in
    // brackets and the dash.
    QCOMPARE(watch.described.value(1), QStringLiteral("( 2 ) - "));
}

void tst_FilterPanel::tickedCodesAppendedOnePerLine_data()
{
    QTest::addColumn<int>("picker");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("after");
    QTest::newRow("into an empty box") << int(Destinations) << ""
                                       << "UE\nCHI\nEXP";
    QTest::newRow("after the last line") << int(Destinations) << "CHI"
                                         << "CHI\nUE\nEXP";
    // The box already ends in a line break, so no second one is added: "2\n" plus lots 1 and 3
    // gives "2\n1\n3", without a blank line between.
    QTest::newRow("after a final line break") << int(Lots) << "2\n"
                                              << "2\n1\n3";
    QTest::newRow("chamber codes") << int(Chambers) << ""
                                   << "3\n4";
}

// Confirms the lookup with everything ticked. Only codes not yet listed are offered, so ticking
// all appends just the missing ones and keeps the existing lines in front.
void tst_FilterPanel::tickedCodesAppendedOnePerLine()
{
    QFETCH(int, picker);
    QFETCH(QString, listed);
    QFETCH(QString, after);
    Messages::Recorder messages;
    box(picker)->setPlainText(listed);
    LookupWatch watch(true);
    button(picker)->click();
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(box(picker)->toPlainText(), after);
    // The label is emptied by the picker itself, without the focus having to leave the box.
    QCOMPARE(label(picker)->text(), QString());
    // The appended codes come back in one undo step.
    box(picker)->undo();
    QCOMPARE(box(picker)->toPlainText(), listed);
}

// The second lookup has to read the codes the first one wrote into the box. As 3 and 4 are the
// only chambers of that day, nothing is left to offer, yet the lookup still opens.
void tst_FilterPanel::pickingTwiceNoLongerOffersWhatWasPicked()
{
    Messages::Recorder messages;
    {
        LookupWatch first(true);
        m_panel->btnCamara->click();
        QCOMPARE(first.offered, QStringList({"3", "4"}));
    }
    LookupWatch second;
    m_panel->btnCamara->click();
    QVERIFY(second.opened);
    QVERIFY(second.offered.isEmpty());
    QCOMPARE(m_panel->edtCamara->toPlainText(), QStringLiteral("3\n4"));
}

void tst_FilterPanel::lotPickerWithoutDateWarnsAndOpensNothing_data()
{
    QTest::addColumn<QString>("dateText");
    QTest::newRow("empty date box") << "";
    QTest::newRow("date half typed") << "02/03/20";
    QTest::newRow("no such day") << "31/02/2026";
    // A real calendar day, yet it has to be refused just like an empty box.
    QTest::newRow("before day zero") << "01/01/1800";
}

void tst_FilterPanel::lotPickerWithoutDateWarnsAndOpensNothing()
{
    QFETCH(QString, dateText);
    Messages::Recorder messages;
    ClearClausulaIn(FilterPanel::LotKey);
    // A marker row under the lot key. If it is still alone there afterwards, the picker stopped
    // before clearing or staging anything, including the 2 typed in the box.
    InsertClausulaIn(FilterPanel::LotKey, 99);
    m_panel->edtLote->setPlainText(QStringLiteral("2"));
    m_panel->cxDateEditDataAbate->setText(dateText);

    LookupWatch watch;
    m_panel->btnLote->click();

    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().kind, Messages::Kind::Warning);
    QCOMPARE(messages.messages().first().text,
             QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. "));
    // The lookup would have run inside click(), so the answer is final by now and no waiting is
    // needed.
    QVERIFY(!watch.opened);
    QCOMPARE(staged(FilterPanel::LotKey), QVariantList{99});
    QCOMPARE(m_panel->edtLote->toPlainText(), QStringLiteral("2"));
}

void tst_FilterPanel::f3InABoxOpensItsPicker_data()
{
    QTest::addColumn<int>("picker");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("F3 in the destination box") << int(Destinations) << int(Qt::Key_F3) << 0 << true;
    QTest::newRow("F3 in the lot box") << int(Lots) << int(Qt::Key_F3) << 0 << true;
    QTest::newRow("F3 in the chamber box") << int(Chambers) << int(Qt::Key_F3) << 0 << true;
    QTest::newRow("shift is ignored") << int(Lots) << int(Qt::Key_F3) << int(Qt::ShiftModifier) << true;
    QTest::newRow("other keys just type") << int(Destinations) << int(Qt::Key_F2) << 0 << false;
}

// The key goes straight to the box. An opened lookup runs within keyClick(), so the watch has
// answered it by the time the call returns.
void tst_FilterPanel::f3InABoxOpensItsPicker()
{
    QFETCH(int, picker);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    Messages::Recorder messages;
    LookupWatch watch;
    QTest::keyClick(box(picker), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(watch.opened, opens);
}

// Destinations have no row here because their codes are text, where a letter is nothing wrong.
void tst_FilterPanel::badLineStopsThePickerAndLosesNothing_data()
{
    QTest::addColumn<int>("picker");
    QTest::addColumn<int>("key");
    QTest::newRow("chamber line with a letter after its digits") << int(Chambers) << FilterPanel::ChamberKey;
    QTest::newRow("lot line with a letter after its digits") << int(Lots) << FilterPanel::LotKey;
}

void tst_FilterPanel::badLineStopsThePickerAndLosesNothing()
{
    QFETCH(int, picker);
    QFETCH(int, key);
    Messages::Recorder messages;
    // The good line before the bad one and the good line after it show where the work stops: 3 is
    // staged, 4x raises the error and 5 is never reached.
    const QString listed = QStringLiteral("3\n4x\n5");
    box(picker)->setPlainText(listed);
    LookupWatch watch;
    button(picker)->click();
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().kind, Messages::Kind::Error);
    QCOMPARE(messages.messages().first().text, QStringLiteral("'4x' não é um número inteiro válido"));
    QVERIFY(!watch.opened);
    QCOMPARE(box(picker)->toPlainText(), listed);
    // Exactly one row also means that whatever earlier tests staged under this key was cleared
    // first.
    QCOMPARE(staged(key), QVariantList{3});
}

void tst_FilterPanel::lineCloseUpRefreshesIssueDate_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("company");
    QTest::addColumn<bool>("printed");
    // Each row leaves a line whose company gives the other answer, so a check that read the line
    // left behind would fail.
    QTest::newRow("mouse: to a company not printing it") << 0 << 1 << "mouse" << 13 << false;
    QTest::newRow("mouse: to the company printing it") << 1 << 0 << "mouse" << 12 << true;
    QTest::newRow("Enter in the list: company without parameters") << 0 << 2 << "list keys" << 14 << false;
    QTest::newRow("Enter in the list: company printing it") << 2 << 0 << "list keys" << 12 << true;
    QTest::newRow("arrow key on the closed list") << 0 << 1 << "arrow" << 13 << false;
    // A blank opens the list, so the user types the start of the line: the next line starting so.
    QTest::newRow("typing a letter") << 0 << 1 << "typing" << 13 << false;
}

// Moves from one line to another the way a user would, then checks that the data set, the signals
// and the issue date flag all follow. The second half closes the list without choosing anything.
void tst_FilterPanel::lineCloseUpRefreshesIssueDate()
{
    QFETCH(int, from);
    QFETCH(int, line);
    QFETCH(QString, how);
    QFETCH(int, company);
    QFETCH(bool, printed);
    Messages::Recorder messages;
    LineComboBox *picker = m_panel->DBLookupComboBoxLinha;
    if (!m_panel->isVisible()) {
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    // Key presses and focus need an active window. The panel stays shown between rows, so only the
    // first one has to show it.
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    picker->setCurrentIndex(from);
    picker->setFocus(Qt::OtherFocusReason);
    // Both spies are created after the starting line is set, so that only signals from the user's
    // own action are counted.
    QSignalSpy changed(m_panel.get(), &FilterPanel::lineChanged);
    QSignalSpy refreshed(m_panel.get(), &FilterPanel::issueDateRefreshed);
    // Set to the wrong answer on purpose; only a real refresh can turn it into the expected one.
    m_panel->ImprimiDataEmissao = !printed;

    if (how == QLatin1String("mouse") || how == QLatin1String("list keys")) {
        picker->showPopup();
        QAbstractItemView *list = picker->view();
        QTRY_VERIFY(list->isVisible());
        const QModelIndex item = list->model()->index(line, 0);
        if (how == QLatin1String("mouse")) {
            const QPoint at = list->visualRect(item).center();
            QTest::mouseMove(list->viewport(), at);
            list->setCurrentIndex(item);
            // A release right after the list opened belongs to the click that opened it.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            list->setCurrentIndex(item);
            QTest::keyClick(list, Qt::Key_Return);
        }
    } else if (how == QLatin1String("arrow")) {
        QTest::keyClick(picker, Qt::Key_Down);
    } else {
        QTest::keyClicks(picker, QStringLiteral("A"));
    }

    QTRY_VERIFY(!refreshed.isEmpty());
    // Leaves time for a late second signal, which the check for exactly one line change would then
    // catch.
    QTest::qWait(20);
    QCOMPARE(picker->currentIndex(), line);
    QVERIFY(messages.texts().isEmpty());
    // The data set has to stand on the chosen record too, not just the combo box show its text.
    QCOMPARE(m_lines->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), company);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().first(), m_panel->lineKey());
    QCOMPARE(m_panel->ImprimiDataEmissao, printed);
    QCOMPARE(refreshed.last().first().toBool(), printed);

    // Closing the list without a change refreshes the flag all the same; hiding a list that was
    // never opened is no close-up.
    m_panel->ImprimiDataEmissao = !printed;
    const qsizetype closeUps = refreshed.size();
    picker->hidePopup();
    QTest::qWait(20);
    QCOMPARE(refreshed.size(), closeUps);
    picker->showPopup();
    QTRY_VERIFY(picker->view()->isVisible());
    QTest::keyClick(picker->view(), Qt::Key_Escape);
    QTRY_COMPARE(refreshed.size(), closeUps + 1);
    QCOMPARE(m_panel->ImprimiDataEmissao, printed);
}

void tst_FilterPanel::leavingABoxRefreshesItsLabel_data()
{
    QTest::addColumn<int>("picker");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("empty lot box reads <Todos>") << int(Lots) << ""
                                                 << "<Todos>";
    QTest::newRow("empty destination box reads <Todas>") << int(Destinations) << ""
                                                         << "<Todas>";
    QTest::newRow("blanks and line breaks count as empty") << int(Chambers) << " \n \n"
                                                           << "<Todas>";
    // The first line is blank, so this also shows that a value on any line is enough to empty the
    // label.
    QTest::newRow("a listed value empties the label") << int(Lots) << "\n7"
                                                      << "";
}

// Puts the focus in a box and moves it to the date box, since it is the leaving that refreshes the
// label.
void tst_FilterPanel::leavingABoxRefreshesItsLabel()
{
    QFETCH(int, picker);
    QFETCH(QString, text);
    QFETCH(QString, label);
    Messages::Recorder messages;
    if (!m_panel->isVisible()) {
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    box(picker)->setPlainText(text);
    // A text no refresh produces, so that a label left untouched cannot pass. The call needs
    // this-> because the fetched column named label hides the member function.
    this->label(picker)->setText(QStringLiteral("stale"));
    box(picker)->setFocus(Qt::OtherFocusReason);
    // Without the focus really in the box there would be no leaving it, and the label would stay
    // as it was.
    QTRY_VERIFY(box(picker)->hasFocus());
    m_panel->cxDateEditDataAbate->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(this->label(picker)->text(), label);
}

void tst_FilterPanel::leavingTheDateBoxWithNoSuchDayIsAnError_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("no such day") << "31/02/2026" << QStringList{"'31/02/2026' não é uma data válida"};
    QTest::newRow("half typed") << "02/03/2" << QStringList{"'02/03/2' não é uma data válida"};
    QTest::newRow("empty box is no date, not an error") << "" << QStringList{};
    QTest::newRow("a real day") << "02/03/2026" << QStringList{};
}

// Types a date key by key, leaves the box, and expects one error for an incomplete or impossible
// day and none for an empty box or a real day.
void tst_FilterPanel::leavingTheDateBoxWithNoSuchDayIsAnError()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, errors);
    Messages::Recorder messages;
    if (!m_panel->isVisible()) {
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    m_panel->cxDateEditDataAbate->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(m_panel->cxDateEditDataAbate->hasFocus());
    m_panel->cxDateEditDataAbate->clear();
    // The box supplies the slashes itself, so only the digits are typed: "31/02/2026" goes in as
    // 31022026.
    QTest::keyClicks(m_panel->cxDateEditDataAbate, QString(typed).remove(QLatin1Char('/')));
    m_panel->edtLote->setFocus(Qt::TabFocusReason);
    // The focus has to arrive in the lot box even after an error; a wrong date must not hold the
    // user in the date box.
    QTRY_VERIFY(m_panel->edtLote->hasFocus());
    QCOMPARE(messages.texts(), errors);
    // What was typed stays for the user to correct.
    QCOMPARE(m_panel->cxDateEditDataAbate->text().remove(QLatin1Char('_')), typed.isEmpty() ? "//" : typed);
}

// The second family sits 18 to the right of the first and 10 lower at the destination box: 115 and
// 126 become 133 and 136. Captions keep the same 18, ending at 129 instead of 111.
void tst_FilterPanel::familiesPlaceThePanelApart()
{
    FilterPanel r08(FilterPanel::Family::R08);
    FilterPanel r10(FilterPanel::Family::R10);
    // A control's geometry is relative to the panel, so the panel's own position is added to get
    // the place in the window, which is what the layouts give.
    auto windowRect = [](const FilterPanel &panel, const QWidget *control) {
        return control->geometry().translated(panel.pos());
    };
    QCOMPARE(windowRect(r08, r08.edtDestinos), QRect(115, 126, 81, 72));
    QCOMPARE(windowRect(r10, r10.edtDestinos), QRect(133, 136, 81, 72));
    QCOMPARE(windowRect(r10, r10.cxDateEditDataAbate).width(), 140);
    QCOMPARE(windowRect(r08, r08.cxDateEditDataAbate).width(), 105);
    QCOMPARE(r10.findChild<QWidget *>(QStringLiteral("btnCamara"))->pos() + r10.pos(), QPoint(216, 291));
    // Right-aligned captions end where the layouts have them end, whatever the face; the pH
    // register's "Habilitação" starts where its layout has it start.
    for (const char *name : {"Label1", "Label2", "lblLote", "lblCamara"}) {
        const QRect r08Caption = windowRect(r08, r08.findChild<QWidget *>(QLatin1String(name)));
        const QRect r10Caption = windowRect(r10, r10.findChild<QWidget *>(QLatin1String(name)));
        // Uses x plus width because QRect::right() is one less, for historical reasons.
        QCOMPARE(r08Caption.x() + r08Caption.width(), 111);
        QCOMPARE(r10Caption.x() + r10Caption.width(), 129);
    }
    const QRect r08Destino = windowRect(r08, r08.lblDestino);
    QCOMPARE(r08Destino.x() + r08Destino.width(), 111);
    QCOMPARE(windowRect(r10, r10.lblDestino).topLeft(), QPoint(76, 137));
    QCOMPARE(windowRect(r10, r10.Label1).y(), 87);
}

using LineRows = QList<QVariantList>;

void tst_FilterPanel::alikeLinesAreToldApart_data()
{
    QTest::addColumn<LineRows>("lines"); // ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("lines of their own names show them alone")
        << LineRows{{21, 1, "ABATE BOVINOS"}, {22, 1, "ABATE NOVILHAS"}}
        << QStringList{"ABATE BOVINOS", "ABATE NOVILHAS"};
    QTest::newRow("one name in two companies: the company beside it")
        << LineRows{{21, 1, "ABATE BOVINOS"}, {31, 2, "ABATE BOVINOS"}, {32, 2, "DESOSSA"}}
        << QStringList{"ABATE BOVINOS — empresa 1", "ABATE BOVINOS — empresa 2", "DESOSSA"};
    QTest::newRow("one name twice in one company: the line's number as well")
        << LineRows{{21, 1, "ABATE BOVINOS"}, {23, 1, "ABATE BOVINOS"}, {31, 2, "ABATE BOVINOS"}}
        << QStringList{"ABATE BOVINOS — empresa 1, linha 21", "ABATE BOVINOS — empresa 1, linha 23",
                       "ABATE BOVINOS — empresa 2"};
}

// Loads the rows straight into a data set, without the database, and reads the texts the combo box
// shows for them.
void tst_FilterPanel::alikeLinesAreToldApart()
{
    QFETCH(LineRows, lines);
    QFETCH(QStringList, shown);
    db::QueryResult result;
    result.fields = {{QStringLiteral("ID_LINHA_PRODUCAO"), QMetaType::fromType<int>()},
                     {QStringLiteral("CODIGO_EMPRESA"), QMetaType::fromType<int>()},
                     {QStringLiteral("DESCRICAO"), QMetaType::fromType<QString>()}};
    result.rows = lines;
    // Declared before the panel that reads it, so it outlives the panel.
    db::DataSet dataSet;
    dataSet.load(result);
    FilterPanel panel(FilterPanel::Family::R08);
    panel.setLineDataSet(&dataSet);

    QStringList texts;
    for (int i = 0; i < panel.DBLookupComboBoxLinha->count(); ++i)
        texts << panel.DBLookupComboBoxLinha->itemText(i);
    QCOMPARE(texts, shown);
    // the pages and the archive still name each line by its number and name only
    for (int i = 0; i < lines.size(); ++i) {
        // Combo box entries stand in the order of the data set's rows, so index i has to give back
        // the key and plain name of row i.
        panel.DBLookupComboBoxLinha->setCurrentIndex(i);
        QCOMPARE(panel.lineKey(), lines.at(i).at(0));
        QCOMPARE(panel.lineDescription(), lines.at(i).at(2).toString());
    }
}

QTEST_MAIN(tst_FilterPanel)
#include "tst_filterpanel.moc"
