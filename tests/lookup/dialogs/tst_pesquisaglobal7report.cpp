/*
 * Drives the lookup dialog that returns a list of codes, picked by tick boxes or as a single row,
 * against a planted database. Input goes through the parametrosPesquisa record, and the optional
 * result has no value for a cancelled lookup and a list, perhaps empty, after OK. openDestinations
 * fills the record, registers the step and keeps the result in m_result, while the steps copy grid
 * and query state into locals for comparison. The record must be back at its defaults once a
 * lookup ends, so a case sets it before each Open.
 */
#include "db/error.h"
#include "library/messages.h"
#include "lookup/dialogs/C_PesquisaGlobal7Report.h"
#include "lookup/dialogs/datasetgridview.h"
#include "lookup/dialogs/tickdelegate.h"
#include "lookupfixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>

using library::Messages;

namespace {

// The destination picker's statement: tick column, code, description, active flag.
const QString Destinations = QStringLiteral(
    "select 0 SEL, SIGLA \"Destino\", DESCRICAO \"Descrição\", ATIVO from ORVEN_PEC.DESTINO_ABATE "
    "where TIPO_DESTINO = 'P' order by PRIORIDADE");
// Without an active-flag column anywhere, as the lot picker's.
const QString WithoutActiveFlag = QStringLiteral("select 0 SEL, SIGLA \"Sequência\", DESCRICAO \"Propriedade "
                                                 "Rural\" from ORVEN_PEC.DESTINO_ABATE order by PRIORIDADE");
// As the lot picker's: a short sequence and the lot's owner and farm.
const QString Lots = QStringLiteral(
    "select 0 SEL, SIGLA \"Sequência\", '( ' || SIGLA || ' ) OTÁVIO ALMEIDA MARTINS - FAZENDA BOA VISTA' "
    "\"Propriedade Rural\" from ORVEN_PEC.DESTINO_ABATE order by PRIORIDADE");

// The defaults are the first data column as result, the second as search field and operator 3. A
// value that was not put back would carry over from one caller's lookup to the next.
bool isReset(const TParametrosPesquisa &p)
{
    return p.Sql.isEmpty() && p.ResultField == QVariant(1) && p.DefaultField == QVariant(2) &&
           p.DefaultOperator == QVariant(3) && p.nomeCampoAtivo.isEmpty() && p.Style == pgWordSearch &&
           !p.utilizaMultiplasSelecao;
}

} // namespace

class tst_PesquisaGlobal7Report : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void destinationLookupOffersActiveRowsFirst();
    void bothBoxesShowInactiveRowsInRed();
    void untickingLastBoxShowsMessage();
    void searchWithoutFieldIsRefused();
    void statementWithoutActiveFlagHasNoStrip();
    void oneRowListIsReturnedUnticked();
    void okWithNothingTickedReturnsEmptyList();
    void doubleClickReturnsTickedRowsPlusClicked();
    void singleMatchClosesOnlyUserSearches_data();
    void singleMatchClosesOnlyUserSearches();
    void tickCommands();
    void closingOtherThanOkResetsRecord_data();
    void closingOtherThanOkResetsRecord();
    void failureInsideOpenEndsQuietly_data();
    void failureInsideOpenEndsQuietly();
    void singleSelectionReturnsCurrentRow();
    void gridFitsTheTickColumnAndLetsColumnsResize();
    void tickBoxReactsWhereItIsDrawn_data();
    void tickBoxReactsWhereItIsDrawn();
    void spaceTogglesTheCurrentRow_data();
    void spaceTogglesTheCurrentRow();
    void tabLeavesTheGridArrowsMoveInside();
    void searchMapsAccentedLetters_data();
    void searchMapsAccentedLetters();
    void lotColumnsShareTheWidthByContent();
    void sharedWidths_data();
    void sharedWidths();
    void menusSayEnter();

private:
    template <typename T> T *child(const char *name) { return m_dialog->findChild<T *>(QLatin1String(name)); }
    QStringList column(int gridColumn) const;
    QList<int> visibleColumns();
    // Only the statement and the multiple-selection flag are set, so a case may choose other
    // fields of the record beforehand. The step must be registered before Open, which does not
    // return until the dialog has closed.
    void openDestinations(std::function<void()> step, const QString &sql = Destinations)
    {
        m_dialog->parametrosPesquisa.Sql = sql;
        m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        whileShown(m_dialog.get(), std::move(step));
        m_result = m_dialog->Open();
    }
    QTableView *grid() { return child<QTableView>("cxGrid1"); }
    // Brings the dialog to the front, so that keys reach its focused control.
    void activate()
    {
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }
    // Ticks a row through the model, without mouse or keyboard. The row counts from 0 in grid
    // order, and column 0 is the tick column.
    void tick(int row)
    {
        m_dialog->DataSource1.setData(m_dialog->DataSource1.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }

    std::unique_ptr<LookupFixture> m_fixture;
    std::unique_ptr<TF_PesquisaGlobal7Report> m_dialog;
    std::unique_ptr<Messages::Recorder> m_messages;
    // Checks the model's signals and indexes for as long as the case runs and reports a breach as
    // a test failure.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::optional<QStringList> m_result;
};

// Each case and data row starts from a new dialog, so the record begins at its defaults. The
// tester comes last because it needs the dialog's model.
void tst_PesquisaGlobal7Report::init()
{
    m_fixture = std::make_unique<LookupFixture>();
    m_dialog = std::make_unique<TF_PesquisaGlobal7Report>(*m_fixture->connection);
    m_messages = std::make_unique<Messages::Recorder>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        &m_dialog->DataSource1, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_result.reset();
}

// The tester watches the dialog's model and the dialog runs on the fixture's connection, so each
// goes before what it depends on.
void tst_PesquisaGlobal7Report::cleanup()
{
    m_tester.reset();
    m_messages.reset();
    m_dialog.reset();
    m_fixture.reset();
}

// Column 0 gives the ticks as 0 or 1, and column 1 is the first data column, which holds the code
// in most of the statements here.
QStringList tst_PesquisaGlobal7Report::column(int gridColumn) const
{
    QStringList values;
    for (int row = 0; row < m_dialog->DataSource1.rowCount(); ++row)
        values << m_dialog->DataSource1.displayText(row, gridColumn);
    return values;
}

// Hidden columns keep their model number, so a result of 1, 2 means that the tick column 0 exists
// but is not shown.
QList<int> tst_PesquisaGlobal7Report::visibleColumns()
{
    auto *grid = child<QTableView>("cxGrid1");
    QList<int> shown;
    for (int c = 0; c < m_dialog->DataSource1.columnCount(); ++c) {
        if (!grid->isColumnHidden(c))
            shown << c;
    }
    return shown;
}

// The picker opens with the active rows in PRIORIDADE order, UE, CHI, EXP, HIL; RUS is inactive.
// SEL and ATIVO serve the dialog and are not offered as search fields, so default field 2 is
// Descrição and not the second column of the statement.
void tst_PesquisaGlobal7Report::destinationLookupOffersActiveRowsFirst()
{
    QList<int> shown;
    QStringList headers;
    QStringList fields;
    QString field;
    QString op;
    bool strip = false;
    QStringList codes;
    QString activeLine;
    QColor activeText;
    openDestinations([&] {
        shown = visibleColumns();
        for (int c : shown)
            headers << m_dialog->DataSource1.headerData(c, Qt::Horizontal).toString();
        auto *box = child<QComboBox>("ComboBox1");
        for (int i = 0; i < box->count(); ++i)
            fields << box->itemText(i);
        field = box->currentText();
        op = child<QComboBox>("ComboBox2")->currentText();
        strip = child<QWidget>("pnlAtivo")->isVisible();
        codes = column(1);
        activeLine = m_dialog->query.sql().last();
        // Row 1 is asked because row 0 is the current row and has the selection colours.
        activeText = m_dialog->cxGrid1DBTableView1CustomDrawCell(1).text;
        m_dialog->B_CancelaClick();
    });
    QCOMPARE(shown, (QList<int>{0, 1, 2}));
    QCOMPARE(headers, (QStringList{"", "Destino", "Descrição"}));
    QCOMPARE(fields, (QStringList{"Destino", "Descrição"}));
    QCOMPARE(field, QStringLiteral("Descrição"));
    QCOMPARE(op, QStringLiteral("Contendo"));
    QVERIFY(strip);
    QCOMPARE(codes, (QStringList{"UE", "CHI", "EXP", "HIL"}));
    // the list opens without a search line: the active flag makes the WHERE clause
    QCOMPARE(activeLine, QStringLiteral(" WHERE ATIVO = 1 "));
    QCOMPARE(activeText, QColor(Qt::black));
    QVERIFY(!m_result);
    QVERIFY(isReset(m_dialog->parametrosPesquisa));
}

// With both boxes ticked the line for the active condition is empty, and RUS appears at its place
// by PRIORIDADE, fourth of five.
void tst_PesquisaGlobal7Report::bothBoxesShowInactiveRowsInRed()
{
    QStringList codes;
    QList<QColor> text;
    QString activeLine;
    lookup::DataSetTableModel::CellColours current;
    openDestinations([&] {
        child<QCheckBox>("chkInativos")->setChecked(true);
        codes = column(1);
        for (int row = 0; row < codes.size(); ++row)
            text << m_dialog->DataSource1.data(m_dialog->DataSource1.index(row, 1), Qt::ForegroundRole)
                        .value<QColor>();
        // recNo() counts from 1 and the drawing method's rows from 0, hence the subtraction.
        current = m_dialog->cxGrid1DBTableView1CustomDrawCell(m_dialog->cdsMain.recNo() - 1);
        activeLine = m_dialog->query.sql().last();
    });
    QCOMPARE(codes, (QStringList{"UE", "CHI", "EXP", "RUS", "HIL"}));
    // The first row is the current one and keeps the selection colours.
    QCOMPARE(text, (QList<QColor>{Qt::white, Qt::black, Qt::black, Qt::red, Qt::black}));
    QCOMPARE(current.text, QColor(Qt::white));
    QCOMPARE(current.background, QColor(10, 36, 106));
    QCOMPARE(activeLine, QString());
}

// The search for i leaves União Européia, China and Cota Hilton; Rússia has an i as well but is
// inactive. Unticking the only ticked box brings a message in place of a new search, so the rows
// stay as they were.
void tst_PesquisaGlobal7Report::untickingLastBoxShowsMessage()
{
    QStringList before;
    QStringList after;
    openDestinations([&] {
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("i"));
        m_dialog->B_LocalizaClick();
        before = column(1);
        child<QCheckBox>("chkAtivos")->setChecked(false);
        after = column(1);
    });
    QCOMPARE(m_messages->texts(),
             QStringList{QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
    QCOMPARE(m_messages->messages().at(0).kind, Messages::Kind::Information);
    QCOMPARE(before, (QStringList{"UE", "CHI", "HIL"}));
    QCOMPARE(after, before);
}

// The preselected field is beyond the listed ones: the search at show time and the user's search are
// refused before any statement is formed; the unfiltered rows stay.
void tst_PesquisaGlobal7Report::searchWithoutFieldIsRefused()
{
    QStringList lines;
    QStringList codes;
    m_dialog->parametrosPesquisa.DefaultField = 9;
    openDestinations([&] {
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("i"));
        child<QToolButton>("B_Localiza")->click();
        lines = m_dialog->query.sql();
        codes = column(1);
    });
    const QString refused = QStringLiteral("Escolha o campo da pesquisa.");
    QCOMPARE(m_messages->texts(), (QStringList{refused, refused}));
    QCOMPARE(m_messages->messages().at(0).kind, Messages::Kind::Error);
    QVERIFY2(!lines.join(QLatin1Char('\n')).contains(QLatin1String("VALOR")), qPrintable(lines.join('\n')));
    // Five rows include the inactive RUS: no search was formed, so the active condition was not
    // applied either.
    QCOMPARE(codes.size(), 5);
}

// Without an ATIVO column there is nothing to filter or colour by. The strip stays hidden, the
// statement ends at the order marker with no active line after it, and the four rows below the
// current one are all black.
void tst_PesquisaGlobal7Report::statementWithoutActiveFlagHasNoStrip()
{
    bool strip = true;
    QString last;
    QList<QColor> text;
    openDestinations(
        [&] {
            strip = child<QWidget>("pnlAtivo")->isVisible();
            last = m_dialog->query.sql().last();
            for (int row = 1; row < m_dialog->DataSource1.rowCount(); ++row)
                text << m_dialog->cxGrid1DBTableView1CustomDrawCell(row).text;
        },
        WithoutActiveFlag);
    QVERIFY(!strip);
    QCOMPARE(last, lookup::SearchClause::OrderByMarker);
    QCOMPARE(text, QList<QColor>(4, Qt::black));
}

// A list of one row is returned on OK even though it was not ticked. The dialog is still shown
// first, because a single row at opening does not close it.
void tst_PesquisaGlobal7Report::oneRowListIsReturnedUnticked()
{
    bool openAfterShow = false;
    openDestinations(
        [&] {
            openAfterShow = m_dialog->isVisible();
            m_dialog->B_OKClick();
        },
        QString(Destinations).replace(QLatin1String("order by"), QLatin1String("and SIGLA = 'UE' order by")));
    QVERIFY(openAfterShow);
    QCOMPARE(m_result, std::optional<QStringList>(QStringList{"UE"}));
}

// With several rows and no tick, OK gives an empty list and not a missing one, so the caller can
// tell it from Cancel.
void tst_PesquisaGlobal7Report::okWithNothingTickedReturnsEmptyList()
{
    openDestinations([&] { m_dialog->B_OKClick(); });
    QCOMPARE(m_result, std::optional<QStringList>(QStringList{}));
    QVERIFY(isReset(m_dialog->parametrosPesquisa));
}

// Row 3 is ticked by Space, row 0 through the model, and row 2 is added by the double click. The
// list follows the grid order, UE, EXP, HIL, and not the order of ticking.
void tst_PesquisaGlobal7Report::doubleClickReturnsTickedRowsPlusClicked()
{
    openDestinations([&] {
        auto *grid = child<QTableView>("cxGrid1");
        grid->setFocus();
        grid->setCurrentIndex(m_dialog->DataSource1.index(3, 0));
        QTest::keyClick(grid, Qt::Key_Space);
        tick(0);
        // The clicks aim at the description cell, since a click on the tick box would itself
        // toggle the row.
        const QPoint cell = grid->visualRect(m_dialog->DataSource1.index(2, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    });
    QCOMPARE(m_result, std::optional<QStringList>(QStringList{"UE", "EXP", "HIL"}));
}

// Both rows leave one match, HIL. The button's search accepts it and closes the dialog, while a
// change of the active boxes only refreshes the list and waits for the user.
void tst_PesquisaGlobal7Report::singleMatchClosesOnlyUserSearches_data()
{
    QTest::addColumn<bool>("byActiveBox");
    QTest::addColumn<bool>("closes");
    QTest::newRow("search button closes on one match") << false << true;
    QTest::newRow("active-flag box never closes") << true << false;
}

void tst_PesquisaGlobal7Report::singleMatchClosesOnlyUserSearches()
{
    QFETCH(bool, byActiveBox);
    QFETCH(bool, closes);
    bool open = false;
    int rows = 0;
    openDestinations([&] {
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("hilton"));
        if (byActiveBox)
            child<QCheckBox>("chkInativos")->setChecked(true);
        else
            child<QToolButton>("B_Localiza")->click();
        open = m_dialog->isVisible();
        rows = m_dialog->cdsMain.recordCount();
    });
    QCOMPARE(rows, 1);
    QCOMPARE(open, !closes);
    // A dialog still open after the search ends without OK, so no list comes back.
    QCOMPARE(m_result.has_value(), closes);
    if (closes)
        QCOMPARE(*m_result, QStringList{"HIL"});
}

// The commands change all rows but must leave the current record at 2. With only row 1 (CHI)
// ticked, inverting gives 1, 0, 1, 1, and OK returns UE, EXP, HIL.
void tst_PesquisaGlobal7Report::tickCommands()
{
    QStringList all;
    QStringList none;
    QStringList inverted;
    int current = 0;
    openDestinations([&] {
        m_dialog->cdsMain.moveTo(2);
        child<QToolButton>("b_SelecionarTodos")->click();
        all = column(0);
        child<QToolButton>("b_DesmarcarTodos")->click();
        none = column(0);
        tick(1);
        child<QToolButton>("b_InverterSelecao")->click();
        inverted = column(0);
        current = m_dialog->cdsMain.recNo();
        m_dialog->B_OKClick();
    });
    QCOMPARE(all, (QStringList{"1", "1", "1", "1"}));
    QCOMPARE(none, (QStringList{"0", "0", "0", "0"}));
    QCOMPARE(inverted, (QStringList{"1", "0", "1", "1"}));
    QCOMPARE(current, 2);
    QCOMPARE(m_result, std::optional<QStringList>(QStringList{"UE", "EXP", "HIL"}));
}

void tst_PesquisaGlobal7Report::closingOtherThanOkResetsRecord_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancela button") << 0;
    QTest::newRow("Esc key") << 1;
    QTest::newRow("window close") << 2;
}

// The record is given a field name and a search field other than its defaults, so that the reset
// can be seen.
void tst_PesquisaGlobal7Report::closingOtherThanOkResetsRecord()
{
    QFETCH(int, how);
    bool resetWhileClosing = false;
    m_dialog->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
    m_dialog->parametrosPesquisa.DefaultField = 1;
    openDestinations([&] {
        if (how == 0)
            child<QToolButton>("B_Cancela")->click();
        else if (how == 1)
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        else
            m_dialog->close();
        // Read inside the step, while Open has not yet returned: the reset has to come with the
        // closing itself and not only at the end of Open.
        resetWhileClosing = isReset(m_dialog->parametrosPesquisa);
    });
    QVERIFY(!m_result);
    QVERIFY(resetWhileClosing);
    QVERIFY(isReset(m_dialog->parametrosPesquisa));
}

// A failure inside Open raises neither an exception nor a message, so the result alone shows how
// far the lookup came.
void tst_PesquisaGlobal7Report::failureInsideOpenEndsQuietly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("tickAll");
    QTest::addColumn<std::optional<QStringList>>("result");

    QTest::newRow("statement fails: no list") << QStringLiteral("select 0 SEL, X from ORVEN_PEC.NAO_EXISTE")
                                              << false << std::optional<QStringList>();
    // The nine data columns are SIGLA and C2 to C9; with SEL and ATIVO the statement has eleven.
    // The single row comes back unticked. In the next row C10 makes ten data columns, one more
    // than the dialog takes.
    QTest::newRow("nine data columns and the flag fit")
        << QStringLiteral("select 0 SEL, SIGLA, 2 C2, 3 C3, 4 C4, 5 C5, 6 C6, 7 C7, 8 C8, 9 C9, ATIVO "
                          "from ORVEN_PEC.DESTINO_ABATE where SIGLA = 'UE'")
        << false << std::optional<QStringList>(QStringList{"UE"});
    QTest::newRow("one column more: no list")
        << QStringLiteral(
               "select 0 SEL, SIGLA, 2 C2, 3 C3, 4 C4, 5 C5, 6 C6, 7 C7, 8 C8, 9 C9, 10 C10, ATIVO "
               "from ORVEN_PEC.DESTINO_ABATE where SIGLA = 'UE'")
        << false << std::optional<QStringList>();
    // All rows are ticked, but the result field is CLASSE, which is null in the third row, EXP.
    // The values of the first two rows are kept, and the rows after the null are dropped although
    // they are ticked.
    QTest::newRow("null value ends the list before its row")
        << QStringLiteral(
               "select 0 SEL, CLASSIFICACAO_RASTREABILIDADE CLASSE, SIGLA from ORVEN_PEC.DESTINO_ABATE "
               "order by PRIORIDADE")
        << true << std::optional<QStringList>(QStringList{"UE", "CHI"});
}

void tst_PesquisaGlobal7Report::failureInsideOpenEndsQuietly()
{
    QFETCH(QString, sql);
    QFETCH(bool, tickAll);
    QFETCH(std::optional<QStringList>, result);
    // The first search runs on the code column, which has no nulls.
    m_dialog->parametrosPesquisa.DefaultField = 1;
    // In the statement with the null, SIGLA is the second data column, so the field number moves
    // with it.
    if (tickAll)
        m_dialog->parametrosPesquisa.DefaultField = 2;
    openDestinations(
        [&] {
            if (tickAll)
                m_dialog->b_SelecionarTodosClick();
            m_dialog->B_OKClick();
        },
        sql);
    QCOMPARE(m_result, result);
    QVERIFY(m_messages->texts().isEmpty());
    QVERIFY(isReset(m_dialog->parametrosPesquisa));
    QVERIFY(!m_dialog->isVisible());
}

// With multiple selection left off, the tick column 0 and the panel with the tick buttons are
// hidden, and the data columns still start at 1. Return in the grid accepts the current record,
// the third by PRIORIDADE, and gives EXP as a list of one.
void tst_PesquisaGlobal7Report::singleSelectionReturnsCurrentRow()
{
    QList<int> shown;
    bool ticks = true;
    m_dialog->parametrosPesquisa.Sql =
        QStringLiteral("select SIGLA, DESCRICAO from ORVEN_PEC.DESTINO_ABATE order by PRIORIDADE");
    whileShown(m_dialog.get(), [&] {
        shown = visibleColumns();
        ticks = child<QWidget>("pnlMultiplasSelecao")->isVisible();
        m_dialog->cdsMain.moveTo(3);
        QTest::keyClick(child<QTableView>("cxGrid1"), Qt::Key_Return);
    });
    m_result = m_dialog->Open();
    QCOMPARE(shown, (QList<int>{1, 2}));
    QVERIFY(!ticks);
    QCOMPARE(m_result, std::optional<QStringList>(QStringList{"EXP"}));
}

// Interactive sections let the user drag the column borders, which Qt does not allow in its fixed
// or stretching modes.
void tst_PesquisaGlobal7Report::gridFitsTheTickColumnAndLetsColumnsResize()
{
    int tickWidth = 0;
    int dataWidth = 0;
    QList<QHeaderView::ResizeMode> modes;
    int operatorWidth = 0;
    int operatorNeeds = 0;
    bool findButtonFocusable = true;
    openDestinations([&] {
        auto *grid = child<QTableView>("cxGrid1");
        tickWidth = grid->columnWidth(0);
        dataWidth = grid->columnWidth(1);
        for (int c : visibleColumns())
            modes << grid->horizontalHeader()->sectionResizeMode(c);
        auto *operators = child<QComboBox>("ComboBox2");
        operators->setCurrentText(QStringLiteral("Contendo"));
        // A combo box narrower than its size hint could cut off the operator's name.
        operatorWidth = operators->width();
        operatorNeeds = operators->sizeHint().width();
        // The mask also catches combined policies such as StrongFocus, which include TabFocus.
        findButtonFocusable = child<QToolButton>("B_Localiza")->focusPolicy() & Qt::TabFocus;
        m_dialog->B_CancelaClick();
    });
    QCOMPARE(tickWidth, 41);
    // The two data columns share what the tick column leaves.
    QVERIFY2(dataWidth > 100, qPrintable(QString::number(dataWidth)));
    for (QHeaderView::ResizeMode mode : modes)
        QCOMPARE(mode, QHeaderView::Interactive);
    QVERIFY2(operatorWidth >= operatorNeeds,
             qPrintable(QStringLiteral("%1 < %2").arg(operatorWidth).arg(operatorNeeds)));
    QVERIFY(!findButtonFocusable);
}

void tst_PesquisaGlobal7Report::tickBoxReactsWhereItIsDrawn_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("ticks");
    QTest::newRow("box centre ticks") << "centre" << QStringList{"0", "1", "0", "0"};
    QTest::newRow("box right half ticks") << "right" << QStringList{"0", "1", "0", "0"};
    QTest::newRow("box left half ticks") << "left" << QStringList{"0", "1", "0", "0"};
    QTest::newRow("beside the box nothing") << "beside" << QStringList{"0", "0", "0", "0"};
}

// The clicks land where the grid draws the box, measured with the delegate that paints it.
void tst_PesquisaGlobal7Report::tickBoxReactsWhereItIsDrawn()
{
    QFETCH(QString, where);
    QFETCH(QStringList, ticks);
    QStringList afterOne;
    QStringList afterTwo;
    int current = 0;
    openDestinations([&] {
        const QRect cell = grid()->visualRect(m_dialog->DataSource1.index(1, 0));
        const QRect box = lookup::TickDelegate::boxRect(cell, grid());
        QVERIFY2(cell.contains(box), "the box is drawn inside its cell");
        // The half cases click one pixel inside the box's edge, and "beside" clicks four pixels
        // past its right edge. The check below makes sure that the point is still in the cell, so
        // the box alone decides whether the row is ticked.
        QPoint at = box.center();
        if (where == QLatin1String("right"))
            at.setX(box.right() - 1);
        else if (where == QLatin1String("left"))
            at.setX(box.left() + 1);
        else if (where == QLatin1String("beside"))
            at.setX(box.right() + 4);
        QVERIFY(cell.contains(at));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
        afterOne = column(0);
        current = m_dialog->cdsMain.recNo();
        // A second click at the same point has to untick the row again; beside the box both clicks
        // leave the ticks alone.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
        afterTwo = column(0);
    });
    QCOMPARE(afterOne, ticks);
    QCOMPARE(afterTwo, (QStringList{"0", "0", "0", "0"}));
    // Record 2 is row 1: the click makes its row current even when it misses the box.
    QCOMPARE(current, 2);
}

void tst_PesquisaGlobal7Report::spaceTogglesTheCurrentRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("after a click on the row's text") << "click";
    QTest::newRow("after Tab into the grid and an arrow to the text") << "tab";
    QTest::newRow("on the tick cell") << "tick";
}

// Space has to act on the current row whichever of its cells is current, and must leave the
// current cell where it is, so that a second Space undoes the first.
void tst_PesquisaGlobal7Report::spaceTogglesTheCurrentRow()
{
    QFETCH(QString, how);
    QStringList ticked;
    QStringList unticked;
    QModelIndex before;
    QModelIndex afterOne;
    QModelIndex afterTwo;
    openDestinations([&] {
        activate();
        if (how == QLatin1String("click")) {
            const QRect text = grid()->visualRect(m_dialog->DataSource1.index(2, 2));
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, text.center());
        } else {
            // RadioIdentico stands directly before the grid in the tab order, so one Tab enters
            // the grid. Two Downs lead from row 0 to row 2, and the "tab" case then steps right,
            // off the tick cell.
            auto *last = child<QRadioButton>("RadioIdentico");
            last->setFocus();
            QTest::keyClick(last, Qt::Key_Tab);
            QTRY_VERIFY(grid()->hasFocus());
            QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(grid(), Qt::Key_Down);
            if (how == QLatin1String("tab"))
                QTest::keyClick(grid(), Qt::Key_Right);
        }
        before = grid()->currentIndex();
        QTest::keyClick(grid(), Qt::Key_Space);
        ticked = column(0);
        afterOne = grid()->currentIndex();
        QTest::keyClick(grid(), Qt::Key_Space);
        unticked = column(0);
        afterTwo = grid()->currentIndex();
    });
    QCOMPARE(before.row(), 2);
    QCOMPARE(ticked, (QStringList{"0", "0", "1", "0"}));
    QCOMPARE(unticked, (QStringList{"0", "0", "0", "0"}));
    QCOMPARE(afterOne, before);
    QCOMPARE(afterTwo, before);
}

// A click on row 0, column 1 and one Down lead to row 1. Tab and Backtab must then leave the grid
// for another control of the dialog; a table view would by default use them to step through its
// cells.
void tst_PesquisaGlobal7Report::tabLeavesTheGridArrowsMoveInside()
{
    QPoint afterDown;
    bool focusedAfterDown = false;
    QWidget *afterTab = nullptr;
    QWidget *afterBacktab = nullptr;
    QPoint afterLeaving;
    openDestinations([&] {
        activate();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(m_dialog->DataSource1.index(0, 1)).center());
        QTest::keyClick(grid(), Qt::Key_Down);
        // The cell is kept as a point with the column as x and the row as y.
        afterDown = QPoint(grid()->currentIndex().column(), grid()->currentIndex().row());
        focusedAfterDown = grid()->hasFocus();
        QTest::keyClick(grid(), Qt::Key_Tab);
        afterTab = QApplication::focusWidget();
        // Tab has taken the focus away, so the grid needs it back before Backtab can be tried.
        grid()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grid(), Qt::Key_Backtab);
        afterBacktab = QApplication::focusWidget();
        afterLeaving = QPoint(grid()->currentIndex().column(), grid()->currentIndex().row());
    });
    QCOMPARE(afterDown, QPoint(1, 1));
    QVERIFY(focusedAfterDown);
    // The widgets belong to the dialog, which lives until cleanup(), so they can still be asked
    // for their window after Open has returned.
    QVERIFY(afterTab && afterTab != grid() && afterTab->window() == m_dialog.get());
    QVERIFY(afterBacktab && afterBacktab != grid() && afterBacktab->window() == m_dialog.get());
    QCOMPARE(afterLeaving, afterDown);
}

// The value is bound as typed, with percent signs around it, and the statement folds both sides.
// For "otavio" in upper mode the value becomes OTAVIO and the stored OTÁVIO loses its accent, so
// the two meet.
void tst_PesquisaGlobal7Report::searchMapsAccentedLetters_data()
{
    QTest::addColumn<QByteArray>("caseMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<std::optional<QStringList>>("result");
    // The case function is already part of the texts passed in, so withoutAccents() is called in
    // Identical mode to add the accent mapping alone.
    const auto line = [](const QString &column, const QString &value) {
        return QStringLiteral("WHERE %1 LIKE %2")
            .arg(lookup::SearchClause::withoutAccents(column, lookup::SearchClause::CaseMode::Identical),
                 lookup::SearchClause::withoutAccents(value, lookup::SearchClause::CaseMode::Identical));
    };
    const QString upper = line(QStringLiteral("UPPER(\"Descrição\")"), QStringLiteral("UPPER(:VALOR)"));
    const QString lower = line(QStringLiteral("LOWER(\"Descrição\")"), QStringLiteral("LOWER(:VALOR)"));
    const QString identical = line(QStringLiteral("\"Descrição\""), QStringLiteral(":VALOR"));
    QTest::newRow("upper case: otávio finds OTÁVIO")
        << QByteArray("RadioMaiuscula") << "otávio" << upper << "%otávio%"
        << std::optional<QStringList>(QStringList{"OAM"});
    QTest::newRow("upper case: otavio without the accent finds OTÁVIO")
        << QByteArray("RadioMaiuscula") << "otavio" << upper << "%otavio%"
        << std::optional<QStringList>(QStringList{"OAM"});
    QTest::newRow("upper case: araujo finds ARAÚJO")
        << QByteArray("RadioMaiuscula") << "araujo" << upper << "%araujo%"
        << std::optional<QStringList>(QStringList{"MAR"});
    QTest::newRow("upper case: ç and ã map as well")
        << QByteArray("RadioMaiuscula") << "exportação" << upper << "%exportação%"
        << std::optional<QStringList>(QStringList{"EXP"});
    QTest::newRow("upper case: exportacao finds Exportação")
        << QByteArray("RadioMaiuscula") << "exportacao" << upper << "%exportacao%"
        << std::optional<QStringList>(QStringList{"EXP"});
    QTest::newRow("lower case: OTÁVIO finds Otávio")
        << QByteArray("RadioMinuscula") << "OTÁVIO" << lower << "%OTÁVIO%"
        << std::optional<QStringList>(QStringList{"OAM"});
    QTest::newRow("lower case: ÁRAUJÓ finds ARAÚJO")
        << QByteArray("RadioMinuscula") << "ÁRAUJÓ" << lower << "%ÁRAUJÓ%"
        << std::optional<QStringList>(QStringList{"MAR"});
    // Without accents this compares otavio with OTAVIO, which still differ in case. Nothing
    // matches, the search does not close the dialog and no list comes back.
    QTest::newRow("identical keeps the case as typed")
        << QByteArray("RadioIdentico") << "otávio" << identical << "%otávio%" << std::optional<QStringList>();
    QTest::newRow("identical forgives the accent: OTAVIO finds OTÁVIO")
        << QByteArray("RadioIdentico") << "OTAVIO" << identical << "%OTAVIO%"
        << std::optional<QStringList>(QStringList{"OAM"});
}

void tst_PesquisaGlobal7Report::searchMapsAccentedLetters()
{
    QFETCH(QByteArray, caseMode);
    QFETCH(QString, typed);
    QFETCH(QString, line);
    QFETCH(QString, bound);
    QFETCH(std::optional<QStringList>, result);
    // Both rows have to be planted before Open runs the statement. Their names are accented words
    // in capitals, which the other destinations do not have.
    m_fixture->plant->destination(QStringLiteral("OAM"), QStringLiteral("OTÁVIO ALMEIDA MARTINS"));
    m_fixture->plant->destination(QStringLiteral("MAR"), QStringLiteral("MARIA ARAÚJO"));
    QStringList lines;
    QString value;
    openDestinations([&] {
        m_dialog->findChild<QRadioButton *>(QLatin1String(caseMode))->setChecked(true);
        child<QLineEdit>("Word_Search")->setText(typed);
        child<QToolButton>("B_Localiza")->click();
        lines = m_dialog->query.sql();
        value = m_dialog->query.boundValue(lookup::SearchClause::ValueParameter).toString();
    });
    QVERIFY(m_messages->texts().isEmpty());
    // Takes the two markers and the search line between them. The active condition stands after
    // the order marker and is not compared here.
    QCOMPARE(lines.mid(3, 3),
             (QStringList{lookup::SearchClause::WhereMarker, line, lookup::SearchClause::OrderByMarker}));
    QCOMPARE(value, bound);
    QCOMPARE(m_result, result);
}

// The lot picker: a short "Sequência" and a long "Propriedade Rural" share the grid by what they
// hold; a cell still too narrow shows its whole text as a tooltip, one that fits shows none.
void tst_PesquisaGlobal7Report::lotColumnsShareTheWidthByContent()
{
    int sequence = 0;
    int property = 0;
    QString wholeTip;
    int shared = 0;
    QString cutTip;
    bool tipOnWholeCell = true;
    openDestinations(
        [&] {
            auto *g = qobject_cast<lookup::DataSetGridView *>(grid());
            QVERIFY(g);
            sequence = g->columnWidth(1);
            property = g->columnWidth(2);
            // The data columns have the viewport less the tick column to share, and their widths
            // must add up to exactly that, with no gap and nothing to scroll.
            shared = g->viewport()->width() - lookup::DataSetGridView::TickColumnWidthPx;
            // Sends the event that a resting mouse would cause, at the middle of the cell in row
            // 0, and gives back the tooltip's text or an empty string when none is up.
            const auto tipAt = [&](int column) {
                const QPoint at = g->visualRect(m_dialog->DataSource1.index(0, column)).center();
                QHelpEvent help(QEvent::ToolTip, at, g->viewport()->mapToGlobal(at));
                QApplication::sendEvent(g->viewport(), &help);
                return QToolTip::isVisible() ? QToolTip::text() : QString();
            };
            wholeTip = tipAt(2);
            tipOnWholeCell = !tipAt(1).isEmpty();

            // The last column stretches to the grid's edge: narrowing it means widening the other.
            g->setColumnWidth(1, shared - 80);
            // The other column was widened to all but 80 pixels, so 80 are left for this text, too
            // few to show it whole.
            cutTip = tipAt(2);
            // Asking at a cell whose text fits takes the tooltip down. Qt hides it after a short
            // delay, hence the wait on the next line.
            tipAt(1);
            QTRY_VERIFY(!QToolTip::isVisible());
            m_dialog->B_CancelaClick();
        },
        Lots);
    QVERIFY2(wholeTip.isEmpty(), "the farm's name is not cut");
    QVERIFY2(sequence < property, qPrintable(QStringLiteral("%1 >= %2").arg(sequence).arg(property)));
    QCOMPARE(sequence + property, shared);
    QCOMPARE(cutTip, QStringLiteral("( UE ) OTÁVIO ALMEIDA MARTINS - FAZENDA BOA VISTA"));
    QVERIFY(!tipOnWholeCell);
}

void tst_PesquisaGlobal7Report::sharedWidths_data()
{
    QTest::addColumn<QList<int>>("needs");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("widths");
    // The needs add up to 200 and the room is 400, so each width is doubled: 50 to 100 and 150 to
    // 300.
    QTest::newRow("all fit: room shared in measure") << QList<int>{50, 150} << 400 << QList<int>{100, 300};
    // An even share would be 200. The column that needs 60 fits and keeps its width, and the other
    // gets the remaining 340.
    QTest::newRow("too little: the narrow one keeps its width")
        << QList<int>{60, 500} << 400 << QList<int>{60, 340};
    // The need of 60 is below the even share of 133 and is met. The other two divide the remaining
    // 340 into 170 each, although one needs 500 and the other 300.
    QTest::newRow("too little: the wide ones share evenly")
        << QList<int>{500, 60, 300} << 400 << QList<int>{170, 60, 170};
    // The room of 201 cannot be halved evenly; the odd pixel goes to the last column, so that the
    // widths still add up to the room.
    QTest::newRow("none fits an even share") << QList<int>{300, 301} << 201 << QList<int>{100, 101};
}

void tst_PesquisaGlobal7Report::sharedWidths()
{
    QFETCH(QList<int>, needs);
    QFETCH(int, width);
    QFETCH(QList<int>, widths);
    QCOMPARE(lookup::DataSetGridView::sharedWidths(needs, width), widths);
}

// OK1 and Localizar1 both show Enter, and each is looked for in its own popup menu, so the same
// key label does not stand for two actions in one of the checked places.
void tst_PesquisaGlobal7Report::menusSayEnter()
{
    const auto label = [](const QAction *action) {
        return action->shortcut().toString(QKeySequence::NativeText);
    };
    QCOMPARE(label(m_dialog->Pesquisar1), QStringLiteral("F3"));
    QCOMPARE(label(m_dialog->OK1), QStringLiteral("Enter"));
    QCOMPARE(label(m_dialog->Cancela1), QStringLiteral("Esc"));
    QCOMPARE(label(m_dialog->Localizar1), QStringLiteral("Enter"));
    QVERIFY(m_dialog->PopupMenu1->actions().contains(m_dialog->OK1));
    QVERIFY(m_dialog->PopupMenu2->actions().contains(m_dialog->Localizar1));
}

QTEST_MAIN(tst_PesquisaGlobal7Report)
#include "tst_pesquisaglobal7report.moc"
