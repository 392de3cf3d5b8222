/*
 * Tests the library's database helpers against a small plant database: the staging list
 * ORVEN.CLAUSULA_IN, text and SQL replacement, the company logo and the server clock. The first
 * slot builds the database and opens one session, which the tests share through Global_Library. A
 * staging test calls a helper and then reads the rows back with a query of its own. Refusals by
 * the database are provoked with temporary triggers, and the connection's statement counter shows
 * how much a call sends. Tests that use neighbouring keys must clear those themselves.
 */
#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/databasehelpers.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"
#include "plantdb/plantauthorizer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

// A staging key no other list of the library uses.
constexpr int TestKey = 9;

// One staged row as read back. The columns stay QVariant so that a null can be told from a zero or
// an empty text.
struct StagedRow
{
    QVariant numero;
    QVariant caracter;
    QVariant data;
};

// ROWID order stands for insertion order, so callers can compare the result with their input list
// index by index.
QList<StagedRow> staged(int key)
{
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(QStringLiteral(
        "SELECT NUMERO, CARACTER, DATA FROM ORVEN.CLAUSULA_IN WHERE CHAVE = :k ORDER BY ROWID"));
    query.bindInteger(QStringLiteral("k"), key);
    db::DataSet &data = query.openDataSet();
    QList<StagedRow> rows;
    for (data.first(); !data.eof(); data.next())
        rows.append({data.field(0).asVariant(), data.field(1).asVariant(), data.field(2).asVariant()});
    return rows;
}

bool operator==(const StagedRow &a, const StagedRow &b)
{
    return a.numero == b.numero && a.caracter == b.caracter && a.data == b.data;
}

// Runs a statement on the session's own connection, below the dialect (a trigger on the staging list,
// the plant's DBA's doing).
bool raw(const QString &sql)
{
    // The trigger must be made on this connection: SQLite shows a TEMP trigger only to the
    // connection that created it, and the staging helpers insert through the same session.
    QSqlQuery q(Global_Library->DBXConnection.sqlDatabase());
    bool done = false;
    plantdb::PlantAuthorizer::asOwner(Global_Library->DBXConnection.sqlDatabase(),
                                      [&] { done = q.exec(sql); });
    if (!done)
        qWarning() << q.lastError().text();
    return done;
}

// Builds a repeatable list for one column. Numbers mix integers and fractions: i = 0 gives -50, i
// = 1 gives 0.25, i = 3 gives 111 - 50 = 61. Every fifth text has an apostrophe and an accented
// letter, which would break SQL built by plain pasting. Any other kind gives date-times.
QVariantList listOf(const QString &kind, int count)
{
    QVariantList values;
    for (int i = 0; i < count; ++i) {
        if (kind == QLatin1String("number"))
            values.append(i % 3 == 0 ? QVariant((i * 37) % 1009 - 50) : QVariant(i * 0.25));
        else if (kind == QLatin1String("text"))
            values.append(i % 5 == 0 ? QStringLiteral("D'Ávila %1").arg(i % 7)
                                     : QStringLiteral("UE%1").arg(i));
        else
            values.append(QDateTime(QDate(2026, 1, 1).addDays(i % 400), QTime(i % 24, i % 60, 0)));
    }
    return values;
}

// A running total for the session, so only the difference between two readings means something.
qint64 statementsSent()
{
    return Global_Library->DBXConnection.traffic().statements;
}

} // namespace

// Qt Test runs these slots in the order declared and calls init() before each test and each data
// row. A slot ending in _data fills the table for the test of that name.
class tst_DatabaseHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void insertClausulaInPicksTheColumnByTag_data();
    void insertClausulaInPicksTheColumnByTag();
    void insertClausulaInRejectsOtherTags_data();
    void insertClausulaInRejectsOtherTags();
    void clearClausulaInClearsOnlyItsKey();
    void listGoesInChunksAsSingleInsertsWould_data();
    void listGoesInChunksAsSingleInsertsWould();
    void listWithAnUnsupportedTagStagesNothing();
    void refusedChunkFailsAsASingleInsert();
    void countedTextsSkipOnlyTheRefusedValue();
    void replaceAllText_data();
    void replaceAllText();
    void replaceInSQL_data();
    void replaceInSQL();
    void logoOfTheCurrentCompany_data();
    void logoOfTheCurrentCompany();
    void serverClock();

private:
    QTemporaryDir m_dir;
};

void tst_DatabaseHelpers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QString serverName;
    {
        // The builder lives only in this block and is gone before the library connects, so the
        // server name is copied out first. Company 13 deliberately gets no logo.
        FixtureBuilder fb(m_dir.filePath(QStringLiteral("plant.db")));
        fb.company(12).logo(FixtureBuilder::bitmap(QColor(0, 128, 0), 40, 20));
        fb.company(13);
        fb.company(14).logo(QByteArray("not a bitmap at all"));
        serverName = fb.serverName();
    }
    Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                .arg(serverName, FixtureBuilder::User));
}

void tst_DatabaseHelpers::cleanupTestCase()
{
    Library::exit();
}

// A test may leave rows under TestKey or another company selected, as the logo test does, so both
// are reset here. TestKey + 1 and TestKey + 2 are not touched.
void tst_DatabaseHelpers::init()
{
    ClearClausulaIn(TestKey);
    Global_Library->SetEmpresa(12);
}

void tst_DatabaseHelpers::insertClausulaInPicksTheColumnByTag_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    const QDateTime stamp(QDate(2026, 3, 2), QTime(10, 20, 30));
    QTest::newRow("32-bit integer -> NUMERO") << QVariant(int(42)) << "NUMERO" << QVariant(42);
    QTest::newRow("16-bit integer -> NUMERO") << QVariant::fromValue(short(-7)) << "NUMERO" << QVariant(-7);
    // 200 does not fit a signed byte: read as signed it would come back as -56.
    QTest::newRow("unsigned 8-bit -> NUMERO") << QVariant::fromValue(uchar(200)) << "NUMERO" << QVariant(200);
    QTest::newRow("64-bit float -> NUMERO") << QVariant(2.5) << "NUMERO" << QVariant(2.5);
    QTest::newRow("32-bit float -> NUMERO") << QVariant(0.25f) << "NUMERO" << QVariant(0.25);
    QTest::newRow("Unicode text -> CARACTER")
        << QVariant(QStringLiteral("União")) << "CARACTER" << QVariant(QStringLiteral("União"));
    QTest::newRow("8-bit text -> CARACTER")
        << QVariant(QByteArray("UE")) << "CARACTER" << QVariant(QStringLiteral("UE"));
    QTest::newRow("date-time -> DATA") << QVariant(stamp) << "DATA" << QVariant(stamp);
    QTest::newRow("date -> DATA") << QVariant(QDate(2026, 3, 2)) << "DATA"
                                  << QVariant(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
}

void tst_DatabaseHelpers::insertClausulaInPicksTheColumnByTag()
{
    QFETCH(QVariant, value);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    InsertClausulaIn(TestKey, value);
    const QList<StagedRow> rows = staged(TestKey);
    QCOMPARE(rows.size(), 1);
    const StagedRow &row = rows.first();
    // Checks all three columns, not just the expected one: the named column must hold a value and
    // the other two must be null.
    QCOMPARE(row.numero.isNull(), column != QLatin1String("NUMERO"));
    QCOMPARE(row.caracter.isNull(), column != QLatin1String("CARACTER"));
    QCOMPARE(row.data.isNull(), column != QLatin1String("DATA"));
    if (column == QLatin1String("NUMERO"))
        QCOMPARE(row.numero.toDouble(), stored.toDouble());
    else if (column == QLatin1String("CARACTER"))
        QCOMPARE(row.caracter.toString(), stored.toString());
    else
        QCOMPARE(row.data.toDateTime(), stored.toDateTime());
}

// The type decides, not the size of the number: 5 would fit NUMERO, yet it is refused as signed
// 8-bit, unsigned 16-bit or 32-bit, or 64-bit, whereas int, short and uchar are accepted.
void tst_DatabaseHelpers::insertClausulaInRejectsOtherTags_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty") << QVariant();
    QTest::newRow("null") << QVariant::fromValue(nullptr);
    QTest::newRow("boolean") << QVariant(true);
    QTest::newRow("signed 8-bit") << QVariant::fromValue<signed char>(5);
    QTest::newRow("unsigned 16-bit") << QVariant::fromValue(ushort(5));
    QTest::newRow("unsigned 32-bit") << QVariant(uint(5));
    QTest::newRow("64-bit integer") << QVariant(qlonglong(5));
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("UE")});
}

void tst_DatabaseHelpers::insertClausulaInRejectsOtherTags()
{
    QFETCH(QVariant, value);
    // One good row goes in first, so the count of 1 at the end shows both that the refused value
    // added nothing and that the earlier row survived.
    InsertClausulaIn(TestKey, 1);
    try {
        InsertClausulaIn(TestKey, value);
        QFAIL("the value should have been refused");
    } catch (const db::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
    }
    QCOMPARE(staged(TestKey).size(), 1);
}

void tst_DatabaseHelpers::clearClausulaInClearsOnlyItsKey()
{
    ClearClausulaIn(TestKey + 1);
    InsertClausulaIn(TestKey, 3);
    InsertClausulaIn(TestKey, 4);
    InsertClausulaIn(TestKey + 1, QStringLiteral("UE"));
    ClearClausulaIn(TestKey);
    QCOMPARE(staged(TestKey).size(), 0);
    QCOMPARE(staged(TestKey + 1).size(), 1);
    ClearClausulaIn(TestKey); // a key without rows
    QCOMPARE(staged(TestKey + 1).size(), 1);
    ClearClausulaIn(TestKey + 1);
}

// The statement counts follow from chunks of 500 values: 999 is a full chunk plus 499 values
// padded to a full one, 1001 is two chunks plus a single insert, 2500 is five chunks.
void tst_DatabaseHelpers::listGoesInChunksAsSingleInsertsWould_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("statements");
    QTest::newRow("no value: nothing sent") << "number" << 0 << 0;
    QTest::newRow("one value: the single insert") << "text" << 1 << 1;
    QTest::newRow("a few texts") << "text" << 7 << 1;
    QTest::newRow("999 numbers: a full chunk and a padded one") << "number" << 999 << 2;
    QTest::newRow("1000 dates: two full chunks") << "date" << 1000 << 2;
    QTest::newRow("1001 texts: the last value alone") << "text" << 1001 << 3;
    QTest::newRow("2500 numbers") << "number" << 2500 << 5;
    QTest::newRow("2500 dates") << "date" << 2500 << 5;
}

void tst_DatabaseHelpers::listGoesInChunksAsSingleInsertsWould()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(int, statements);
    const QVariantList values = listOf(kind, count);
    ClearClausulaIn(TestKey + 1);
    InsertClausulaIn(TestKey + 1, QStringLiteral("another list"));
    for (const QVariant &value : values)
        InsertClausulaIn(TestKey + 2, value);

    // Read after the reference rows are in, and again before staged() sends its query, so the
    // difference covers the list insert alone.
    const qint64 before = statementsSent();
    InsertClausulaInList(TestKey, values);
    QCOMPARE(statementsSent() - before, statements);

    const QList<StagedRow> expected = staged(TestKey + 2);
    QCOMPARE(expected.size(), count);
    const QList<StagedRow> rows = staged(TestKey);
    QCOMPARE(rows.size(), count);
    for (int i = 0; i < count; ++i)
        QVERIFY2(rows.at(i) == expected.at(i), qPrintable(QStringLiteral("row %1 differs").arg(i)));
    QCOMPARE(staged(TestKey + 1).size(), 1); // another key keeps its list
    ClearClausulaIn(TestKey + 1);
    ClearClausulaIn(TestKey + 2);
}

void tst_DatabaseHelpers::listWithAnUnsupportedTagStagesNothing()
{
    const qint64 before = statementsSent();
    try {
        // The boolean comes third, after two acceptable values, so a helper that staged values as
        // it went would leave rows behind.
        InsertClausulaInList(TestKey, {QVariant(1), QVariant(2), QVariant(true), QVariant(4)});
        QFAIL("the boolean should have been refused");
    } catch (const db::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
    }
    // An unchanged counter shows that the whole list is checked before the first statement goes
    // out. It is compared before staged(), which sends a query of its own.
    QCOMPARE(statementsSent(), before);
    QCOMPARE(staged(TestKey).size(), 0);
}

void tst_DatabaseHelpers::refusedChunkFailsAsASingleInsert()
{
    // raw() works below the dialect, so the table has its SQLite name, ORVEN__CLAUSULA_IN. The
    // literal 9 must match TestKey. RAISE(ABORT) undoes the statement that hit it and keeps the
    // earlier ones, so a refused chunk loses all its rows.
    QVERIFY(raw(QStringLiteral("CREATE TEMP TRIGGER recusa_1500 BEFORE INSERT ON ORVEN__CLAUSULA_IN "
                               "WHEN NEW.CHAVE = 9 AND NEW.NUMERO = 1500 "
                               "BEGIN SELECT RAISE(ABORT, 'ORA-20001: câmara recusada'); END")));
    // Turns a call into its error text. The marker for a call that did not throw cannot equal the
    // database message expected below.
    const auto message = [](const std::function<void()> &run) {
        try {
            run();
        } catch (const db::Error &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    const QString single = message([] { InsertClausulaIn(TestKey, 1500); });
    QVERIFY2(single.startsWith(QStringLiteral("ORA-20001: câmara recusada")), qPrintable(single));
    QVariantList values;
    // Value and index are the same, so with chunks of 500 the refused 1500 is the first value of
    // the fourth chunk.
    for (int i = 0; i < 2500; ++i)
        values.append(i);
    QCOMPARE(message([&] { InsertClausulaInList(TestKey, values); }), single);
    // the chunks before the refused one stay staged; nothing after it
    QCOMPARE(staged(TestKey).size(), 1500 / ClausulaInChunk * ClausulaInChunk);
    QVERIFY(raw(QStringLiteral("DROP TRIGGER recusa_1500")));
}

void tst_DatabaseHelpers::countedTextsSkipOnlyTheRefusedValue()
{
    QVERIFY(raw(QStringLiteral("CREATE TEMP TRIGGER recusa_hem BEFORE INSERT ON ORVEN__CLAUSULA_IN "
                               "WHEN NEW.CHAVE = 9 AND NEW.CARACTER = 'HEM' "
                               "BEGIN SELECT RAISE(ABORT, 'ORA-12899: valor grande demais'); END")));
    QStringList texts;
    // The refused text sits at index 1100 and the rest cycle through 0 to 29, so duplicates must
    // be kept and the values on both sides of the refused one must survive: 1199 rows in input
    // order.
    for (int i = 0; i < 1200; ++i)
        texts.append(i == 1100 ? QStringLiteral("HEM") : QString::number(i % 30));
    InsertClausulaInQtde(TestKey, texts, 1, RefusedValues::Skip);
    texts.removeAt(1100);
    const QList<StagedRow> rows = staged(TestKey);
    QCOMPARE(rows.size(), texts.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).caracter.toString(), texts.at(i));
        QCOMPARE(rows.at(i).numero.toDouble(), 1.0);
    }
    ClearClausulaIn(TestKey);
    // Without the Skip argument the same refusal must reach the caller as an exception.
    QVERIFY_THROWS_EXCEPTION(db::Error,
                             InsertClausulaInQtde(TestKey, {QStringLiteral("A"), QStringLiteral("HEM")}, 1));
    QVERIFY(raw(QStringLiteral("DROP TRIGGER recusa_hem")));
}

void tst_DatabaseHelpers::replaceAllText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("every double hyphen") << "a--b--c"
                                         << "--"
                                         << "+"
                                         << "a+b+c";
    QTest::newRow("substring absent") << "a--b"
                                      << "**"
                                      << "+"
                                      << "a--b";
    // The matches at 0 and 2 each become one "a", giving "aa"; a second pass over that result
    // would shrink it to "a".
    QTest::newRow("no overlap, no second pass") << "aaaa"
                                                << "aa"
                                                << "a"
                                                << "aa";
    // The replacement contains the searched text, so a search that went back over it would never
    // end.
    QTest::newRow("replacement never searched again") << "ab"
                                                      << "a"
                                                      << "aa"
                                                      << "aab";
    QTest::newRow("case-sensitive") << "Aa"
                                    << "a"
                                    << "x"
                                    << "Ax";
    // An empty text would match at every position, so it counts as nothing to replace.
    QTest::newRow("empty substring leaves the text") << "abc"
                                                     << ""
                                                     << "x"
                                                     << "abc";
    QTest::newRow("occurrence at both ends") << "--a--"
                                             << "--"
                                             << ""
                                             << "a";
}

void tst_DatabaseHelpers::replaceAllText()
{
    QFETCH(QString, text);
    QFETCH(QString, sub);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(ReplaceAllText(text, sub, replacement), result);
}

void tst_DatabaseHelpers::replaceInSQL_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    const QString marker = QStringLiteral("/*FILTRO_ID_CAMARAS*/");
    QTest::newRow("marker on its own line")
        << QStringList{"SELECT *", "  FROM T", " WHERE 1 = 1" + marker}
        << QStringList{"SELECT *", "  FROM T", " WHERE 1 = 1 AND ID_CAMARA IN (3, 4)"};
    QTest::newRow("marker twice on one line and on another")
        << QStringList{marker + marker, marker}
        << QStringList{" AND ID_CAMARA IN (3, 4) AND ID_CAMARA IN (3, 4)", " AND ID_CAMARA IN (3, 4)"};
    QTest::newRow("no marker leaves the text")
        << QStringList{"SELECT 1", "FROM DUAL"} << QStringList{"SELECT 1", "FROM DUAL"};
    // Each line is searched on its own, so SQL that uses a marker must keep it whole on one line.
    QTest::newRow("marker split across lines is not found")
        << QStringList{"WHERE /*FILTRO_ID", "_CAMARAS*/"} << QStringList{"WHERE /*FILTRO_ID", "_CAMARAS*/"};
}

void tst_DatabaseHelpers::replaceInSQL()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    db::TempQuery query(Global_Library->DBXConnection);
    // sql() hands out the query's own lines, which the helper then edits in place. The query is
    // never opened here, so the lines need not be valid SQL.
    query.sql() = lines;
    ReplaceInSQL(query, QStringLiteral("/*FILTRO_ID_CAMARAS*/"), QStringLiteral(" AND ID_CAMARA IN (3, 4)"));
    QCOMPARE(query.sql(), expected);
}

void tst_DatabaseHelpers::logoOfTheCurrentCompany_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<bool>("hasLogo");
    QTest::newRow("company with a bitmap") << 12.0 << true;
    QTest::newRow("company whose logo is null") << 13.0 << false;
    QTest::newRow("logo that is not a bitmap") << 14.0 << false;
    QTest::newRow("company without a row") << 99.0 << false;
}

void tst_DatabaseHelpers::logoOfTheCurrentCompany()
{
    QFETCH(double, company);
    QFETCH(bool, hasLogo);
    Global_Library->SetEmpresa(company);
    // Created before the call so that a message raised while loading the logo is recorded; a
    // missing or unreadable logo must give a null image silently.
    library::Messages::Recorder messages;
    const QImage logo = GetLogotipoEmpresa();
    QCOMPARE(!logo.isNull(), hasLogo);
    if (hasLogo) {
        QCOMPARE(logo.size(), QSize(40, 20));
        QCOMPARE(logo.pixelColor(5, 5), QColor(0, 128, 0));
    }
    QVERIFY(messages.messages().isEmpty());
}

void tst_DatabaseHelpers::serverClock()
{
    // One second of slack on both sides: a server time cut to whole seconds, say 10:00:00 for
    // 10:00:00.7, could otherwise fall before the window.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime server = GetDataHoraServidor();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY2(server >= before && server <= after, qPrintable(server.toString(Qt::ISODate)));
}

QTEST_MAIN(tst_DatabaseHelpers)
#include "tst_databasehelpers.moc"
