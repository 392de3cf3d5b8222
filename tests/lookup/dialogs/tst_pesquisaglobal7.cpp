/*
 * Drives the single-result lookup dialog against a planted database and checks what Open returns,
 * which SQL it runs and which messages it raises. A case first hands whileShown a step and then
 * calls Open; the step runs while the dialog is up, works its controls and copies what it sees
 * into locals, which are mostly compared after Open has returned. Field, result and operator
 * numbers given to Open count from 1, as do record numbers, while grid columns and model rows
 * count from 0.
 */
#include "db/error.h"
#include "library/messages.h"
#include "lookup/dialogs/C_PesquisaGlobal7.h"
#include "lookupfixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

using library::Messages;

namespace {

// A numeric column beside the texts: the length of each description (China 5, Rússia 6, Exportação 10,
// Cota Hilton 11, União Européia 14).
const QString DestinationsWithLength = QStringLiteral(
    "SELECT SIGLA, DESCRICAO, LENGTH(DESCRICAO) TAMANHO FROM ORVEN_PEC.DESTINO_ABATE ORDER BY SIGLA");

// Sorted by SIGLA the rows are CHI, EXP, HIL, RUS, UE, and the record numbers in the cases refer
// to this order. CLASSE is null for EXP, so this column can tell an unfiltered list from one that
// was compared.
const QString Destinations = QStringLiteral("SELECT SIGLA, DESCRICAO, CLASSIFICACAO_RASTREABILIDADE CLASSE "
                                            "FROM ORVEN_PEC.DESTINO_ABATE ORDER BY SIGLA");

// Tells whether the call ends in a db::Error. An exception of another type is not caught here and
// passes on to the test.
bool throwsDbError(const std::function<void()> &call)
{
    try {
        call();
    } catch (const db::Error &) {
        return true;
    }
    return false;
}

} // namespace

// QtTest runs init() and cleanup() around each data row too, so a row gets its own fixture, dialog
// and message recorder and sees nothing of the search text or case mode left by another.
class tst_PesquisaGlobal7 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void singleStyleHasNoSearch();
    void searchOutcome_data();
    void searchOutcome();
    void typedTextIsOnlyEverBound_data();
    void typedTextIsOnlyEverBound();
    void enterInSearchBoxAcceptsSingleMatch();
    void titleClickKeepsSearchAndSearchKeepsOrder();
    void quoteIdentifier_data();
    void quoteIdentifier();
    void titleWithOddNameSortsByIt();
    void rowIdHiddenButCountedByDefaultField();
    void okOnEmptyGridReturnsNull();
    void orderFieldIsTrimmed();
    void failedSearchIsReportedAndDialogStays();
    void failingStatementReachesCaller();
    void searchStateCarriesOver();
    void menusSayEnter();
    void numericColumnGetsANumber_data();
    void numericColumnGetsANumber();

private:
    // Finds a control by object name and type. A name or type that does not match gives null, so a
    // control renamed in the dialog has to be renamed in the cases too.
    template <typename T> T *child(const char *name) { return m_dialog->findChild<T *>(QLatin1String(name)); }
    QStringList column(int field) const;
    void setCaseMode(const char *radio) { child<QRadioButton>(radio)->setChecked(true); }
    // Calls the search handler directly, so the search is complete when this returns and the
    // caller can read the grid on its next line.
    void search(const QString &text)
    {
        child<QLineEdit>("Word_Search")->setText(text);
        m_dialog->B_LocalizaClick();
    }

    // The dialog is built on the fixture's connection, so it has to be created after the fixture
    // and destroyed before it.
    std::unique_ptr<LookupFixture> m_fixture;
    std::unique_ptr<TF_PesquisaGlobal7> m_dialog;
    std::unique_ptr<Messages::Recorder> m_messages;
};

void tst_PesquisaGlobal7::init()
{
    m_fixture = std::make_unique<LookupFixture>();
    m_dialog = std::make_unique<TF_PesquisaGlobal7>(*m_fixture->connection);
    m_messages = std::make_unique<Messages::Recorder>();
}

void tst_PesquisaGlobal7::cleanup()
{
    m_messages.reset();
    m_dialog.reset();
    m_fixture.reset();
}

// Collects the text shown in one column, row by row, in the grid's present order. The field is the
// model's zero-based column, so 0 is SIGLA where Open would call it field 1.
QStringList tst_PesquisaGlobal7::column(int field) const
{
    QStringList values;
    for (int row = 0; row < m_dialog->DataSource1.rowCount(); ++row)
        values << m_dialog->DataSource1.displayText(row, field);
    return values;
}

// The pgSingle style offers the grid without search controls, and Return in the grid accepts.
// Record 2 is EXP and result field 2 is DESCRICAO, which together give Exportação.
void tst_PesquisaGlobal7::singleStyleHasNoSearch()
{
    QAbstractItemModelTester tester(&m_dialog->DataSource1,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Each local starts with the value that fails, so a step that never runs, or that leaves early
    // at the focus check, cannot pass unnoticed.
    int rows = -1;
    bool panelShown = true;
    bool gridFocused = false;
    whileShown(m_dialog.get(), [&] {
        rows = m_dialog->cdsMain.recordCount();
        panelShown = child<QWidget>("Panel1")->isVisible() || child<QWidget>("B_Localiza")->isVisible();
        QTRY_VERIFY(child<QWidget>("DBGrid1")->hasFocus());
        gridFocused = true;
        // F3 is the search key. With no search on offer it has to leave the statement as it was.
        const QStringList before = m_dialog->query.sql();
        QTest::keyClick(m_dialog.get(), Qt::Key_F3);
        QCOMPARE(m_dialog->query.sql(), before);
        m_dialog->cdsMain.moveTo(2);
        QTest::keyClick(child<QWidget>("DBGrid1"), Qt::Key_Return);
    });
    const QVariant result = m_dialog->Open(Destinations, 2, 1, 1, pgSingle, QString());
    QCOMPARE(rows, 5);
    QVERIFY(!panelShown);
    QVERIFY(gridFocused);
    QCOMPARE(result, QVariant(QStringLiteral("Exportação")));
    // The data set is closed by the time Open returns, so the result must have been read from the
    // row before that.
    QVERIFY(!m_dialog->cdsMain.isActive());
}

// An invalid result stands for a dialog that is still open after the search, because only a single
// match closes it. The operator numbers include 1 for starting with, 3 for containing, 4 for
// equal, 5 for less than and 9 for different from.
void tst_PesquisaGlobal7::searchOutcome_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("caseMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QVariant>("result");

    const QVariant stillOpen;
    QTest::newRow("one match closes with that row") << 2 << 3 << QByteArray("RadioMaiuscula") << "hil"
                                                    << QStringList{"HIL"} << QVariant(QStringLiteral("HIL"));
    // The letter i is in China, Cota Hilton, Rússia and União Européia but not in Exportação, so
    // four rows remain.
    QTest::newRow("several matches stay on the first") << 2 << 3 << QByteArray("RadioMaiuscula") << "i"
                                                       << QStringList{"CHI", "HIL", "RUS", "UE"} << stillOpen;
    QTest::newRow("no match leaves an empty grid")
        << 1 << 4 << QByteArray("RadioMaiuscula") << "XX" << QStringList{} << stillOpen;
    QTest::newRow("blank text is no search: every row, nulls too")
        << 3 << 3 << QByteArray("RadioIdentico") << "" << QStringList{"CHI", "EXP", "HIL", "RUS", "UE"}
        << stillOpen;
    // Oracle treats an empty string as NULL, and a comparison with NULL is never true, so a blank
    // search passed on with = would empty the grid.
    QTest::newRow("blank text with = is no search either (Oracle binds it as NULL)")
        << 2 << 4 << QByteArray("RadioMaiuscula") << "   " << QStringList{"CHI", "EXP", "HIL", "RUS", "UE"}
        << stillOpen;
    // Both sides lose case and accents: the typed text becomes EXPORTACAO and so does Exportação,
    // and the start matches.
    QTest::newRow("upper mode forgives accents: exportacao finds Exportação")
        << 2 << 1 << QByteArray("RadioMaiuscula") << "exportacao" << QStringList{"EXP"}
        << QVariant(QStringLiteral("EXP"));
    QTest::newRow("upper mode forgives accents: chína finds China")
        << 2 << 4 << QByteArray("RadioMaiuscula") << "chína" << QStringList{"CHI"}
        << QVariant(QStringLiteral("CHI"));
    QTest::newRow("lower mode forgives accents: UNIAO finds União")
        << 2 << 1 << QByteArray("RadioMinuscula") << "UNIAO" << QStringList{"UE"}
        << QVariant(QStringLiteral("UE"));
    QTest::newRow("lower mode forgives accents: CÔTA finds Cota")
        << 2 << 1 << QByteArray("RadioMinuscula") << "CÔTA" << QStringList{"HIL"}
        << QVariant(QStringLiteral("HIL"));
    QTest::newRow("identical mode forgives accents: Russia finds Rússia")
        << 2 << 4 << QByteArray("RadioIdentico") << "Russia" << QStringList{"RUS"}
        << QVariant(QStringLiteral("RUS"));
    QTest::newRow("identical mode forgives accents: Chína finds China")
        << 2 << 1 << QByteArray("RadioIdentico") << "Chína" << QStringList{"CHI"}
        << QVariant(QStringLiteral("CHI"));
    // The typed text and Rússia differ in the case of the first letter, which this mode keeps, so
    // nothing is found although the accent would be forgiven.
    QTest::newRow("identical mode forgives accents, not case")
        << 2 << 1 << QByteArray("RadioIdentico") << "russia" << QStringList{} << stillOpen;
    QTest::newRow("upper mode maps accented letters: ção finds Exportação")
        << 2 << 3 << QByteArray("RadioMaiuscula") << "ção" << QStringList{"EXP"}
        << QVariant(QStringLiteral("EXP"));
    QTest::newRow("upper mode: rússia finds Rússia") << 2 << 1 << QByteArray("RadioMaiuscula") << "rússia"
                                                     << QStringList{"RUS"} << QVariant(QStringLiteral("RUS"));
    QTest::newRow("lower mode maps accented letters: UNIÃO finds União")
        << 2 << 1 << QByteArray("RadioMinuscula") << "UNIÃO EURO" << QStringList{"UE"}
        << QVariant(QStringLiteral("UE"));
    QTest::newRow("identical mode finds ção as typed")
        << 2 << 3 << QByteArray("RadioIdentico") << "ção" << QStringList{"EXP"}
        << QVariant(QStringLiteral("EXP"));
    QTest::newRow("lower mode compares lower-cased") << 2 << 2 << QByteArray("RadioMinuscula") << "CHINA"
                                                     << QStringList{"CHI"} << QVariant(QStringLiteral("CHI"));
    QTest::newRow("identical mode keeps case")
        << 2 << 1 << QByteArray("RadioIdentico") << "china" << QStringList{} << stillOpen;
    QTest::newRow("starting with, blanks trimmed") << 2 << 1 << QByteArray("RadioMaiuscula") << "  cota "
                                                   << QStringList{"HIL"} << QVariant(QStringLiteral("HIL"));
    QTest::newRow("less than") << 1 << 5 << QByteArray("RadioMaiuscula") << "HIL" << QStringList{"CHI", "EXP"}
                               << stillOpen;
    QTest::newRow("different from") << 1 << 9 << QByteArray("RadioMaiuscula") << "ue"
                                    << QStringList{"CHI", "EXP", "HIL", "RUS"} << stillOpen;
}

// Opens on the given field and operator, searches from inside the step and compares grid, messages
// and return value. Visibility is read right after the search, because once Open has returned the
// dialog is closed in either case.
void tst_PesquisaGlobal7::searchOutcome()
{
    QFETCH(int, field);
    QFETCH(int, op);
    QFETCH(QByteArray, caseMode);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QVariant, result);

    QStringList found;
    int recNo = -1;
    bool openAfterSearch = false;
    whileShown(m_dialog.get(), [&] {
        setCaseMode(caseMode.constData());
        search(text);
        found = column(0);
        recNo = m_dialog->cdsMain.recNo();
        openAfterSearch = m_dialog->isVisible();
    });
    const QVariant returned = m_dialog->Open(Destinations, 1, field, op, pgWordSearch, QString());
    QCOMPARE(found, rows);
    QVERIFY(m_messages->texts().isEmpty());
    QCOMPARE(returned, result);
    QCOMPARE(openAfterSearch, !result.isValid());
    // With several matches the first must be current, so that OK pressed at once takes the top
    // row. An empty or single result has no such choice to check.
    if (rows.size() > 1)
        QCOMPARE(recNo, 1);
}

// The bound column is the value as the parameter holds it. Operator 3 puts a percent sign on both
// sides, 1 only at the end and 4 none, so O'Brien becomes %O'Brien% under 3. The case stays as
// typed because the statement itself folds it.
void tst_PesquisaGlobal7::typedTextIsOnlyEverBound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("quote") << "O'Brien" << 3 << "%O'Brien%" << QStringList{};
    QTest::newRow("quote that closes a literal") << "' OR '1'='1" << 4 << "' OR '1'='1" << QStringList{};
    QTest::newRow("semicolon and a second statement")
        << "x'; DELETE FROM ORVEN_PEC.DESTINO_ABATE; --" << 3
        << "%x'; DELETE FROM ORVEN_PEC.DESTINO_ABATE; --%" << QStringList{};
    // This text equals a marker line of the statement itself, so it must not be taken for the
    // place where the clause goes.
    QTest::newRow("comment opener") << "/* Clausula ORDER BY */" << 3 << "%/* Clausula ORDER BY */%"
                                    << QStringList{};
    QTest::newRow("parameter lookalike") << ":SIGLA" << 4 << ":SIGLA" << QStringList{};
    // The pattern u%a% matches União Européia: a u, anything, an a, anything. In the next row _hi%
    // matches China, where the underscore takes the C.
    QTest::newRow("percent keeps its LIKE meaning") << "u%a" << 1 << "u%a%" << QStringList{"UE"};
    QTest::newRow("underscore keeps its LIKE meaning") << "_hi" << 1 << "_hi%" << QStringList{"CHI"};
}

void tst_PesquisaGlobal7::typedTextIsOnlyEverBound()
{
    QFETCH(QString, text);
    QFETCH(int, op);
    QFETCH(QString, bound);
    QFETCH(QStringList, rows);

    QStringList found;
    QString statement;
    whileShown(m_dialog.get(), [&] {
        search(text);
        found = column(0);
        statement = m_dialog->query.text();
        QCOMPARE(m_dialog->query.boundValue(QStringLiteral("VALOR")).toString(), bound);
    });
    // Operator 1 occurs only in the two wildcard rows, which need a description to match; the
    // others search SIGLA.
    const int field = op == 1 ? 2 : 1;
    m_dialog->Open(Destinations, 1, field, op, pgWordSearch, QString());
    QCOMPARE(found, rows);
    QVERIFY(m_messages->texts().isEmpty());
    QVERIFY(!statement.contains(text.trimmed().toUpper()));
    QVERIFY(statement.contains(QLatin1String("(:VALOR)")));

    // The count is made on a connection of its own, whose role is set up before the query runs.
    // Five rows left show that the typed DELETE was not carried out.
    db::Connection check;
    check.setDatabase(m_fixture->plant->serverName());
    plantdb::FixtureBuilder::enableRoleOnConnect(check);
    db::Query count(check);
    count.setSql(QStringLiteral("SELECT COUNT(*) N FROM ORVEN_PEC.DESTINO_ABATE"));
    QCOMPARE(count.open().rows.at(0).at(0).toInt(), 5);
}

// Return goes to the text box and not to a button: it has to start the search, and the one match,
// Cota Hilton, then closes the dialog with HIL.
void tst_PesquisaGlobal7::enterInSearchBoxAcceptsSingleMatch()
{
    whileShown(m_dialog.get(), [&] {
        auto *box = child<QLineEdit>("Word_Search");
        box->setFocus();
        box->setText(QStringLiteral("Hilton"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    const QVariant result = m_dialog->Open(Destinations, 1, 2, 3, pgWordSearch, QString());
    QCOMPARE(result, QVariant(QStringLiteral("HIL")));
}

// Search and order are separate clauses of one statement, and changing one must keep the other.
// All five descriptions contain an a, so the first search drops nothing; the second drops
// Exportação and stays sorted by DESCRICAO, the column of the clicked title.
void tst_PesquisaGlobal7::titleClickKeepsSearchAndSearchKeepsOrder()
{
    QStringList afterTitle;
    QStringList afterSecondSearch;
    QStringList lines;
    whileShown(m_dialog.get(), [&] {
        search(QStringLiteral("a"));
        m_dialog->DBGrid1TitleClick(1);
        afterTitle = column(1);
        search(QStringLiteral("i"));
        afterSecondSearch = column(1);
        lines = m_dialog->query.sql();
    });
    m_dialog->Open(Destinations, 1, 2, 3, pgWordSearch, QString());
    QCOMPARE(afterTitle, (QStringList{"China", "Cota Hilton", "Exportação", "Rússia", "União Européia"}));
    QCOMPARE(afterSecondSearch, (QStringList{"China", "Cota Hilton", "Rússia", "União Européia"}));
    // TRANSLATE replaces characters by their position in the two lists, so both need the same
    // length: 24 capitals and 24 small letters. A letter without a partner would be removed from
    // the text.
    const QString accents = QStringLiteral("'ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑáàâãäéèêëíìîïóòôõöúùûüçñ', "
                                           "'AAAAAEEEEIIIIOOOOOUUUUCNaaaaaeeeeiiiiooooouuuucn'");
    // The lines ahead of the WHERE marker are skipped. The placeholder stands twice and arg()
    // fills both, so the column and the value get the same mapping.
    QCOMPARE(lines.mid(3), (QStringList{"/* Clausula WHERE */",
                                        QStringLiteral("WHERE TRANSLATE(UPPER(\"DESCRICAO\"), %1) LIKE "
                                                       "TRANSLATE(UPPER(:VALOR), %1)")
                                            .arg(accents),
                                        "/* Clausula ORDER BY */", "ORDER BY \"DESCRICAO\""}));
}

// An inner double quote is doubled, which keeps it part of the name: A"B becomes "A""B".
// Undoubled, the quote in the third name would end the identifier after X and let the rest run on
// as SQL.
void tst_PesquisaGlobal7::quoteIdentifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain name") << "DESCRICAO"
                                << "\"DESCRICAO\"";
    QTest::newRow("inner quote doubled") << "A\"B"
                                         << "\"A\"\"B\"";
    QTest::newRow("name that tries to end the identifier") << "X\", 1 FROM DUAL --"
                                                           << "\"X\"\", 1 FROM DUAL --\"";
}

void tst_PesquisaGlobal7::quoteIdentifier()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(lookup::SearchClause::quoteIdentifier(name), quoted);
}

// The alias holds a semicolon, a comment start and brackets, and may reach ORDER BY only inside
// quotes. Sorted by description the codes read CHI, HIL, EXP, RUS, UE, which differs from the
// SIGLA order the dialog opens with, so the title click is seen to work.
void tst_PesquisaGlobal7::titleWithOddNameSortsByIt()
{
    const QString sql =
        QStringLiteral("SELECT SIGLA, DESCRICAO \"Nome; DROP -- (x)\" FROM ORVEN_PEC.DESTINO_ABATE");
    QStringList order;
    QString last;
    whileShown(m_dialog.get(), [&] {
        m_dialog->DBGrid1TitleClick(1);
        order = column(0);
        last = m_dialog->query.sql().last();
    });
    m_dialog->Open(sql, 1, 1, 3, pgWordSearch, QStringLiteral("SIGLA"));
    QCOMPARE(last, QStringLiteral("ORDER BY \"Nome; DROP -- (x)\""));
    QCOMPARE(order, (QStringList{"CHI", "HIL", "EXP", "RUS", "UE"}));
}

// ROWID counts as field 1 in the numbers given to Open, although neither the grid nor the field
// box shows it. So 3 preselects DESCRICAO, the second item of the box, and result field 2 is
// SIGLA, which is EXP on record 2.
void tst_PesquisaGlobal7::rowIdHiddenButCountedByDefaultField()
{
    QStringList items;
    QString selected;
    bool rowIdShown = true;
    whileShown(m_dialog.get(), [&] {
        auto *fields = child<QComboBox>("ComboBox1");
        for (int i = 0; i < fields->count(); ++i)
            items << fields->itemText(i);
        selected = fields->currentText();
        rowIdShown = !child<QTableView>("DBGrid1")->isColumnHidden(0);
        m_dialog->cdsMain.moveTo(2);
        m_dialog->B_OKClick();
    });
    const QVariant result =
        m_dialog->Open(QStringLiteral("SELECT ROWID, SIGLA, DESCRICAO FROM ORVEN_PEC.DESTINO_ABATE"), 2, 3, 3,
                       pgWordSearch, QStringLiteral("SIGLA"));
    QCOMPARE(items, (QStringList{"SIGLA", "DESCRICAO"}));
    QCOMPARE(selected, QStringLiteral("DESCRICAO"));
    QVERIFY(!rowIdShown);
    QCOMPARE(result, QVariant(QStringLiteral("EXP")));
}

// OK without a row and Cancel both give a null value, so a caller cannot tell the two apart.
void tst_PesquisaGlobal7::okOnEmptyGridReturnsNull()
{
    whileShown(m_dialog.get(), [&] {
        search(QStringLiteral("nothing like this"));
        m_dialog->B_OKClick();
    });
    QVERIFY(m_dialog->Open(Destinations, 1, 2, 3, pgWordSearch, QString()).isNull());

    whileShown(m_dialog.get(), [&] { m_dialog->B_CancelaClick(); });
    QVERIFY(m_dialog->Open(Destinations, 1, 2, 3, pgWordSearch, QString()).isNull());
}

// The blanks have to go before the name is quoted; inside the quotes they would belong to the
// name, and Oracle would look for another column.
void tst_PesquisaGlobal7::orderFieldIsTrimmed()
{
    QStringList order;
    whileShown(m_dialog.get(), [&] { order = column(1); });
    m_dialog->Open(Destinations, 1, 1, 1, pgSingle, QStringLiteral("  DESCRICAO "));
    QCOMPARE(m_dialog->query.sql().last(), QStringLiteral("ORDER BY \"DESCRICAO\""));
    QCOMPARE(order, (QStringList{"China", "Cota Hilton", "Exportação", "Rússia", "União Européia"}));
}

// A refused search must end as a message, not as an exception out of Open, and must leave the
// dialog usable with its old rows.
void tst_PesquisaGlobal7::failedSearchIsReportedAndDialogStays()
{
    bool stillOpen = false;
    bool normalCursor = false;
    QStringList lines;
    int rows = -1;
    whileShown(m_dialog.get(), [&] {
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("x"));
        child<QToolButton>("B_Localiza")->click();
        stillOpen = m_dialog->isVisible();
        // An override cursor applies to the whole application, so none may be left behind after a
        // refusal.
        normalCursor = QGuiApplication::overrideCursor() == nullptr;
        lines = m_dialog->query.sql();
        rows = m_dialog->cdsMain.recordCount();
    });
    // No search field: the preselection is beyond the three fields. The search is refused before a
    // statement with an empty column name is formed.
    m_dialog->Open(Destinations, 1, 7, 3, pgWordSearch, QString());
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("Escolha o campo da pesquisa.")});
    QCOMPARE(m_messages->messages().at(0).kind, Messages::Kind::Error);
    QVERIFY(stillOpen);
    QVERIFY(normalCursor);
    QCOMPARE(lines.mid(3), (QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    QCOMPARE(rows, 5);
}

// A statement that cannot run and a result field that does not exist both have to reach the caller
// as db::Error.
void tst_PesquisaGlobal7::failingStatementReachesCaller()
{
    bool shown = false;
    // The zero timer fires in the first event loop that runs. If Open showed the dialog, the timer
    // would record that and reject it, so the test could not hang; otherwise it fires in
    // processEvents() below and finds the dialog hidden.
    QTimer::singleShot(0, m_dialog.get(), [&] {
        shown = m_dialog->isVisible();
        m_dialog->reject();
    });
    QVERIFY(throwsDbError([&] {
        m_dialog->Open(QStringLiteral("SELECT NADA FROM ORVEN_PEC.NAO_EXISTE"), 1, 1, 1, pgWordSearch,
                       QString());
    }));
    QCoreApplication::processEvents();
    QVERIFY(!shown);

    // The statement has three columns, so there is no result field 4, and Open throws although the
    // rows themselves can be read.
    whileShown(m_dialog.get(), [&] { m_dialog->B_OKClick(); });
    QVERIFY(throwsDbError([&] { m_dialog->Open(Destinations, 4, 1, 1, pgSingle, QString()); }));
}

// The dialog object is kept between calls. The first step types and picks a mode without
// searching; the second Open must find both, with the text selected so that typing replaces it,
// and F3 can search at once. In identical mode Ch occurs in China only, which gives CHI.
void tst_PesquisaGlobal7::searchStateCarriesOver()
{
    whileShown(m_dialog.get(), [&] {
        setCaseMode("RadioIdentico");
        child<QLineEdit>("Word_Search")->setText(QStringLiteral("Ch"));
    });
    m_dialog->Open(Destinations, 1, 2, 3, pgWordSearch, QString());

    QString text;
    bool identical = false;
    bool searchEnabled = false;
    whileShown(m_dialog.get(), [&] {
        text = child<QLineEdit>("Word_Search")->text();
        identical = child<QRadioButton>("RadioIdentico")->isChecked();
        searchEnabled = child<QToolButton>("B_Localiza")->isEnabled();
        QCOMPARE(child<QLineEdit>("Word_Search")->selectedText(), text);
        QTest::keyClick(m_dialog.get(), Qt::Key_F3);
    });
    const QVariant result = m_dialog->Open(Destinations, 1, 2, 3, pgWordSearch, QString());
    QCOMPARE(text, QStringLiteral("Ch"));
    QVERIFY(identical);
    QVERIFY(searchEnabled);
    QCOMPARE(result, QVariant(QStringLiteral("CHI")));
}

// Qt names Key_Return "Return" and Key_Enter "Enter", so the label shows which of the two keys the
// action carries.
void tst_PesquisaGlobal7::menusSayEnter()
{
    QCOMPARE(m_dialog->OK1->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Enter"));
    QCOMPARE(m_dialog->Localizar1->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Enter"));
}

// Numbers are read with a decimal comma and with dots between groups of three digits: 10,0 is the
// whole number 10 and 1.000 is 1000, while 10.5 and 1.00 are refused. A refused text leaves all
// five rows and brings a message.
void tst_PesquisaGlobal7::numericColumnGetsANumber_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");

    QTest::newRow("whole number") << 4 << "10" << QVariant(qlonglong(10)) << QStringList{"EXP"} << "";
    QTest::newRow("decimal comma with zero decimals is the whole number")
        << 4 << " 10,0 " << QVariant(qlonglong(10)) << QStringList{"EXP"} << "";
    // The lengths 11 and 14 lie above 10,5, so HIL and UE remain, and Exportação with 10 is out.
    QTest::newRow("decimal comma") << 7 << "10,5" << QVariant(10.5) << QStringList{"HIL", "UE"} << "";
    QTest::newRow("thousands dots") << 5 << "1.000" << QVariant(qlonglong(1000))
                                    << QStringList{"CHI", "EXP", "HIL", "RUS", "UE"} << "";
    QTest::newRow("negative") << 7 << "-3" << QVariant(qlonglong(-3))
                              << QStringList{"CHI", "EXP", "HIL", "RUS", "UE"} << "";
    // Containing works on the digits as text: 10, 11 and 14 have a 1, while 5 and 6 do not.
    QTest::newRow("containing compares the digits")
        << 3 << "1" << QVariant(QStringLiteral("%1%")) << QStringList{"EXP", "HIL", "UE"} << "";
    const QString expected =
        QStringLiteral("A pesquisa em \"TAMANHO\" espera um número: \"%1\" não é um número "
                       "(por exemplo 101, 1.234 ou 12,5).");
    QTest::newRow("letters are refused before any statement")
        << 4 << "abc" << QVariant() << QStringList{"CHI", "EXP", "HIL", "RUS", "UE"} << expected.arg("abc");
    QTest::newRow("a dot as decimal point is refused")
        << 4 << "10.5" << QVariant() << QStringList{"CHI", "EXP", "HIL", "RUS", "UE"} << expected.arg("10.5");
    QTest::newRow("misplaced thousands dots are refused")
        << 4 << "1.00" << QVariant() << QStringList{"CHI", "EXP", "HIL", "RUS", "UE"} << expected.arg("1.00");
}

// Tells three endings apart: a refused text, a bound number and a bound text. Operator numbers
// start at 1 and the operators() list at 0, hence the op - 1 when the expected condition is put
// together.
void tst_PesquisaGlobal7::numericColumnGetsANumber()
{
    QFETCH(int, op);
    QFETCH(QString, text);
    QFETCH(QVariant, bound);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);

    QStringList found;
    QVariant value;
    QString statement;
    whileShown(m_dialog.get(), [&] {
        child<QLineEdit>("Word_Search")->setText(text);
        child<QToolButton>("B_Localiza")->click();
        found = column(0);
        value = m_dialog->query.boundValue(QStringLiteral("VALOR"));
        statement = m_dialog->query.text();
    });
    m_dialog->Open(DestinationsWithLength, 1, 3, op, pgWordSearch, QString());
    QCOMPARE(found, rows);
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // A refused text ends the case here, since no value was bound that could be compared.
    if (!message.isEmpty()) {
        // the grid keeps its rows and the statement was not touched
        QVERIFY(!statement.contains(QLatin1String(":VALOR")));
        return;
    }
    QCOMPARE(value, bound);
    // never a text against the number column: a number, or the column's own digits as text
    if (bound.typeId() == QMetaType::QString)
        QVERIFY(statement.contains(QLatin1String("TO_CHAR(\"TAMANHO\") LIKE :VALOR")));
    else
        QVERIFY(statement.contains(
            QStringLiteral("\"TAMANHO\" %1 :VALOR").arg(lookup::SearchClause::operators().at(op - 1))));
}

QTEST_MAIN(tst_PesquisaGlobal7)
#include "tst_pesquisaglobal7.moc"
