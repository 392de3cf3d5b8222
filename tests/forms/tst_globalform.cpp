/*
 * Sends key events to a form holding one control of each common kind and checks where Enter takes
 * the focus. Before each test init() builds and shows a new window, and the tests look its
 * controls up by object name. Enter should act as Tab in single controls and memos, move the
 * current cell sideways in a grid, and start a new line only with Ctrl in multi-line boxes. An
 * event filter tells whether a key got as far as the control. The last test checks window size and
 * layout instead.
 */
#include "forms/C_Global_Form7.h"

#include <QToolBar>
#include <QToolButton>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

// Counts the Enter keys that reach a control.
class EnterCounter : public QObject
{
public:
    // Counts presses and not releases, so one keyClick that arrives adds 1.
    int count = 0;

protected:
    // Returns false so that the control still gets the event. The filter installed last runs
    // first, so a count of 0 means that the key was taken before it was delivered to the control.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                ++count;
        }
        return false;
    }
};

class tst_GlobalForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enterMovesOnLikeTab_data();
    void enterMovesOnLikeTab();
    void enterInGridMovesTheColumn_data();
    void enterInGridMovesTheColumn();
    void otherKeysReachTheControl();
    void firstControlHasTheFocusWhenShown();
    void ctrlEnterStartsALineInMultiLineBoxesOnly_data();
    void ctrlEnterStartsALineInMultiLineBoxesOnly();
    void clientSizeCountsTheToolbar();

private:
    // Gives null for a name that init() did not set, and the tests use the result unchecked.
    QWidget *control(const QString &name) const { return m_form->findChild<QWidget *>(name); }

    TCF_Global_Form7 *m_form = nullptr;
    // A child of the form, so it goes with it; init() sets it anew for each test.
    QTableView *m_grid = nullptr;
};

// The order of the add() calls is the tab order, and the rows of enterMovesOnLikeTab_data() rely
// on it. A control inserted in between changes the expected neighbours.
void tst_GlobalForm::init()
{
    m_form = new TCF_Global_Form7;
    auto *layout = new QVBoxLayout(m_form->clientArea());
    auto add = [&](QWidget *w, const QString &name) {
        w->setObjectName(name);
        layout->addWidget(w);
    };
    add(new QLineEdit, QStringLiteral("edit"));
    add(new QPlainTextEdit, QStringLiteral("memo"));
    add(new QTextEdit, QStringLiteral("richMemo"));
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    add(combo, QStringLiteral("combo"));
    add(new QSpinBox, QStringLiteral("spin"));
    add(new QDateEdit, QStringLiteral("date"));
    add(new QCheckBox, QStringLiteral("check"));
    m_grid = new QTableView;
    // Three columns give a first and a last one to wrap between, and two rows let a wrong move to
    // another row show. The grid is the model's parent because a view does not own its model.
    auto *model = new QStandardItemModel(2, 3, m_grid);
    m_grid->setModel(model);
    add(m_grid, QStringLiteral("grid"));
    add(new QLineEdit, QStringLiteral("last"));
    m_form->show();
    // A widget has the keyboard focus only in an active window, so the tests cannot start before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void tst_GlobalForm::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

// Each row names a control and the next one in tab order. The edit box is tried with both Enter
// keys, since Qt reports the keypad's as a key of its own.
void tst_GlobalForm::enterMovesOnLikeTab_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("key");
    const struct
    {
        const char *row;
        const char *from;
        const char *to;
        Qt::Key key;
    } rows[] = {
        {"edit box, Return", "edit", "memo", Qt::Key_Return},
        {"edit box, keypad Enter", "edit", "memo", Qt::Key_Enter},
        {"memo gets no line break", "memo", "richMemo", Qt::Key_Return},
        {"rich memo gets no line break", "richMemo", "combo", Qt::Key_Return},
        {"drop-down list", "combo", "spin", Qt::Key_Return},
        {"number box", "spin", "date", Qt::Key_Return},
        {"date box", "date", "check", Qt::Key_Return},
        {"check box", "check", "grid", Qt::Key_Return},
    };
    // The key is stored as an int because the column is declared so; the test casts it back.
    for (const auto &r : rows)
        QTest::newRow(r.row) << QString::fromLatin1(r.from) << QString::fromLatin1(r.to) << int(r.key);
}

void tst_GlobalForm::enterMovesOnLikeTab()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, key);
    QWidget *source = control(from);
    source->setFocus();
    QTRY_VERIFY(source->hasFocus());
    EnterCounter counter;
    // Installed after the focus has settled, just before the one key that is to be counted.
    source->installEventFilter(&counter);

    QTest::keyClick(source, Qt::Key(key));

    // keyClick delivers the key before it returns, so the new focus can be checked without
    // waiting.
    QCOMPARE(QApplication::focusWidget(), control(to));
    QCOMPARE(counter.count, 0);
    // The memos start empty, so a line break that slipped in would show as text.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(source))
        QCOMPARE(memo->toPlainText(), QString());
    if (auto *memo = qobject_cast<QTextEdit *>(source))
        QCOMPARE(memo->toPlainText(), QString());
}

void tst_GlobalForm::enterInGridMovesTheColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");
    QTest::newRow("first column to the second") << 0 << 1;
    QTest::newRow("last column wraps to the first") << 2 << 0;
}

void tst_GlobalForm::enterInGridMovesTheColumn()
{
    QFETCH(int, column);
    QFETCH(int, expected);
    m_grid->setFocus();
    QTRY_VERIFY(m_grid->hasFocus());
    // Starts in the second row, so that going from column 2 to column 0 must stay in row 1 and not
    // run on to another row.
    m_grid->setCurrentIndex(m_grid->model()->index(1, column));
    EnterCounter counter;
    m_grid->installEventFilter(&counter);

    QTest::keyClick(m_grid, Qt::Key_Return);

    QCOMPARE(m_grid->currentIndex().column(), expected);
    QCOMPARE(m_grid->currentIndex().row(), 1);
    QCOMPARE(counter.count, 1); // the grid still sees the key
    QVERIFY(m_grid->hasFocus());
}

// Guards against the Enter handling swallowing ordinary keys or moving the focus on them.
void tst_GlobalForm::otherKeysReachTheControl()
{
    auto *memo = qobject_cast<QPlainTextEdit *>(control(QStringLiteral("memo")));
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("ab"));
    QVERIFY(memo->hasFocus());
    QCOMPARE(memo->toPlainText(), QStringLiteral("ab"));
}

void tst_GlobalForm::firstControlHasTheFocusWhenShown()
{
    // The first is the form's own record of its focused child, the second the widget that really
    // has the keyboard.
    QCOMPARE(m_form->focusWidget(), control(QStringLiteral("edit")));
    QCOMPARE(QApplication::focusWidget(), control(QStringLiteral("edit")));
}

void tst_GlobalForm::ctrlEnterStartsALineInMultiLineBoxesOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hinted");
    QTest::newRow("memo") << "memo"
                          << "12\n7" << true;
    QTest::newRow("rich memo") << "richMemo"
                               << "12\n7" << true;
    // In the edit box Ctrl+Enter adds nothing and leaves the focus there, so 12 and 7 join to 127.
    QTest::newRow("edit box keeps one line") << "edit"
                                             << "127" << false;
}

void tst_GlobalForm::ctrlEnterStartsALineInMultiLineBoxesOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, hinted);
    QWidget *box = control(name);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("12"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("7"));
    QVERIFY(box->hasFocus());
    // Each class has its own way to read the text. The last branch takes the box for a QLineEdit
    // without a check, so a new kind of control in the table needs a branch here.
    QString typed;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
        typed = memo->toPlainText();
    else if (auto *memo = qobject_cast<QTextEdit *>(box))
        typed = memo->toPlainText();
    else
        typed = qobject_cast<QLineEdit *>(box)->text();
    QCOMPARE(typed, text);
    // The hint about the key combination must appear just where the combination works.
    QCOMPARE(box->toolTip().contains(TCF_Global_Form7::NewLineHint), hinted);
}

void tst_GlobalForm::clientSizeCountsTheToolbar()
{
    // The base window without a size of its own, and a window that gives one before showing.
    QCOMPARE(m_form->size(), QSize(615, 335));
    TCF_Global_Form7 form;
    // The size is set before show() and must still be the whole window's size afterwards, with the
    // toolbar counted in it.
    form.setClientSize(508, 435);
    auto *edit = new QLineEdit(form.clientArea());
    edit->setGeometry(115, 74, 100, 21);
    auto *button = new QToolButton(form.ToolBar1());
    form.ToolBar1()->addWidget(button);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(508, 435));
    // The edit box has the same position in the window as in the client area, so the toolbar must
    // not push the controls down. The toolbar's lower edge may reach 37 at most, well above the
    // box at 74.
    QCOMPARE(edit->mapTo(&form, QPoint(0, 0)), QPoint(115, 74));
    QVERIFY(form.ToolBar1()->mapTo(&form, QPoint(0, form.ToolBar1()->height())).y() <= 37);
    // The tool button must not take the first focus from the edit box.
    QCOMPARE(form.focusWidget(), edit);
}

QTEST_MAIN(tst_GlobalForm)
#include "tst_globalform.moc"
