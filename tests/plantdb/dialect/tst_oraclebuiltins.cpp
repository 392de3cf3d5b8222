/*
 * Checks that Oracle SQL gives Oracle's results once it is translated and run on SQLite. A data
 * row supplies a statement; column() passes it through the translator, prepares and steps the
 * resulting SQL, and returns the first column's values, leaving a failure from any of these stages
 * as text in m_error. The built-in functions registered on the connection read m_session through a
 * pointer, so a test changes settings there after init() and before running its statement. Tests
 * therefore read the returned value together with m_error, and must do so before the next column()
 * call clears it.
 */
#include "plantdb/dialect/dialecterror.h"
#include "plantdb/dialect/oraclebuiltins.h"
#include "plantdb/dialect/oracleformat.h"
#include "plantdb/dialect/oraclesession.h"
#include "plantdb/dialect/oracletranslator.h"

#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

using plantdb::OracleSession;
using plantdb::OracleTranslator;

// Runs translated statements on an in-memory database with the built-ins registered, as the embedded
// plant database does.
class tst_OracleBuiltins : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so tables, session settings and shuffle seeds never carry over from one row to the next.
    void init();
    void cleanup();
    void values_data();
    void values();
    void errors_data();
    void errors();
    void dateMaskOrNumberMask_data();
    void dateMaskOrNumberMask();
    void nullsSortAsInOracle_data();
    void nullsSortAsInOracle();
    void sessionDecidesUserAndClock();
    void serverClockRunsAhead();
    void reportShapedStatementRuns();
    void shuffledOrderMovesOnlyUnfixedRows_data();
    void shuffledOrderMovesOnlyUnfixedRows();
    void textOrdersLinguistically_data();
    void textOrdersLinguistically();
    void textMeetsNumberAsOracle_data();
    void textMeetsNumberAsOracle();
    void textAgainstDateColumnRefused_data();
    void textAgainstDateColumnRefused();

private:
    // The default translator carries no column types and is not told to shuffle. Tests that need
    // either pass their own translator to the overload below.
    QList<QVariant> column(const QString &oracle) { return column(OracleTranslator(), oracle); }
    QList<QVariant> column(const OracleTranslator &translator, const QString &oracle);
    OracleTranslator typedTranslator() const;
    // value(0) gives an invalid QVariant both for an empty result and for a NULL in the first row,
    // so a row that expects NULL cannot tell the two apart; m_error is what rules out a failed
    // statement.
    QVariant scalar(const QString &oracle) { return column(oracle).value(0); }
    void execRaw(const char *sql);

    sqlite3 *m_db = nullptr;
    // Registered by address in init(), so this object must stay in place for as long as the
    // connection is open. Changing or assigning to it is fine and takes effect in the next
    // statement.
    OracleSession m_session;
    // Text of the failure met by the latest column() call, empty if it ran through. execRaw() does
    // not touch it.
    QString m_error;
};

void tst_OracleBuiltins::init()
{
    // Assigning a fresh session drops the Brazilian settings, user name, clock offset and seed of
    // the previous row while keeping the object's address.
    m_session = OracleSession();
    QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    // Must come after the open and before any translated statement, since the translated SQL calls
    // functions that exist only on a connection prepared this way.
    plantdb::registerOracleBuiltins(m_db, &m_session);
    // The NULL row is inserted between 1 and 2, so an unsorted read has NULL in the middle and
    // cannot pass for either placement checked by the sorting tests. Its B is NULL too, which
    // gives the NVL, concatenation and TRANSLATE cases a NULL column to read.
    execRaw("CREATE TABLE DUAL (DUMMY TEXT); INSERT INTO DUAL VALUES ('X');"
            "CREATE TABLE T (A INTEGER, B TEXT); INSERT INTO T VALUES (1, 'um'), (NULL, NULL), (2, 'dois');");
}

void tst_OracleBuiltins::cleanup()
{
    // sqlite3_close() refuses to close while a prepared statement is alive, which is why the tests
    // finalize theirs before returning.
    sqlite3_close(m_db);
    m_db = nullptr;
}

// For set-up SQL already in SQLite's dialect: it skips the translator and may hold several
// statements. A failed QVERIFY2 returns only from this helper; the calling test is marked as
// failed but carries on.
void tst_OracleBuiltins::execRaw(const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    // SQLite leaves the message null on success, which becomes an empty string here. The text is
    // copied before sqlite3_free() and before the check, so the buffer is released on the failing
    // path too.
    const QString text = QString::fromUtf8(message);
    sqlite3_free(message);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

// Runs the statements the translator returns in order and collects the first column of their rows
// into one list. It reports failures through m_error rather than failing the test, so that
// errors() and the ORA-01722 cases can expect them.
QList<QVariant> tst_OracleBuiltins::column(const OracleTranslator &translator, const QString &oracle)
{
    m_error.clear();
    QList<QVariant> values;
    QStringList statements;
    try {
        // The translator may reject a statement outright by throwing; that message lands in
        // m_error like a database error, so callers need not know at which stage a statement
        // failed.
        statements = translator.translate(oracle);
    } catch (const plantdb::DialectError &error) {
        m_error = error.message();
        return values;
    }
    for (const QString &sql : statements) {
        sqlite3_stmt *stmt = nullptr;
        // Keeps the bytes alive for the call below, which wants the length in bytes: 'ção' is
        // three characters but five bytes in UTF-8.
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db)) + " in " + sql;
            // Nothing to finalize here, because a failed prepare leaves stmt null. The translated
            // SQL is added to the message since the caller only knows the Oracle text.
            return values;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Reading by the value's own storage type keeps whole numbers and reals apart: 1 + 2 -
            // 4 arrives as a qint64 and 7/2 as a double.
            switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_INTEGER:
                values.append(qint64(sqlite3_column_int64(stmt, 0)));
                break;
            case SQLITE_FLOAT:
                values.append(sqlite3_column_double(stmt, 0));
                break;
            case SQLITE_TEXT:
                values.append(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
                break;
            // NULL becomes an invalid QVariant, which is what the data rows' default-constructed
            // null compares equal to.
            default:
                values.append(QVariant());
            }
        }
        // Stepping ends either at SQLITE_DONE or at an error, such as a built-in raising an ORA
        // message in mid-query. The message is read before finalizing, and rows gathered before
        // the error stay in the list.
        if (rc != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
    }
    return values;
}

// Rows are grouped by subject: text and NULL logic, masks and dates, arithmetic and casts, then
// text functions. The brazilian flag matters wherever a decimal sign, a group separator or the
// session's date mask shows in the result.
void tst_OracleBuiltins::values_data()
{
    QTest::addColumn<bool>("brazilian");
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QVariant>("expected");

    const QVariant null;
    QTest::newRow("concatenation skips NULL")
        << false << "SELECT 'a' || NULL || B || 'b' FROM T WHERE A IS NULL" << QVariant("ab");
    QTest::newRow("concatenation of NULLs only is NULL")
        << false << "SELECT NULL || B FROM T WHERE A IS NULL" << null;
    // Numbers joined to text lose a leading zero as well as taking the comma: 0.25 is written
    // ',25', while 3 stays '3'.
    QTest::newRow("number in text with the session's decimal comma")
        << true << "SELECT 'pH ' || 5.5 || '/' || 0.25 || '/' || 3 FROM DUAL" << QVariant("pH 5,5/,25/3");
    // Both operators have the same rank and go left to right: '1' || 2 gives '12', and '12' + 3
    // gives 15. SQLite's own || binds tighter than its arithmetic, so the translated SQL must keep
    // Oracle's grouping.
    QTest::newRow("concatenation before addition")
        << false << "SELECT '1' || 2 + 3 FROM DUAL" << QVariant(qint64(15));
    // SQLite divides two integers as integers and would give 3.
    QTest::newRow("division is real") << false << "SELECT 7/2 FROM DUAL" << QVariant(3.5);
    // Division ranks above ||, so 7/2 is worked out first and 3.5 is then joined to 'r'.
    QTest::newRow("division of a concatenated number")
        << false << "SELECT 'r' || 7/2 FROM DUAL" << QVariant("r3.5");
    // 1/0 raises ORA-01476 when it is evaluated, so getting -1 with no error proves that the
    // unused default is never computed.
    QTest::newRow("DECODE does not evaluate the other branch")
        << false << "SELECT DECODE(0, 0, -1, 1/0) FROM DUAL" << QVariant(qint64(-1));
    // A plain = comparison with NULL is never true, so DECODE needs a comparison that counts two
    // NULLs as equal.
    QTest::newRow("DECODE matches NULL with NULL")
        << false << "SELECT DECODE(NULL, 1, 'um', NULL, 'nulo', 'outro') FROM DUAL" << QVariant("nulo");
    QTest::newRow("DECODE default") << false << "SELECT DECODE(3, 1, 'um', 'outro') FROM DUAL"
                                    << QVariant("outro");
    QTest::newRow("DECODE without default gives NULL")
        << false << "SELECT DECODE(3, 1, 'um') FROM DUAL" << null;
    QTest::newRow("NVL") << false << "SELECT NVL(B, 'vazio') FROM T WHERE A IS NULL" << QVariant("vazio");
    QTest::newRow("NVL2") << false << "SELECT NVL2(B, 'tem', 'falta') FROM T WHERE A = 1" << QVariant("tem");
    QTest::newRow("empty literal is NULL") << false << "SELECT NVL('', 'x') FROM DUAL" << QVariant("x");
    QTest::newRow("blank text trimmed is NULL")
        << false << "SELECT NVL(TRIM('   '), 'vazio') FROM DUAL" << QVariant("vazio");

    QTest::newRow("grouped mask, Brazilian")
        << true << "SELECT TO_CHAR(1234.5, 'FM999G999G999D90') FROM DUAL" << QVariant("1.234,50");
    QTest::newRow("grouped mask, Oracle defaults")
        << false << "SELECT TO_CHAR(1234.5, 'FM999G999G999D90') FROM DUAL" << QVariant("1,234.50");
    // The third decimal, 5, raises the magnitude from 1234567.00 to 1234567.01, away from zero
    // also for a negative number.
    QTest::newRow("grouped mask rounds half up")
        << true << "SELECT TO_CHAR(-1234567.005, 'FM999G999G999D90') FROM DUAL" << QVariant("-1.234.567,01");
    // The 9s before D print nothing for a zero integer part, so only the separator and the two
    // decimals remain.
    QTest::newRow("grouped mask of zero")
        << true << "SELECT TO_CHAR(0, 'FM999G999G999D90') FROM DUAL" << QVariant(",00");
    // The two 0s in front of D force two integer digits: 5 becomes 05, while 123 in the next row
    // keeps its three digits.
    QTest::newRow("hours mask keeps two integer digits")
        << true << "SELECT TO_CHAR(5.5, 'FM999900D00') FROM DUAL" << QVariant("05,50");
    QTest::newRow("hours mask with many hours")
        << true << "SELECT TO_CHAR(123.456, 'FM999900D00') FROM DUAL" << QVariant("123,46");
    // Without FM the mask reserves one place for the sign, blank for positive numbers, so '00'
    // gives three characters.
    QTest::newRow("two-digit pad keeps the sign place")
        << false << "SELECT TO_CHAR(5, '00') FROM DUAL" << QVariant(" 05");
    QTest::newRow("four-digit pad") << false << "SELECT TO_CHAR(7, '0000') FROM DUAL" << QVariant(" 0007");
    QTest::newRow("fill mode drops the sign place")
        << false << "SELECT TO_CHAR(7, 'FM0000') FROM DUAL" << QVariant("0007");
    QTest::newRow("negative pad") << false << "SELECT TO_CHAR(-7, '00') FROM DUAL" << QVariant("-07");
    // 123 does not fit two digits. The result fills the whole width with hashes: two digits plus
    // the sign place make three.
    QTest::newRow("overflow gives hashes")
        << false << "SELECT TO_CHAR(123, '00') FROM DUAL" << QVariant("###");
    // The width is nine digits, two separators and the sign place, twelve in all; '1.234.567'
    // takes nine, so three blanks lead.
    QTest::newRow("blank-padded groups")
        << true << "SELECT TO_CHAR(1234567, '999G999G999') FROM DUAL" << QVariant("   1.234.567");
    QTest::newRow("number without mask") << true << "SELECT TO_CHAR(2.50) FROM DUAL" << QVariant("2,5");
    QTest::newRow("text through TO_CHAR") << false << "SELECT TO_CHAR('abc') FROM DUAL" << QVariant("abc");

    QTest::newRow("date mask round trip")
        << false
        << "SELECT TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS') "
           "FROM DUAL"
        << QVariant("05/03/2024 14:07:09");
    QTest::newRow("TO_DATE gives the stored form")
        << false << "SELECT TO_DATE('31/12/2024', 'DD/MM/YYYY') FROM DUAL" << QVariant("2024-12-31 00:00:00");
    QTest::newRow("TO_DATE accepts short numbers and other separators")
        << false << "SELECT TO_DATE('1-5-2024', 'DD/MM/YYYY') FROM DUAL" << QVariant("2024-05-01 00:00:00");
    QTest::newRow("TO_DATE with time mask and a date only")
        << false << "SELECT TO_DATE('01/05/2024', 'DD/MM/YYYY HH24:MI:SS') FROM DUAL"
        << QVariant("2024-05-01 00:00:00");
    // The inner date is first turned into text with the session's mask, which holds no time,
    // giving '05/03/2024'. The outer mask reads that back, and the 14:07 is gone.
    QTest::newRow("TO_DATE of a date drops the time with the session's mask")
        << true
        << "SELECT TO_DATE(TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI'), 'DD/MM/YYYY HH24:MI') FROM DUAL"
        << QVariant("2024-03-05 00:00:00");
    QTest::newRow("TO_DATE with the session's date mask")
        << true << "SELECT TO_DATE('01/05/2024') FROM DUAL" << QVariant("2024-05-01 00:00:00");
    QTest::newRow("date in text with the session's mask")
        << true << "SELECT 'Abate: ' || TO_DATE('01/05/2024', 'DD/MM/YYYY') FROM DUAL"
        << QVariant("Abate: 01/05/2024");
    // Day is padded with blanks to the longest weekday name of the language: 'segunda-feira' has
    // 13 letters and signs, so 'Sábado' gets seven blanks. The session's language decides the
    // names.
    QTest::newRow("two-digit year and month name")
        << true << "SELECT TO_CHAR(TO_DATE('09/03/2024', 'DD/MM/YYYY'), 'DD-Mon-YY Day') FROM DUAL"
        << QVariant("09-Mar-24 Sábado       ");
    QTest::newRow("TRUNC of a date")
        << false << "SELECT TRUNC(TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI')) FROM DUAL"
        << QVariant("2024-03-05 00:00:00");
    QTest::newRow("TRUNC of a date to the month")
        << false << "SELECT TRUNC(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'MM') FROM DUAL"
        << QVariant("2024-03-01 00:00:00");
    QTest::newRow("DATE literal compares with stored dates")
        << false << "SELECT COUNT(*) FROM DUAL WHERE TO_DATE('05/03/2024', 'DD/MM/YYYY') = DATE '2024-03-05'"
        << QVariant(qint64(1));

    // Date arithmetic counts in days and crosses a leap day here: 2024 has a 29 February.
    QTest::newRow("a day before a date")
        << false << "SELECT TO_DATE('01/03/2024', 'DD/MM/YYYY') - 1 FROM DUAL"
        << QVariant("2024-02-29 00:00:00");
    // Needs real division, since an integer 1/24 would be 0, and needs the date recognised on the
    // right-hand side too. 1/24 is not exact in binary, so the sum has to land on the whole
    // second.
    QTest::newRow("an hour after a date")
        << false << "SELECT 1/24 + TO_DATE('01/03/2024', 'DD/MM/YYYY') FROM DUAL"
        << QVariant("2024-03-01 01:00:00");
    // A date minus a date is a number of days, not a date: one day and twelve hours give 1.5.
    QTest::newRow("days between two dates") << false
                                            << "SELECT TO_DATE('02/03/2024 12:00', 'DD/MM/YYYY HH24:MI') - "
                                               "TO_DATE('01/03/2024', 'DD/MM/YYYY') FROM DUAL"
                                            << QVariant(1.5);
    QTest::newRow("whole numbers stay whole")
        << false << "SELECT 1 + 2 - 4 FROM DUAL" << QVariant(qint64(-1));
    QTest::newRow("numeric text adds as a number")
        << false << "SELECT '5' + 1 FROM DUAL" << QVariant(qint64(6));
    // SQLite's own cast of 5.0 to text would write '5.0'.
    QTest::newRow("CAST to text writes numbers as Oracle does")
        << false << "SELECT CAST(5.0 AS VARCHAR2(10)) FROM DUAL" << QVariant("5");
    // SQLite's own cast would cut 2.5 down to 2.
    QTest::newRow("CAST to INTEGER rounds")
        << false << "SELECT CAST(2.5 AS INTEGER) FROM DUAL" << QVariant(qint64(3));
    QTest::newRow("CAST to NUMBER with scale")
        << false << "SELECT CAST(1.239 AS NUMBER(5,2)) FROM DUAL" << QVariant(1.24);
    QTest::newRow("CAST to DATE with the session's mask")
        << true << "SELECT CAST('01/05/2024' AS DATE) FROM DUAL" << QVariant("2024-05-01 00:00:00");
    QTest::newRow("TO_NUMBER with the decimal comma")
        << true << "SELECT TO_NUMBER('1,5') FROM DUAL" << QVariant(1.5);
    QTest::newRow("TO_NUMBER of a whole number")
        << true << "SELECT TO_NUMBER(' 42 ') FROM DUAL" << QVariant(qint64(42));
    QTest::newRow("TO_NUMBER with a grouped mask")
        << true << "SELECT TO_NUMBER('1.234,5', '999G999D9') FROM DUAL" << QVariant(1234.5);
    QTest::newRow("TRUNC of a number") << false << "SELECT TRUNC(-7.9) FROM DUAL" << QVariant(qint64(-7));
    QTest::newRow("TRUNC to decimals") << false << "SELECT TRUNC(7.987, 2) FROM DUAL" << QVariant(7.98);
    QTest::newRow("ROUND half away from zero")
        << false << "SELECT ROUND(-2.5) FROM DUAL" << QVariant(qint64(-3));
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.0. The result 1.01 needs rounding on the decimal digits.
    QTest::newRow("ROUND in decimal") << false << "SELECT ROUND(1.005, 2) FROM DUAL" << QVariant(1.01);
    // Oracle's MOD gives back the first argument for a zero divisor, while SQLite's % gives NULL.
    QTest::newRow("MOD by zero") << false << "SELECT MOD(7, 0) FROM DUAL" << QVariant(qint64(7));

    QTest::newRow("LPAD with zeros") << false << "SELECT LPAD(7, 3, '0') FROM DUAL" << QVariant("007");
    QTest::newRow("LPAD cuts") << false << "SELECT LPAD('abcd', 2) FROM DUAL" << QVariant("ab");
    QTest::newRow("RPAD repeats the filler")
        << false << "SELECT RPAD('a', 4, 'xy') FROM DUAL" << QVariant("axyx");
    // The commas stand at positions 2 and 4, counted from 1, and the last argument asks for the
    // second one.
    QTest::newRow("INSTR second occurrence")
        << false << "SELECT INSTR('a,b,c', ',', 1, 2) FROM DUAL" << QVariant(qint64(4));
    // A negative start searches backwards from the end, but the position found is still counted
    // from the front.
    QTest::newRow("INSTR from the end")
        << false << "SELECT INSTR('a,b,c', ',', -1) FROM DUAL" << QVariant(qint64(4));
    // SQLite's own substr takes 0 as the place before the first character and would return only
    // 'a'.
    QTest::newRow("SUBSTR from 0 counts as 1")
        << false << "SELECT SUBSTR('abcdef', 0, 2) FROM DUAL" << QVariant("ab");
    QTest::newRow("SUBSTR from the end")
        << false << "SELECT SUBSTR('abcdef', -2) FROM DUAL" << QVariant("ef");
    // SQLite's built-in upper and lower change ASCII letters only, so the accented cases need the
    // registered versions.
    QTest::newRow("UPPER of accented letters") << false << "SELECT UPPER('ção') FROM DUAL" << QVariant("ÇÃO");
    QTest::newRow("LOWER of accented letters") << false << "SELECT LOWER('ÇÃO') FROM DUAL" << QVariant("ção");
    QTest::newRow("LIKE on upper-cased accents")
        << false << "SELECT COUNT(*) FROM DUAL WHERE UPPER('Inspeção') LIKE '%ÇÃO'" << QVariant(qint64(1));
    QTest::newRow("WM_CONCAT joins with commas")
        << false << "SELECT WM_CONCAT(B) FROM (SELECT B FROM T WHERE B IS NOT NULL ORDER BY A)"
        << QVariant("um,dois");
    // The rows reach the function in the reverse order of the case above and the text is the same,
    // so an inner ORDER BY does not steer the list.
    QTest::newRow("WM_CONCAT orders its values, not the rows")
        << false << "SELECT WM_CONCAT(B) FROM (SELECT B FROM T WHERE B IS NOT NULL ORDER BY A DESC)"
        << QVariant("um,dois");
    // Sorted as text these would come out as 10,100,9. The fourth row's NULL is left out without
    // leaving an empty place between commas.
    QTest::newRow("WM_CONCAT puts whole numbers in numeric order")
        << false
        << "SELECT WM_CONCAT(N) FROM (SELECT 10 N FROM DUAL UNION ALL SELECT 9 FROM DUAL UNION ALL "
           "SELECT 100 FROM DUAL UNION ALL SELECT NULL FROM DUAL)"
        << QVariant("9,10,100");
    QTest::newRow("INITCAP") << false << "SELECT INITCAP('joão DA silva-neto') FROM DUAL"
                             << QVariant("João Da Silva-Neto");
    QTest::newRow("GREATEST") << false << "SELECT GREATEST(3, 10, 7) FROM DUAL" << QVariant(qint64(10));
    // T.A holds 1, NULL and 2; taking away 1 leaves two rows, NULL counting as one of them.
    QTest::newRow("MINUS") << false << "SELECT COUNT(*) FROM (SELECT A FROM T MINUS SELECT 1 FROM DUAL)"
                           << QVariant(qint64(2));
    QTest::newRow("TRANSLATE maps accented letters to plain ones")
        << false << "SELECT TRANSLATE(UPPER('Otávio Araújo'), 'ÁÚ', 'AU') FROM DUAL"
        << QVariant("OTAVIO ARAUJO");
    // Characters pair up by position: x maps to x, while '-' and '.' have no partner in the target
    // list and are removed.
    QTest::newRow("TRANSLATE drops letters beyond the target list")
        << false << "SELECT TRANSLATE('a-b.c', 'x-.', 'x') FROM DUAL" << QVariant("abc");
    QTest::newRow("TRANSLATE of NULL is NULL")
        << false << "SELECT TRANSLATE(B, 'a', 'b') FROM T WHERE A IS NULL" << null;
    QTest::newRow("TRANSLATE with an empty list is NULL, as on Oracle")
        << false << "SELECT NVL(TRANSLATE('abc', 'a', ''), 'nulo') FROM DUAL" << QVariant("nulo");
}

void tst_OracleBuiltins::values()
{
    QFETCH(bool, brazilian);
    QFETCH(QString, oracle);
    QFETCH(QVariant, expected);
    if (brazilian)
        m_session.useBrazilianSettings();
    // The error is checked before the value, so a failing statement shows its message instead of a
    // puzzling NULL.
    const QVariant actual = scalar(oracle);
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    QCOMPARE(actual, expected);
}

// These run with the session's default settings, decimal point included. Some rows give the code
// alone and some the Portuguese text as well; errors() looks for either as a fragment.
void tst_OracleBuiltins::errors_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("message");

    QTest::newRow("division by zero") << "SELECT 1/0 FROM DUAL"
                                      << "ORA-01476: o divisor é igual a zero";
    QTest::newRow("day past the end of the month") << "SELECT TO_DATE('30/02/2024', 'DD/MM/YYYY') FROM DUAL"
                                                   << "ORA-01847";
    QTest::newRow("day 32") << "SELECT TO_DATE('32/01/2024', 'DD/MM/YYYY') FROM DUAL"
                            << "ORA-01847";
    // Day and month carry separate codes: 32 as a day gives ORA-01847, as does 30 February, and 13
    // as a month gives ORA-01843.
    QTest::newRow("month 13") << "SELECT TO_DATE('01/13/2024', 'DD/MM/YYYY') FROM DUAL"
                              << "ORA-01843: não é um mês válido";
    QTest::newRow("letters for the day") << "SELECT TO_DATE('ab/01/2024', 'DD/MM/YYYY') FROM DUAL"
                                         << "ORA-01858";
    QTest::newRow("year missing") << "SELECT TO_DATE('01/05', 'DD/MM/YYYY') FROM DUAL"
                                  << "ORA-01840";
    QTest::newRow("text after the date") << "SELECT TO_DATE('01/05/2024 x', 'DD/MM/YYYY') FROM DUAL"
                                         << "ORA-01830";
    QTest::newRow("hour 25") << "SELECT TO_DATE('01/05/2024 25:00', 'DD/MM/YYYY HH24:MI') FROM DUAL"
                             << "ORA-01850";
    QTest::newRow("unknown date mask") << "SELECT TO_CHAR(SYSDATE, 'DD/XX') FROM DUAL"
                                       << "ORA-01821";
    QTest::newRow("unknown number mask") << "SELECT TO_CHAR(1, '9X9') FROM DUAL"
                                         << "ORA-01481";
    QTest::newRow("TO_NUMBER of letters") << "SELECT TO_NUMBER('12a') FROM DUAL"
                                          << "ORA-01722: número inválido";
    // The same call gives 1.5 in values_data() under the Brazilian settings; here the comma is not
    // the decimal sign.
    QTest::newRow("TO_NUMBER with the wrong decimal") << "SELECT TO_NUMBER('1,5') FROM DUAL"
                                                      << "ORA-01722";
    QTest::newRow("adding letters") << "SELECT 'abc' + 1 FROM DUAL"
                                    << "ORA-01722";
    // Only this order of operands is refused: a date minus a number, or a number plus a date,
    // moves the date.
    QTest::newRow("number minus a date") << "SELECT 1 - TO_DATE('01/03/2024', 'DD/MM/YYYY') FROM DUAL"
                                         << "ORA-00932";
    // Results as well as input must stay within year 9999: 1 January 9999 plus 400 days falls in
    // year 10000.
    QTest::newRow("date pushed past year 9999")
        << "SELECT TO_DATE('01/01/9999', 'DD/MM/YYYY') + 400 FROM DUAL"
        << "ORA-01841";
    // The huge count checks that the year is range-tested rather than wrapped round to a date that
    // looks valid.
    QTest::newRow("months pushed past year 9999")
        << "SELECT ADD_MONTHS(TO_DATE('01/01/2024', 'DD/MM/YYYY'), 100000000) FROM DUAL"
        << "ORA-01841";
    QTest::newRow("arithmetic on text") << "SELECT 'abc' / 2 FROM DUAL"
                                        << "ORA-01722";
    QTest::newRow("wrong argument count") << "SELECT NVL(1) FROM DUAL"
                                          << "wrong number of arguments";
}

void tst_OracleBuiltins::errors()
{
    QFETCH(QString, oracle);
    QFETCH(QString, message);
    const QVariant value = scalar(oracle);
    // The value is printed beside the message because the usual failure is a statement that
    // wrongly succeeds, leaving m_error empty.
    QVERIFY2(m_error.contains(message), qPrintable(m_error + " / value " + value.toString()));
}

// A mask counts as a date mask only if it holds at least one date element outside quotes and
// nothing unknown. Fill mode, punctuation and quoted text neither make nor break it.
void tst_OracleBuiltins::dateMaskOrNumberMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("date");
    QTest::newRow("day, month and year") << "DD/MM/YYYY" << true;
    QTest::newRow("time of day, lower case") << "hh24:mi:ss" << true;
    // FM has to be taken off first; reading MM from the second letter onwards would leave 'onth'
    // as an unknown rest.
    QTest::newRow("month name after fill mode") << "FMMonth" << true;
    QTest::newRow("quoted text around a year") << "\"ano\" YYYY" << true;
    QTest::newRow("number mask with decimals") << "FM999G999G999D90" << false;
    QTest::newRow("zeros") << "0000" << false;
    QTest::newRow("fill mode alone") << "FM" << false;
    QTest::newRow("quoted text alone") << "\"DD\"" << false;
    QTest::newRow("punctuation alone") << "/-:" << false;
    QTest::newRow("empty") << "" << false;
    // Paired with the next row: one unknown element rejects the mask whether it stands before or
    // after a valid one, so the check cannot stop at the first date element it finds.
    QTest::newRow("date element then an unknown one") << "DD/XX" << false;
    QTest::newRow("unknown element then a date one") << "XX/DD" << false;
    QTest::newRow("quote never closed") << "DD \"de" << false;
}

// A number mask is the common case (TO_CHAR of a pH, of a count) and decides on every value.
void tst_OracleBuiltins::dateMaskOrNumberMask()
{
    QFETCH(QString, mask);
    QFETCH(bool, date);
    QCOMPARE(plantdb::OracleFormat::isDateMask(mask), date);
}

// SQLite holds NULL to be smaller than any value and so puts it first when ascending; Oracle does
// the opposite. A placement written in the statement must win over the translated default.
void tst_OracleBuiltins::nullsSortAsInOracle_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QList<QVariant>>("expected");
    const QVariant null;
    QTest::newRow("ascending puts NULL last")
        << "SELECT A FROM T ORDER BY A" << QList<QVariant>{qint64(1), qint64(2), null};
    QTest::newRow("descending puts NULL first")
        << "SELECT A FROM T ORDER BY A DESC" << QList<QVariant>{null, qint64(2), qint64(1)};
    QTest::newRow("explicit placement kept")
        << "SELECT A FROM T ORDER BY A DESC NULLS LAST" << QList<QVariant>{qint64(2), qint64(1), null};
    // A compound query's ORDER BY names its columns by position, so the NULL placement has to work
    // there without a column name to build on.
    QTest::newRow("union ordered by position") << "SELECT A FROM T UNION ALL SELECT 0 FROM DUAL ORDER BY 1"
                                               << QList<QVariant>{qint64(0), qint64(1), qint64(2), null};
}

void tst_OracleBuiltins::nullsSortAsInOracle()
{
    QFETCH(QString, oracle);
    QFETCH(QList<QVariant>, expected);
    const QList<QVariant> actual = column(oracle);
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    QCOMPARE(actual, expected);
}

void tst_OracleBuiltins::sessionDecidesUserAndClock()
{
    m_session.setUserName("orven_app");
    QCOMPARE(scalar("SELECT USER FROM DUAL"), QVariant("ORVEN_APP"));
    // SYSDATE comes back in the same text form as stored dates, and the pattern checks that form
    // before the text is parsed.
    const QString now = scalar("SELECT SYSDATE FROM DUAL").toString();
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(now).hasMatch(),
             qPrintable(now));
    const QDateTime read = QDateTime::fromString(now, "yyyy-MM-dd HH:mm:ss");
    // Both sides are local time. The tolerance allows for the seconds lost between the two clock
    // readings and for the fraction SYSDATE leaves out.
    QVERIFY(qAbs(read.secsTo(QDateTime::currentDateTime())) < 5);
}

// Joins, outer joins, grouping, a window count, a correlated EXISTS, a staging IN-list, UNION ALL and
// the masks together, as a chamber report's query would use them.
void tst_OracleBuiltins::reportShapedStatementRuns()
{
    m_session.useBrazilianSettings();
    // SQLite has no schemas like Oracle's, so ORVEN_MAT.CAMARA in the statement is looked up as
    // ORVEN_MAT__CAMARA. The data holds one of each special case: a chamber outside the IN-list
    // (20), one with no description and no readings (30), and a reading on another day.
    execRaw(
        "CREATE TABLE ORVEN_MAT__CAMARA (ID_CAMARA INTEGER, CODIGO_CAMARA INTEGER, DESCRICAO TEXT);"
        "CREATE TABLE ORVEN_PEC__LEITURA (ID_CAMARA INTEGER, LADO TEXT, PH REAL, DATA_ABATE TEXT);"
        "CREATE TABLE ORVEN__CLAUSULA_IN (CHAVE INTEGER, NUMERO INTEGER, CARACTER TEXT, DATA TEXT);"
        "INSERT INTO ORVEN_MAT__CAMARA VALUES (1, 10, 'Câmara um'), (2, 20, 'Câmara dois'), (3, 30, NULL);"
        "INSERT INTO ORVEN_PEC__LEITURA VALUES (1, 'A', 5.8, '2024-05-01 00:00:00'),"
        " (1, 'B', 6.25, '2024-05-01 00:00:00'), (2, 'A', NULL, '2024-05-01 00:00:00'),"
        " (1, 'A', 7.0, '2024-05-02 00:00:00');"
        "INSERT INTO ORVEN__CLAUSULA_IN VALUES (1, 10, NULL, NULL), (1, 30, NULL, NULL);");
    // The date test sits in the join condition, so chamber 30 keeps its row without any reading;
    // in the WHERE clause it would be dropped. COUNT(L.LADO) then gives 0 for it, while COUNT(*)
    // gives 1.
    const QString oracle = R"(SELECT /*PRG#8431*/ C.CODIGO_CAMARA || ' - ' || C.DESCRICAO CAMARA,
       COUNT(L.LADO) LEITURAS,
       TO_CHAR(AVG(L.PH), 'FM999G999G999D90') MEDIA,
       WM_CONCAT(DECODE(L.LADO, 'A', 'a', 'B', 'b')) LADOS,
       SUM(COUNT(*)) OVER (PARTITION BY 1) TOTAL
  FROM ORVEN_MAT.CAMARA C
  LEFT JOIN ORVEN_PEC.LEITURA L ON L.ID_CAMARA = C.ID_CAMARA
   AND L.DATA_ABATE = TO_DATE(:data, 'DD/MM/YYYY')
 WHERE C.CODIGO_CAMARA IN (SELECT NUMERO FROM ORVEN.CLAUSULA_IN WHERE CHAVE = 1)
   AND NOT EXISTS (SELECT 1 FROM DUAL WHERE DUMMY = 'Y')
 GROUP BY C.CODIGO_CAMARA, C.DESCRICAO
UNION ALL
SELECT 'Total', NULL, NULL, NULL, NULL FROM DUAL
 ORDER BY 2 DESC, 1)";
    QString sql = OracleTranslator().translate(oracle).constFirst();
    // The translator leaves :data in place, and the value is written in as a literal because
    // nothing is bound here. An unbound parameter would be NULL and no reading would join.
    sql.replace(":data", "'01/05/2024'");
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    QVERIFY2(sqlite3_prepare_v2(m_db, utf8.constData(), -1, &stmt, nullptr) == SQLITE_OK,
             qPrintable(QString::fromUtf8(sqlite3_errmsg(m_db)) + " in " + sql));
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList fields;
        // A NULL field gives a null pointer, which becomes an empty string, so NULLs show as
        // nothing between two bars.
        for (int c = 0; c < 5; ++c)
            fields.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))));
        rows.append(fields.join('|'));
    }
    sqlite3_finalize(stmt);
    // For chamber 10, 5.8 and 6.25 average 6.025, which rounds to 6,03; the reading of 2 May stays
    // out. TOTAL sums the groups' COUNT(*): 2 for chamber 10 and 1 for chamber 30's joinless row.
    // ORDER BY 2 DESC puts the NULL of the Total row first, then 2, then 0.
    QCOMPARE(rows, (QStringList{"Total||||", "10 - Câmara um|2|6,03|a,b|3", "30 - |0|||3"}));
}

// SYSDATE is the server's clock: a server three hours ahead of this PC gives a time three hours on.
void tst_OracleBuiltins::serverClockRunsAhead()
{
    // The extra minute makes the offset 10860 seconds, so one cut to whole hours would fail the
    // five-second tolerance.
    m_session.setServerClockOffsetSecs(3 * 3600 + 60);
    const QDateTime read =
        QDateTime::fromString(scalar("SELECT SYSDATE FROM DUAL").toString(), "yyyy-MM-dd HH:mm:ss");
    QVERIFY(read.isValid());
    // The difference keeps its sign: a clock moved back instead of forward would be off by about
    // six hours and fail.
    QVERIFY2(qAbs(QDateTime::currentDateTime().secsTo(read) - (3 * 3600 + 60)) < 5,
             qPrintable(read.toString()));
}

// Column types as the embedded database reads them from the plant's schema.
OracleTranslator tst_OracleBuiltins::typedTranslator() const
{
    using Type = OracleTranslator::ColumnType;
    // Keyed by the translated table name, with the double underscore, not by the name written in
    // the Oracle text. Without these types the translator cannot know that a column is a NUMBER or
    // a DATE.
    auto types = std::make_shared<OracleTranslator::ColumnTypes>();
    (*types)[QStringLiteral("ORVEN_MAT__CAMARA")] = {{QStringLiteral("CODIGO_CAMARA"), Type::Number},
                                                     {QStringLiteral("DESCRICAO"), Type::Text},
                                                     {QStringLiteral("DATA_CADASTRO"), Type::Date}};
    OracleTranslator translator;
    translator.setColumnTypes(types);
    return translator;
}

// fixed says whether the statement alone decides the order of its rows. N is unique in S and G is
// not, so ordering by G leaves ties while ordering by G and N leaves none.
void tst_OracleBuiltins::shuffledOrderMovesOnlyUnfixedRows_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<bool>("fixed");

    QTest::newRow("no ORDER BY") << "SELECT N FROM S" << false;
    QTest::newRow("ties left by the ORDER BY") << "SELECT N FROM S ORDER BY G" << false;
    // Grouping by N and G makes one group per row, so MIN(N) is N itself and the ties under G
    // remain.
    QTest::newRow("ties of a grouped query") << "SELECT MIN(N) FROM S GROUP BY N, G ORDER BY G" << false;
    QTest::newRow("distinct rows without ORDER BY") << "SELECT DISTINCT N, G FROM S" << false;
    QTest::newRow("compound query without ORDER BY")
        << "SELECT N FROM S WHERE G = 0 UNION ALL SELECT N FROM S WHERE G = 1" << false;
    QTest::newRow("compound query with ties")
        << "SELECT N, G FROM S UNION ALL SELECT N, G FROM S ORDER BY G" << false;
    QTest::newRow("total order") << "SELECT N FROM S ORDER BY G, N DESC" << true;
    // The lookups wrap their lists so; Oracle's top-N idiom relies on the view's order.
    QTest::newRow("filter of one ordered inline view")
        << "SELECT T.* FROM (SELECT N, G FROM S ORDER BY G, N) T WHERE T.N > 2" << true;
    QTest::newRow("ties in the ordered inline view")
        << "SELECT T.* FROM (SELECT N, G FROM S ORDER BY G) T" << false;
    // The view is ordered, but the join on top of it promises nothing about its output, so these
    // rows count as free to move.
    QTest::newRow("an inline view joined loses its order")
        << "SELECT T.N FROM (SELECT N FROM S ORDER BY N) T, S U WHERE U.N = T.N" << false;
    QTest::newRow("total order of a compound query")
        << "SELECT N, G FROM S WHERE G = 0 UNION ALL SELECT N, G FROM S WHERE G = 1 ORDER BY 2, 1" << true;
}

// The shuffled order must really give other orders than SQLite's natural one, one per seed, the same
// rows, and keep every order the statement fixes.
void tst_OracleBuiltins::shuffledOrderMovesOnlyUnfixedRows()
{
    QFETCH(QString, oracle);
    QFETCH(bool, fixed);
    execRaw("CREATE TABLE S (N INTEGER, G INTEGER);");
    // Gives 24 rows, G being 1 for odd and 0 for even N: two groups of twelve ties. That leaves so
    // many possible orders that a shuffle matching the natural one by chance is practically
    // excluded.
    for (int n = 1; n <= 24; ++n)
        execRaw(QStringLiteral("INSERT INTO S VALUES (%1, %2);").arg(n).arg(n % 2).toUtf8().constData());
    const QList<QVariant> natural = column(oracle);
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    OracleTranslator shuffling;
    shuffling.setShuffleOrder(true);
    QList<QList<QVariant>> shuffled;
    for (quint64 seed : {1ULL, 2ULL}) {
        // The seed lives in the session and is read when the statement runs; the translator only
        // decides whether the SQL asks for a shuffle.
        m_session.setShuffleSeed(seed);
        shuffled.append(column(shuffling, oracle));
        QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
        // Sorted copies compare the rows regardless of order, duplicates included, so a shuffle
        // that lost or repeated a row fails here. The unsorted list stays in shuffled for the
        // order checks below.
        QList<QVariant> a = shuffled.constLast();
        QList<QVariant> b = natural;
        const auto less = [](const QVariant &x, const QVariant &y) {
            return x.toLongLong() < y.toLongLong();
        };
        std::sort(a.begin(), a.end(), less);
        std::sort(b.begin(), b.end(), less);
        QCOMPARE(a, b);
    }
    if (fixed) {
        QCOMPARE(shuffled.at(0), natural);
        QCOMPARE(shuffled.at(1), natural);
    } else {
        QVERIFY(shuffled.at(0) != natural);
        QVERIFY(shuffled.at(1) != natural);
        // Two seeds must also differ from each other; otherwise the seed could be ignored and the
        // two checks above would still pass.
        QVERIFY(shuffled.at(0) != shuffled.at(1));
    }
}

void tst_OracleBuiltins::textOrdersLinguistically_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("expected");
    // Shows each level at work: Camara 1 precedes Câmara 2 because the digit decides before the
    // accent, CAFE precedes café because the accent outweighs case, and cafe precedes CAFE because
    // lower case goes first on a full tie.
    const QStringList up{"abate", "ABATE B", "Ávila",    "cafe",     "CAFE",
                         "café",  "Café",    "Camara 1", "Câmara 2", "Zebu"};
    // A plain reversal is valid because no two words compare as equal, so descending leaves no
    // ties to settle.
    QStringList down = up;
    std::reverse(down.begin(), down.end());
    QTest::newRow("ascending") << "" << up;
    // The leading blank matters: the text is appended directly to 'ORDER BY B'.
    QTest::newRow("descending") << " DESC" << down;
}

// Letters first, then accents, then case: the session's order, not the code points.
void tst_OracleBuiltins::textOrdersLinguistically()
{
    QFETCH(QString, direction);
    QFETCH(QStringList, expected);
    execRaw("CREATE TABLE W (B TEXT);"
            "INSERT INTO W VALUES ('Zebu'), ('Câmara 2'), ('Café'), ('ABATE B'), ('café'), ('Camara 1'), "
            "('CAFE'), ('abate'), ('cafe'), ('Ávila');");
    QStringList read;
    for (const QVariant &v : column("SELECT B FROM W ORDER BY B" + direction))
        read.append(v.toString());
    // Checked here, before the second query below clears m_error.
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    QCOMPARE(read, expected);
    // Numbers keep their numeric order.
    const QList<QVariant> numbers =
        column("SELECT N FROM (SELECT 10 N FROM DUAL UNION ALL SELECT 9 FROM DUAL) "
               "ORDER BY N");
    QCOMPARE(numbers, (QList<QVariant>{qint64(9), qint64(10)}));
}

void tst_OracleBuiltins::textMeetsNumberAsOracle_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QVariant>("expected"); // invalid: ORA-01722

    const QVariant invalid;
    // '101,0' equals 101 only after conversion with the session's comma; compared as text the two
    // would differ.
    QTest::newRow("text number with the decimal comma against a NUMBER column")
        << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA C WHERE C.CODIGO_CAMARA = '101,0'" << QVariant(qint64(1));
    QTest::newRow("text number on the left")
        << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA C WHERE '101' = C.CODIGO_CAMARA" << QVariant(qint64(1));
    QTest::newRow("text that is no number against a NUMBER column")
        << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA C WHERE C.CODIGO_CAMARA = 'abc'" << invalid;
    // The column's type has to follow it out of the inner query under its new quoted name,
    // otherwise 'abc' would be compared without a conversion and no error would come.
    QTest::newRow("through the alias of a wrapping query")
        << "SELECT COUNT(*) FROM (SELECT C.CODIGO_CAMARA \"Código\", C.DESCRICAO FROM ORVEN_MAT.CAMARA C) "
           "WHERE \"Código\" <> 'abc'"
        << invalid;
    // The text is read as 5.5, which 101 and 7 exceed and 5 does not, so two rows count.
    QTest::newRow("unqualified column")
        << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA WHERE CODIGO_CAMARA > '5,5'" << QVariant(qint64(2));
    // The text side is converted, not the number. DESCRICAO holds words such as 'sete', so the
    // conversion fails while the rows are read.
    QTest::newRow("number against a text column converts the column")
        << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA C WHERE C.DESCRICAO = 7" << invalid;
    QTest::newRow("product of text and number") << "SELECT '5,5' * 2 FROM DUAL" << QVariant(11.0);
    QTest::newRow("product of text that is no number") << "SELECT 'abc' * 2 FROM DUAL" << invalid;
    QTest::newRow("difference of text and number") << "SELECT '5,5' - 2 FROM DUAL" << QVariant(3.5);
    QTest::newRow("quotient of text that is no number") << "SELECT 2 / 'x' FROM DUAL" << invalid;
}

// Oracle converts text compared with or combined with a NUMBER, and fails on text that is no number;
// SQLite would compare silently (0 rows) or read '5,5' as 5.
void tst_OracleBuiltins::textMeetsNumberAsOracle()
{
    QFETCH(QString, oracle);
    QFETCH(QVariant, expected);
    m_session.useBrazilianSettings();
    execRaw("CREATE TABLE ORVEN_MAT__CAMARA (CODIGO_CAMARA NUMBER(4), DESCRICAO VARCHAR2(40), DATA_CADASTRO "
            "DATE);"
            "INSERT INTO ORVEN_MAT__CAMARA VALUES (101, 'Câmara 1', '2026-12-18 00:00:00'),"
            " (5, 'Câmara 5', NULL), (7, 'sete', NULL);");
    const QVariant read = column(typedTranslator(), oracle).value(0);
    // An invalid expected value stands for the error here, unlike in values(), where it stands for
    // NULL. There is no result to compare, so the test ends after checking the code.
    if (!expected.isValid()) {
        QVERIFY2(m_error.contains("ORA-01722"), qPrintable(m_error));
        return;
    }
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    QCOMPARE(read, expected);
}

void tst_OracleBuiltins::textAgainstDateColumnRefused_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<bool>("refused");
    QTest::newRow("text literal")
        << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA C WHERE C.DATA_CADASTRO = '18/12/2026'" << true;
    QTest::newRow("text literal on the left")
        << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA C WHERE '18/12/2026' <= C.DATA_CADASTRO" << true;
    QTest::newRow("with TO_DATE") << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA C WHERE C.DATA_CADASTRO = "
                                     "TO_DATE('18/12/2026', 'DD/MM/YYYY')"
                                  << false;
    // A bound value may already be a date, which the translator cannot tell from the statement, so
    // it lets the comparison pass.
    QTest::newRow("bound date") << "SELECT COUNT(*) FROM ORVEN_MAT.CAMARA C WHERE C.DATA_CADASTRO = :D"
                                << false;
}

// A text compared with a DATE column goes through the session's date format on Oracle: no statement
// may depend on it.
void tst_OracleBuiltins::textAgainstDateColumnRefused()
{
    QFETCH(QString, oracle);
    QFETCH(bool, refused);
    try {
        // Translation alone decides this, so nothing runs on the database and the table need not
        // exist. The typed translator is needed: the refusal rests on knowing that DATA_CADASTRO
        // is a DATE.
        typedTranslator().translate(oracle);
        QVERIFY(!refused);
    } catch (const plantdb::DialectError &error) {
        QVERIFY2(refused, qPrintable(error.message()));
        // The refusal must name TO_DATE, so that whoever wrote the statement learns how to put it
        // right.
        QVERIFY2(error.message().contains("TO_DATE"), qPrintable(error.message()));
    }
}

// Runs the tests without creating an application object. The class is declared in a .cpp, so the
// moc output has to be included after it for Q_OBJECT to link.
QTEST_APPLESS_MAIN(tst_OracleBuiltins)
#include "tst_oraclebuiltins.moc"
