/*
 * Gives a SQLite connection the scalar functions, the aggregate and the text order that Oracle
 * statements use. registerOracleBuiltins() hands SQLite the rows of builtins() together with the
 * session; when a statement runs, guarded() calls the body, which reads its arguments through
 * helpers such as decimalOf(), dateOf() and textForConcat() and sets one result. Dates travel as
 * text in a canonical form, so a date is told from other text by parsing it. Failures are thrown
 * as db::Error with an ORA code and reach the statement as SQLite errors.
 */
#include "oraclebuiltins.h"

#include "db/error.h"
#include "oracleformat.h"
#include "oraclesession.h"
#include "oracletranslator.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QtNumeric>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace plantdb {

namespace {

using Decimal = OracleFormat::Decimal;

// The pointer is the one registerOracleBuiltins() gave as user data. WM_CONCAT is registered
// without it, so its step and final functions must not call this.
OracleSession &sessionOf(sqlite3_context *context)
{
    return *static_cast<OracleSession *>(sqlite3_user_data(context));
}

// Leaves the function body by exception, so it may only be called below guarded(), which turns the
// message into the statement's error.
[[noreturn]] void oracleError(const char *message)
{
    throw db::Error(QString::fromUtf8(message));
}

bool isNull(sqlite3_value *value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

QString textOf(sqlite3_value *value)
{
    // The text must be fetched before the byte count: fetching may convert the value to UTF-8, and
    // the count then belongs to the converted form. A NULL value gives an empty string.
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(data, sqlite3_value_bytes(value));
}

// Oracle has no empty string: a text function whose result is empty returns NULL.
void resultText(sqlite3_context *context, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, since utf8 is gone when this function
    // returns.
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

std::optional<qint64> exactInteger(const Decimal &d)
{
    // Eighteen digits always fit a qint64, whose largest value has nineteen, so the conversion
    // below cannot overflow. Longer numbers and those with a fraction have no exact form here.
    if (!d.fractionDigits.isEmpty() || d.integerDigits.size() > 18)
        return std::nullopt;
    const qint64 magnitude = d.integerDigits.isEmpty() ? 0 : d.integerDigits.toLongLong();
    return d.negative ? -magnitude : magnitude;
}

void resultNumber(sqlite3_context *context, const Decimal &d, bool wantInteger)
{
    // Asking for an integer is a wish, not a promise: a value that exactInteger() refuses, such as
    // one of 20 digits, goes out as a double.
    if (wantInteger) {
        if (const std::optional<qint64> whole = exactInteger(d)) {
            sqlite3_result_int64(context, *whole);
            return;
        }
    }
    sqlite3_result_double(context, OracleFormat::toDouble(d));
}

// A value as Oracle's implicit conversion to NUMBER reads it: text uses the session's decimal
// character; anything that is not a number is ORA-01722.
Decimal decimalOf(sqlite3_context *context, sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return OracleFormat::fromInteger(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return OracleFormat::fromDouble(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const OracleSession &session = sessionOf(context);
        // The last argument says whether group separators are accepted. Implicit conversion
        // refuses them; only toNumber() can switch them on, through its mask.
        return OracleFormat::parseNumber(textOf(value), session.decimalSeparator(), session.groupSeparator(),
                                         false);
    }
    // NULL and BLOB values land here too, so callers must deal with NULL before they ask for a
    // number.
    default:
        oracleError("ORA-01722: número inválido");
    }
}

double doubleOf(sqlite3_context *context, sqlite3_value *value)
{
    // Stored numbers skip the decimal form; only text needs it, for the session's decimal
    // character.
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return double(sqlite3_value_int64(value));
    if (sqlite3_value_type(value) == SQLITE_FLOAT)
        return sqlite3_value_double(value);
    return OracleFormat::toDouble(decimalOf(context, value));
}

int intOf(sqlite3_context *context, sqlite3_value *value)
{
    // Fractions are dropped towards zero, so 2.9 gives 2 and -2.9 gives -2.
    const double d = std::trunc(doubleOf(context, value));
    // Only half the range of int is accepted, which leaves callers room to subtract one or add a
    // text length without overflowing.
    if (d > std::numeric_limits<int>::max() / 2 || d < std::numeric_limits<int>::min() / 2)
        oracleError("ORA-01426: overflow numérico");
    return int(d);
}

std::optional<QDateTime> dateOf(sqlite3_value *value)
{
    // Numbers are never dates, even when their digits look like one; only text in the canonical
    // form is.
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    return OracleFormat::parseCanonical(textOf(value));
}

// A value turned into text the way Oracle does implicitly: numbers without trailing zeros and
// with the session's decimal character, dates with the session's date mask.
QString textForConcat(sqlite3_context *context, sqlite3_value *value)
{
    const OracleSession &session = sessionOf(context);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return OracleFormat::plainText(decimalOf(context, value), session.decimalSeparator());
    case SQLITE_TEXT: {
        const QString text = textOf(value);
        // The embedded database has no date type, so any text that parses as a canonical date is
        // shown with the session's mask, whether or not it came from a date column.
        if (const std::optional<QDateTime> date = OracleFormat::parseCanonical(text))
            return OracleFormat::formatDate(*date, session.dateFormat(), session.portugueseNames());
        return text;
    }
    case SQLITE_NULL:
        // NULL adds nothing to a concatenation: 'a' joined with NULL stays 'a'.
        return QString();
    default:
        oracleError("ORA-00932: tipos de dados inconsistentes: esperava CHAR obteve BLOB");
    }
}

using Body = void (*)(sqlite3_context *, int, sqlite3_value **);

// Every function body runs inside this guard: an exception must never unwind through SQLite.
template <Body body> void guarded(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    try {
        // A body either sets its result or throws; it must not let SQLite see a half-done call, so
        // both kinds of exception are turned into an error result below.
        body(context, argc, argv);
    } catch (const db::Error &error) {
        const QByteArray message = error.message().toUtf8();
        sqlite3_result_error(context, message.constData(), int(message.size()));
    } catch (const std::exception &error) {
        // The -1 makes SQLite read up to the terminating zero, as what() gives no length.
        sqlite3_result_error(context, error.what(), -1);
    }
}

// Serves the functions that are NULL as soon as one argument is. Those with other rules, such as
// nvl(), oraConcat() and replaceFunction(), test their arguments themselves.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int k = 0; k < argc; ++k) {
        if (isNull(argv[k]))
            return true;
    }
    return false;
}

// ---- function bodies -----------------------------------------------------------------------------

// The server's clock, which may run in another time zone than this PC's.
void oraSysdate(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, OracleFormat::canonical(QDateTime::currentDateTime().addSecs(
                            sessionOf(context).serverClockOffsetSecs())));
}

void oraShuffle(sqlite3_context *context, int, sqlite3_value **)
{
    // Registered as not deterministic, so SQLite asks for a new key at every call and does not
    // reuse one for all rows.
    sqlite3_result_int64(context, qint64(sessionOf(context).nextShuffleKey() >> 1));
}

void oraUser(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, sessionOf(context).userName().toUpper());
}

void oraConcat(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // Serves both ORA_CONCAT, with any number of arguments, and CONCAT, with two. When every
    // argument is NULL the text stays empty and resultText() returns NULL.
    QString text;
    for (int k = 0; k < argc; ++k)
        text += textForConcat(context, argv[k]);
    resultText(context, text);
}

void oraDiv(sqlite3_context *context, int, sqlite3_value **argv)
{
    // NULL is tested before the divisor, so NULL divided by zero is NULL and not ORA-01476.
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const double divisor = doubleOf(context, argv[1]);
    if (divisor == 0)
        oracleError("ORA-01476: o divisor é igual a zero");
    // Always a double, so a column of ratios has one type whatever its first row holds.
    sqlite3_result_double(context, doubleOf(context, argv[0]) / divisor);
}

bool isNumberValue(sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Oracle's * : numbers only; text is read as a number with the session's decimal character.
void oraMul(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    // A date would otherwise reach doubleOf() and fail as an invalid number; this names the real
    // cause, the wrong type.
    for (int k = 0; k < 2; ++k) {
        if (!isNumberValue(argv[k]) && dateOf(argv[k]))
            oracleError("ORA-00932: tipos de dados inconsistentes: esperava NUMBER obteve DATE");
    }
    // Two integers are multiplied exactly. If the product does not fit, as with 3000000000 *
    // 4000000000, or an operand is text or a double, the line at the end returns a double.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        qint64 product;
        if (!qMulOverflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &product)) {
            sqlite3_result_int64(context, product);
            return;
        }
    }
    sqlite3_result_double(context, doubleOf(context, argv[0]) * doubleOf(context, argv[1]));
}

[[noreturn]] void yearOutOfRange()
{
    oracleError("ORA-01841: o ano (completo) deve estar entre -4713 e +9999 e não ser 0");
}

QString addedDays(const QDateTime &date, double days)
{
    // Beyond ten thousand years no result is a date Oracle could hold.
    if (!(std::fabs(days) < 3700000.0))
        yearOutOfRange();
    // Fractions of a day become whole seconds: 0.5 gives 43200, and 1/24, which no double holds
    // exactly, rounds to 3600 instead of losing a second. The bound above also keeps this product
    // well inside qint64.
    const QDateTime moved = date.addSecs(qint64(std::llround(days * 86400.0)));
    if (!moved.isValid() || moved.date().year() < 1 || moved.date().year() > 9999)
        yearOutOfRange();
    return OracleFormat::canonical(moved);
}

// Oracle's + : numbers add, a date plus a number of days is a date.
void oraAdd(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const std::optional<QDateTime> left = isNumberValue(argv[0]) ? std::nullopt : dateOf(argv[0]);
    const std::optional<QDateTime> right = isNumberValue(argv[1]) ? std::nullopt : dateOf(argv[1]);
    if (left && right)
        oracleError("ORA-00975: data + data não permitida");
    if (left || right) {
        // The date may stand on either side; the other operand is the number of days and may be
        // text, which is read with the session's decimal character.
        resultText(context, addedDays(left ? *left : *right, doubleOf(context, left ? argv[1] : argv[0])));
        return;
    }
    // As in oraMul(), integers stay exact until they overflow, and then the sum is a double.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        qint64 sum;
        if (!qAddOverflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum)) {
            sqlite3_result_int64(context, sum);
            return;
        }
    }
    sqlite3_result_double(context, doubleOf(context, argv[0]) + doubleOf(context, argv[1]));
}

// Oracle's - : a date minus a date is a number of days, a date minus a number of days is a date.
void oraSub(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const std::optional<QDateTime> left = isNumberValue(argv[0]) ? std::nullopt : dateOf(argv[0]);
    const std::optional<QDateTime> right = isNumberValue(argv[1]) ? std::nullopt : dateOf(argv[1]);
    if (left && right) {
        // secsTo() counts from right to left, so a later left side gives a positive result: 06:00
        // minus 18:00 of the day before is 43200 seconds, or 0.5.
        sqlite3_result_double(context, double(right->secsTo(*left)) / 86400.0);
        return;
    }
    // Only the right side is a date here, and a number minus a date has no meaning. With a date on
    // the left alone, the days are negated and share the range checks of addedDays().
    if (right)
        oracleError("ORA-00932: tipos de dados inconsistentes: esperava NUMBER obteve DATE");
    if (left) {
        resultText(context, addedDays(*left, -doubleOf(context, argv[1])));
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        qint64 difference;
        if (!qSubOverflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &difference)) {
            sqlite3_result_int64(context, difference);
            return;
        }
    }
    sqlite3_result_double(context, doubleOf(context, argv[0]) - doubleOf(context, argv[1]));
}

void toChar(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const OracleSession &session = sessionOf(context);
    const int type = sqlite3_value_type(argv[0]);
    // Without a mask the result is the implicit conversion, the same text that concatenation would
    // give.
    if (argc == 1) {
        resultText(context, textForConcat(context, argv[0]));
        return;
    }
    const QString mask = textOf(argv[1]);
    // Text is tried as a date first; text that is not one goes on to the number path and must
    // parse as a number there.
    if (type == SQLITE_TEXT) {
        if (const std::optional<QDateTime> date = dateOf(argv[0])) {
            resultText(context, OracleFormat::formatDate(*date, mask, session.portugueseNames()));
            return;
        }
    }
    // The value is not a date at this point, so a date mask cannot apply to it.
    if (OracleFormat::isDateMask(mask))
        oracleError("ORA-01722: número inválido");
    resultText(context, OracleFormat::formatNumber(decimalOf(context, argv[0]), mask,
                                                   session.decimalSeparator(), session.groupSeparator()));
}

void toDate(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const OracleSession &session = sessionOf(context);
    // A value that is already a date (a column, SYSDATE, a bound date) goes through text first, as on
    // Oracle: with the session's DD/MM/YYYY its time of day is lost.
    const QString text = textForConcat(context, argv[0]);
    // Numbers work as well, since textForConcat() turns them into digits: TO_DATE(20240131,
    // 'YYYYMMDD') parses the text 20240131. An explicit NULL mask has already returned NULL above
    // and does not fall back to the session's.
    const QString mask = argc > 1 ? textOf(argv[1]) : session.dateFormat();
    resultText(context,
               OracleFormat::canonical(OracleFormat::parseDate(text, mask, session.portugueseNames())));
}

void toNumber(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const int type = sqlite3_value_type(argv[0]);
    // A value that is already a number passes through with its type, and the mask is not looked
    // at.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const QString text = textOf(argv[0]);
    if (text.trimmed().isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const OracleSession &session = sessionOf(context);
    QChar decimal = session.decimalSeparator();
    QChar group = session.groupSeparator();
    bool groups = false;
    if (argc > 1) {
        const QString mask = textOf(argv[1]).toUpper();
        // A mask written with a plain point and no D fixes the separators whatever the session
        // says. With '9,999.99' the text 1,234.50 is read with the point as decimal and the comma
        // as group, giving 1234.5; with '9G999D99' the session's characters stay in force.
        if (!mask.contains(QLatin1Char('D')) && mask.contains(QLatin1Char('.'))) {
            decimal = QLatin1Char('.');
            group = QLatin1Char(',');
        }
        groups = mask.contains(QLatin1Char('G')) || mask.contains(QLatin1Char(','));
    }
    const Decimal d = OracleFormat::parseNumber(text, decimal, group, groups);
    // A whole number is returned as an integer when it fits, anything with a fraction as a double.
    resultNumber(context, d, d.fractionDigits.isEmpty());
}

void nvl(sqlite3_context *context, int, sqlite3_value **argv)
{
    // The chosen value is passed on with its own type. SQLite has evaluated both arguments by now,
    // so an error in the second one fails the statement even when the first is not NULL.
    sqlite3_result_value(context, isNull(argv[0]) ? argv[1] : argv[0]);
}

void nvl2(sqlite3_context *context, int, sqlite3_value **argv)
{
    // The second argument is the answer for a value that is present, the third for NULL.
    sqlite3_result_value(context, isNull(argv[0]) ? argv[2] : argv[1]);
}

// Cuts a date down to the start of the unit. For 17 May 2024 13:45:30, MM gives 1 May at midnight,
// HH gives 17 May 13:00 and MI gives 17 May 13:45; a unit not listed raises ORA-01898.
QDateTime truncatedDate(const QDateTime &dateTime, const QString &unit)
{
    const QString u = unit.trimmed().toUpper();
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    if (u == QLatin1String("DD") || u == QLatin1String("DDD") || u == QLatin1String("J"))
        return QDateTime(d, QTime(0, 0));
    if (u == QLatin1String("MM") || u == QLatin1String("MON") || u == QLatin1String("MONTH"))
        return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    if (u == QLatin1String("YYYY") || u == QLatin1String("YY") || u == QLatin1String("YEAR") ||
        u == QLatin1String("Y") || u == QLatin1String("RRRR") || u == QLatin1String("RR"))
        return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
    if (u == QLatin1String("HH") || u == QLatin1String("HH24") || u == QLatin1String("HH12"))
        return QDateTime(d, QTime(t.hour(), 0));
    if (u == QLatin1String("MI"))
        return QDateTime(d, QTime(t.hour(), t.minute()));
    oracleError("ORA-01898: muitos especificadores de precisão");
}

void trunc(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    // The first argument decides the meaning of the second: a unit name for a date, a number of
    // decimal places for anything else. A date without a unit loses its time of day.
    if (const std::optional<QDateTime> date = dateOf(argv[0])) {
        const QString unit = argc > 1 ? textOf(argv[1]) : QStringLiteral("DD");
        resultText(context, OracleFormat::canonical(truncatedDate(*date, unit)));
        return;
    }
    const int places = argc > 1 ? intOf(context, argv[1]) : 0;
    // With zero or negative places no fraction can remain, so the result is asked for as an
    // integer: TRUNC(7.9) is 7.
    resultNumber(context, OracleFormat::truncate(decimalOf(context, argv[0]), places), places <= 0);
}

void roundFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    if (const std::optional<QDateTime> date = dateOf(argv[0])) {
        // Only the one-argument form is offered for dates; any unit is refused rather than
        // ignored.
        if (argc > 1)
            oracleError("ORA-01898: muitos especificadores de precisão");
        // A date rounds to the nearest midnight, noon going up.
        const QDateTime day(date->date(), QTime(0, 0));
        resultText(context, OracleFormat::canonical(date->time().hour() >= 12 ? day.addDays(1) : day));
        return;
    }
    const int places = argc > 1 ? intOf(context, argv[1]) : 0;
    // As in trunc(), zero or negative places ask for an integer result.
    resultNumber(context, OracleFormat::round(decimalOf(context, argv[0]), places), places <= 0);
}

// Shared by lpad() and rpad(), which differ only in the side that gets the padding.
void pad(sqlite3_context *context, int argc, sqlite3_value **argv, bool left)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textForConcat(context, argv[0]);
    const int width = intOf(context, argv[1]);
    const QString filler = argc > 2 ? textForConcat(context, argv[2]) : QStringLiteral(" ");
    // The test for an empty filler also guards the loop below, which would never end if each turn
    // added nothing.
    if (width < 1 || filler.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    // The width is checked before any padding is built, so a huge argument fails at once.
    if (width > 32767)
        oracleError("ORA-01489: o resultado da concatenação de strings é muito longo");
    // A text that is too long keeps its beginning for LPAD as well as RPAD: a width of 3 turns
    // 'abcde' into 'abc' in both.
    if (text.size() >= width) {
        resultText(context, text.left(width));
        return;
    }
    QString padding;
    // Whole copies of the filler are added and the surplus is cut off. LPAD('7', 5, 'abc') needs
    // four characters, builds 'abcabc', keeps 'abca' and returns 'abca7'.
    while (padding.size() < width - text.size())
        padding += filler;
    padding.truncate(width - text.size());
    resultText(context, left ? padding + text : text + padding);
}

void lpad(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    pad(context, argc, argv, true);
}

void rpad(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    pad(context, argc, argv, false);
}

void instr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textForConcat(context, argv[0]);
    const QString needle = textForConcat(context, argv[1]);
    const int position = argc > 2 ? intOf(context, argv[2]) : 1;
    const int occurrence = argc > 3 ? intOf(context, argv[3]) : 1;
    // An invalid occurrence is an error even when the text or the position would have given 0.
    if (occurrence < 1)
        oracleError("ORA-01428: o argumento está fora da faixa");
    if (position == 0 || needle.isEmpty() || text.isEmpty()) {
        sqlite3_result_int(context, 0);
        return;
    }
    qsizetype found = -1;
    int seen = 0;
    // A positive position searches forwards. The next search starts one character after the last
    // match, so matches may overlap: INSTR('aaa', 'aa', 1, 2) finds 0, then 1, and returns 2.
    if (position > 0) {
        qsizetype from = position - 1;
        while (seen < occurrence && from <= text.size()) {
            found = text.indexOf(needle, from);
            if (found < 0)
                break;
            ++seen;
            from = found + 1;
        }
    } else {
        // A negative position counts from the end and searches backwards. INSTR('banana', 'a', -1,
        // 2) starts at 5, matches there, goes on from 4, matches at 3 and returns 4.
        qsizetype from = text.size() + position;
        // The test on from must stay: lastIndexOf() takes a negative start as counted from the
        // end, so after a match at 0 the search would begin again at the last character.
        while (seen < occurrence && from >= 0) {
            found = text.lastIndexOf(needle, from);
            if (found < 0)
                break;
            ++seen;
            from = found - 1;
        }
    }
    // If the loop ran off the edge of the text, found still holds an earlier match, so the count
    // decides whether it is the one asked for. Positions are returned from 1, with 0 for no match.
    sqlite3_result_int64(context, seen == occurrence && found >= 0 ? found + 1 : 0);
}

void substr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textForConcat(context, argv[0]);
    int start = intOf(context, argv[1]);
    // Oracle counts a start of 0 as 1 (SQLite would return one character less).
    if (start == 0)
        start = 1;
    // A negative start counts from the end: SUBSTR('abcde', -2) gives from = 3 and returns 'de'.
    // With -9 from is -4, outside the text, and the result is NULL instead of being moved to the
    // first character.
    qsizetype from = start > 0 ? start - 1 : text.size() + start;
    if (from < 0 || from >= text.size()) {
        sqlite3_result_null(context);
        return;
    }
    if (argc > 2) {
        const int length = intOf(context, argv[2]);
        if (length < 1) {
            sqlite3_result_null(context);
            return;
        }
        // mid() stops at the end of the text, so a length that reaches past it is harmless.
        resultText(context, text.mid(from, length));
        return;
    }
    resultText(context, text.mid(from));
}

void upper(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    // QString changes case for all of Unicode, so 'ç' becomes 'Ç'; SQLite's own UPPER by default
    // changes ASCII letters only.
    resultText(context, textForConcat(context, argv[0]).toUpper());
}

void lower(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, textForConcat(context, argv[0]).toLower());
}

// The set is a collection of characters, not a prefix or suffix: with the set 'xy', trimming
// 'xyxab' on the left gives 'ab'.
QString trimmedSet(const QString &text, const QString &set, bool left, bool right)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Both loops stop where from meets to, so a text made up only of trimmed characters ends
    // empty, which resultText() returns as NULL.
    while (left && from < to && set.contains(text.at(from)))
        ++from;
    while (right && to > from && set.contains(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

void trimBody(sqlite3_context *context, int argc, sqlite3_value **argv, bool left, bool right)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QString set = argc > 1 ? textForConcat(context, argv[1]) : QStringLiteral(" ");
    resultText(context, trimmedSet(textForConcat(context, argv[0]), set, left, right));
}

void trim(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    trimBody(context, argc, argv, true, true);
}

void ltrim(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    trimBody(context, argc, argv, true, false);
}

void rtrim(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    trimBody(context, argc, argv, false, true);
}

void replaceFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // Only a NULL text makes the result NULL. A NULL search text leaves the text as it is, and a
    // NULL or absent replacement deletes each match.
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    QString text = textForConcat(context, argv[0]);
    const QString from = isNull(argv[1]) ? QString() : textForConcat(context, argv[1]);
    const QString to = argc > 2 && !isNull(argv[2]) ? textForConcat(context, argv[2]) : QString();
    // QString::replace() with an empty search text would insert the replacement around every
    // character.
    if (!from.isEmpty())
        text.replace(from, to);
    resultText(context, text);
}

// TRANSLATE(text, from, to): each character of `from` found in the text becomes the character at the
// same place in `to`, or goes when `to` is shorter; the first place of a repeated character counts.
// NULL when any argument is NULL (an empty text included, as on Oracle).
void translateFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    // Working in code points keeps a character outside the basic plane whole, so places in from
    // and to match one to one.
    const QList<uint> text = textForConcat(context, argv[0]).toUcs4();
    const QList<uint> from = textForConcat(context, argv[1]).toUcs4();
    const QList<uint> to = textForConcat(context, argv[2]).toUcs4();
    if (from.isEmpty() || to.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    QList<uint> out;
    out.reserve(text.size());
    for (uint c : text) {
        // indexOf() gives the first place of a repeated character. In TRANSLATE('banana', 'an',
        // 'o') the 'a' at place 0 becomes 'o' and the 'n' at place 1 has no partner and goes,
        // giving 'booo'.
        const qsizetype at = from.indexOf(c);
        if (at < 0)
            out.append(c);
        else if (at < to.size())
            out.append(to.at(at));
    }
    resultText(context, QString::fromUcs4(reinterpret_cast<const char32_t *>(out.constData()), out.size()));
}

void length(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textForConcat(context, argv[0]);
    if (text.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    // Counts code points, so a character that QString holds as a surrogate pair counts once.
    sqlite3_result_int64(context, text.toUcs4().size());
}

void mod(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const qint64 a = sqlite3_value_int64(argv[0]);
        const qint64 b = sqlite3_value_int64(argv[1]);
        // MOD(x, 0) is x in Oracle; -1 is kept apart because the smallest integer % -1 overflows.
        sqlite3_result_int64(context, b == 0 ? a : (b == -1 ? 0 : a % b));
        return;
    }
    const double a = doubleOf(context, argv[0]);
    const double b = doubleOf(context, argv[1]);
    // fmod() keeps the sign of the first operand, as % does above: MOD(-7, 3) is -1 on both paths.
    sqlite3_result_double(context, b == 0 ? a : std::fmod(a, b));
}

int compareValues(sqlite3_context *context, sqlite3_value *a, sqlite3_value *b, bool numeric)
{
    if (numeric) {
        const double x = doubleOf(context, a);
        const double y = doubleOf(context, b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Text is compared by its character codes, upper and lower case being different, and not by
    // the linguistic order of compareLinguistically().
    return QString::compare(textForConcat(context, a), textForConcat(context, b));
}

void extreme(sqlite3_context *context, int argc, sqlite3_value **argv, int sign)
{
    // Registered for any number of arguments, none included, so this must come before argv[0] is
    // read.
    if (argc < 1)
        oracleError("ORA-00938: argumentos insuficientes para a função");
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    // Oracle compares as the first argument's type.
    const int type = sqlite3_value_type(argv[0]);
    // The first argument settles the comparison for all: GREATEST('2', 10) compares text, where
    // '2' comes after '10', and returns '2'.
    const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    int best = 0;
    for (int k = 1; k < argc; ++k) {
        // Multiplying by sign turns the search for the largest into one for the smallest. The
        // comparison is strict, so among equal values the first one is kept.
        if (compareValues(context, argv[k], argv[best], numeric) * sign > 0)
            best = k;
    }
    sqlite3_result_value(context, argv[best]);
}

void greatest(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    extreme(context, argc, argv, 1);
}

void least(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    extreme(context, argc, argv, -1);
}

void ceilFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const Decimal d = decimalOf(context, argv[0]);
    Decimal whole = OracleFormat::truncate(d, 0);
    // Truncation goes towards zero, which is already the ceiling of a negative number: -2.1 gives
    // -2. Only a positive number with a fraction needs one more, 2.1 giving 3.
    if (!d.negative && !d.fractionDigits.isEmpty())
        whole = OracleFormat::fromDouble(OracleFormat::toDouble(whole) + 1);
    resultNumber(context, whole, true);
}

void floorFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const Decimal d = decimalOf(context, argv[0]);
    Decimal whole = OracleFormat::truncate(d, 0);
    // The mirror of ceilFunction(): 2.9 is right once truncated to 2, while -2.1 is truncated to
    // -2 and needs one less, -3.
    if (d.negative && !d.fractionDigits.isEmpty())
        whole = OracleFormat::fromDouble(OracleFormat::toDouble(whole) - 1);
    resultNumber(context, whole, true);
}

void chr(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const int code = intOf(context, argv[0]);
    // Codes are Unicode code points, which end at 0x10FFFF.
    if (code < 0 || code > 0x10FFFF)
        oracleError("ORA-01428: o argumento está fora da faixa");
    const char32_t c = char32_t(code);
    resultText(context, QString::fromUcs4(&c, 1));
}

void ascii(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const QList<uint> codes = textForConcat(context, argv[0]).toUcs4();
    if (codes.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    // Returns the code point of the first character, so 'é' gives 233 and CHR(233) gives it back.
    sqlite3_result_int64(context, codes.constFirst());
}

// First letter of every word upper case, the others lower case; words end at anything not a
// letter or digit.
void initcap(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    // Lowering the whole text first means the loop only has to raise the first character of each
    // word; "o'neil COSTA" becomes "O'Neil Costa".
    QString text = textForConcat(context, argv[0]).toLower();
    bool wordStart = true;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const bool inWord = text.at(k).isLetterOrNumber();
        if (inWord && wordStart)
            text[k] = text.at(k).toUpper();
        // A digit counts as part of a word, so the letter after it is not raised: '2nd' stays
        // '2nd'.
        wordStart = !inWord;
    }
    resultText(context, text);
}

void addMonths(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const std::optional<QDateTime> date = dateOf(argv[0]);
    // Only a canonical date is accepted; other text is not tried against the session's mask, so it
    // needs TO_DATE first.
    if (!date)
        oracleError("ORA-01861: o literal não corresponde à string de formato");
    const QDate d = date->date();
    // Qt already shortens a day the new month lacks, so 31 January plus one month is the last day
    // of February.
    QDate moved = d.addMonths(intOf(context, argv[1]));
    // The last day of a month moves to the last day of the other month.
    if (!moved.isValid() || moved.year() < 1 || moved.year() > 9999)
        yearOutOfRange();
    // Covers the opposite case, from a short month to a longer one: 28 February 2023 plus one
    // month comes out of Qt as 28 March and is moved here to 31 March. The time of day is kept.
    if (d.day() == d.daysInMonth())
        moved = QDate(moved.year(), moved.month(), moved.daysInMonth());
    resultText(context, OracleFormat::canonical(QDateTime(moved, date->time())));
}

void lastDay(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const std::optional<QDateTime> date = dateOf(argv[0]);
    if (!date)
        oracleError("ORA-01861: o literal não corresponde à string de formato");
    const QDate d = date->date();
    // Only the day changes; the time of day stays as it was.
    resultText(context,
               OracleFormat::canonical(QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), date->time())));
}

// One built-in as SQLite is to know it. The body must be wrapped in guarded<>, because SQLite
// calls it directly.
struct Registration
{
    const char *name;
    Body body;
    QList<int> arities; // -1: any number of arguments
    // False for the functions without arguments, whose result comes from the clock or the session
    // alone; SQLite then refuses them in indexes and CHECK constraints.
    bool deterministic;
};

// Every built-in the embedded database offers, in the form the translator calls them.
const QList<Registration> &builtins()
{
    // Both registerOracleBuiltins() and isOracleBuiltin() read this table, so a new row is
    // registered and recognised together. A name SQLite also has, such as UPPER or SUBSTR,
    // replaces SQLite's version on that connection for the listed argument counts only.
    static const QList<Registration> functions{
        {"ORA_SYSDATE", &guarded<oraSysdate>, {0}, false},
        {"ORA_USER", &guarded<oraUser>, {0}, false},
        {"ORA_CONCAT", &guarded<oraConcat>, {-1}, true},
        {"ORA_DIV", &guarded<oraDiv>, {2}, true},
        {"ORA_ADD", &guarded<oraAdd>, {2}, true},
        {"ORA_SUB", &guarded<oraSub>, {2}, true},
        {"ORA_MUL", &guarded<oraMul>, {2}, true},
        {"ORA_SHUFFLE", &guarded<oraShuffle>, {0}, false},
        {"CONCAT", &guarded<oraConcat>, {2}, true},
        {"TO_CHAR", &guarded<toChar>, {1, 2}, true},
        {"TO_DATE", &guarded<toDate>, {1, 2}, true},
        {"TO_NUMBER", &guarded<toNumber>, {1, 2}, true},
        {"NVL", &guarded<nvl>, {2}, true},
        {"NVL2", &guarded<nvl2>, {3}, true},
        {"TRUNC", &guarded<trunc>, {1, 2}, true},
        {"ROUND", &guarded<roundFunction>, {1, 2}, true},
        {"LPAD", &guarded<lpad>, {2, 3}, true},
        {"RPAD", &guarded<rpad>, {2, 3}, true},
        {"INSTR", &guarded<instr>, {2, 3, 4}, true},
        {"SUBSTR", &guarded<substr>, {2, 3}, true},
        {"UPPER", &guarded<upper>, {1}, true},
        {"LOWER", &guarded<lower>, {1}, true},
        {"TRIM", &guarded<trim>, {1}, true},
        {"LTRIM", &guarded<ltrim>, {1, 2}, true},
        {"RTRIM", &guarded<rtrim>, {1, 2}, true},
        {"REPLACE", &guarded<replaceFunction>, {2, 3}, true},
        {"TRANSLATE", &guarded<translateFunction>, {3}, true},
        {"LENGTH", &guarded<length>, {1}, true},
        {"MOD", &guarded<mod>, {2}, true},
        {"GREATEST", &guarded<greatest>, {-1}, true},
        {"LEAST", &guarded<least>, {-1}, true},
        {"CEIL", &guarded<ceilFunction>, {1}, true},
        {"FLOOR", &guarded<floorFunction>, {1}, true},
        {"CHR", &guarded<chr>, {1}, true},
        {"ADD_MONTHS", &guarded<addMonths>, {2}, true},
        {"ASCII", &guarded<ascii>, {1}, true},
        {"INITCAP", &guarded<initcap>, {1}, true},
        {"LAST_DAY", &guarded<lastDay>, {1}, true},
    };
    return functions;
}

// The letters of a text without accents and case: the first level of the linguistic order.
QString baseLetters(const QString &text)
{
    // Form D splits an accented letter into the letter and its combining mark, and the loop leaves
    // the mark out: 'São' becomes 'SAO'.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString base;
    base.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            base.append(c);
    }
    return base.toUpper();
}

// Lower case before upper case when everything else is equal.
QString caseSwapped(const QString &text)
{
    // By character code 'A' comes before 'a'. With the cases exchanged, an ordinary comparison
    // puts the lower-case letter first.
    QString swapped = text;
    for (QChar &c : swapped)
        c = c.isUpper() ? c.toLower() : c.isLower() ? c.toUpper() : c;
    return swapped;
}

int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

int linguisticCollation(void *, int length1, const void *text1, int length2, const void *text2)
{
    // SQLite passes byte lengths, and the texts need not end in a zero, so the lengths must be
    // used.
    const QString a = QString::fromUtf8(static_cast<const char *>(text1), length1);
    const QString b = QString::fromUtf8(static_cast<const char *>(text2), length2);
    return compareLinguistically(a, b);
}

} // namespace

int compareLinguistically(const QString &a, const QString &b)
{
    // Identical texts are the only ones that may compare as equal; every other pair is decided by
    // one of the levels below.
    if (a == b)
        return 0;
    // Letters first, ignoring accents and case; then accents (none before any); then case.
    if (const int base = baseLetters(a).compare(baseLetters(b)))
        return sign(base);
    // The first level has found the same letters, so what differs now is accents or case. Raising
    // both sides hides the case, and combining marks have higher codes than the basic letters:
    // 'acao' comes before 'ação', yet both come before 'acaob', which the first level has settled.
    const QString da = a.normalized(QString::NormalizationForm_D);
    const QString db = b.normalized(QString::NormalizationForm_D);
    if (const int accents = da.toUpper().compare(db.toUpper()))
        return sign(accents);
    if (const int cases = caseSwapped(da).compare(caseSwapped(db)))
        return sign(cases);
    // Texts can still differ in how they are encoded, such as 'é' as one character or as 'e' with
    // a mark. Returning 0 for them would make DISTINCT or a unique index under this order merge
    // them.
    return sign(a.compare(b));
}

// WM_CONCAT(value): the group's values joined by ",", nulls left out, in an order of their own, not the
// order the rows arrive in (which no statement fixes): shorter values first, then by their bytes, so
// whole numbers come out in numeric order. The plant schema's aggregate sorts the same way.
struct ConcatValues
{
    // A pointer, because SQLite provides the state as zeroed memory and runs no constructor. It is
    // null until the first value that is not NULL, and wmConcatFinal() deletes the list.
    QList<QByteArray> *values;
};

void wmConcatStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    // The first call for a group allocates the state, and later calls for the same group get the
    // same memory back.
    auto *state = static_cast<ConcatValues *>(sqlite3_aggregate_context(context, sizeof(ConcatValues)));
    if (!state)
        return sqlite3_result_error_nomem(context);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    if (!state->values)
        state->values = new QList<QByteArray>;
    // As in textOf(), the text is fetched before its byte count. Numbers are turned into text by
    // SQLite here, not with the session's decimal character.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    state->values->append(QByteArray(text, sqlite3_value_bytes(argv[0])));
}

void wmConcatFinal(sqlite3_context *context)
{
    // A size of 0 allocates nothing, so a group for which no step ran gives a null pointer, and
    // the result is NULL as it is for a group of NULLs only.
    auto *state = static_cast<ConcatValues *>(sqlite3_aggregate_context(context, 0));
    if (!state || !state->values || state->values->isEmpty()) {
        if (state)
            delete state->values;
        return sqlite3_result_null(context);
    }
    // The list is moved out and its holder deleted before the sort, so nothing is left to free on
    // the way out; the pointer is cleared because the state itself belongs to SQLite.
    QList<QByteArray> values = std::move(*state->values);
    delete state->values;
    state->values = nullptr;
    std::sort(values.begin(), values.end(), [](const QByteArray &a, const QByteArray &b) {
        // Length first puts 2, 10 and 100 in that order, where comparing bytes alone would give
        // 10, 100, 2.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // The limit counts bytes, commas included; a longer list is cut without an error.
    const QByteArray joined = values.join(',').left(4000);
    sqlite3_result_text(context, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
}

// Tells whether a name, in any case, is in the builtins() table. WM_CONCAT is registered apart
// from the table, so the answer for it is false.
bool isOracleBuiltin(const QString &name)
{
    static const QSet<QString> names = [] {
        QSet<QString> all;
        for (const Registration &f : builtins())
            all.insert(QString::fromLatin1(f.name));
        return all;
    }();
    return names.contains(name.toUpper());
}

// Must run on each connection that will use these names, as SQLite keeps functions and collations
// per connection. The session is stored as a bare pointer and not owned, so it must outlive the
// connection's use of the functions. The first failure throws and leaves the earlier registrations
// in place.
void registerOracleBuiltins(sqlite3 *db, OracleSession *session)
{
    // Deterministic lets SQLite use them in CHECK constraints, indexes and views. Those that read the
    // session's characters or date mask still qualify: SQLite only reuses a result within one
    // statement, and no statement changes the session's settings while it also formats.
    for (const Registration &f : builtins()) {
        // SQLite tells functions apart by name and argument count, so each count is registered
        // separately; a call with a count not listed does not reach the body, which can therefore
        // read its required arguments unchecked.
        for (int arity : f.arities) {
            const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
            const int rc = sqlite3_create_function_v2(db, f.name, arity, flags, session, f.body, nullptr,
                                                      nullptr, nullptr);
            if (rc != SQLITE_OK)
                throw db::Error(
                    QStringLiteral("Não foi possível registrar a função %1 no banco de dados embutido: %2")
                        .arg(QLatin1String(f.name), QString::fromUtf8(sqlite3_errstr(rc))));
        }
    }
    // An aggregate has no scalar body: the step and final functions take its place, and the user
    // data is null because neither reads the session.
    if (const int rc = sqlite3_create_function_v2(db, "WM_CONCAT", 1, SQLITE_UTF8, nullptr, nullptr,
                                                  &wmConcatStep, &wmConcatFinal, nullptr);
        rc != SQLITE_OK)
        throw db::Error(
            QStringLiteral("Não foi possível registrar a função WM_CONCAT no banco de dados embutido: %1")
                .arg(QString::fromUtf8(sqlite3_errstr(rc))));
    const QByteArray collation = OracleTranslator::TextOrderCollation.toLatin1();
    // An ORDER BY or index that names this collation fails on a connection where it is not
    // registered. Changing how compareLinguistically() orders texts would leave existing indexes
    // that use it sorted the old way, and they would need a REINDEX.
    const int rc = sqlite3_create_collation_v2(db, collation.constData(), SQLITE_UTF8, nullptr,
                                               &linguisticCollation, nullptr);
    if (rc != SQLITE_OK)
        throw db::Error(
            QStringLiteral("Não foi possível registrar a ordem de texto %1 no banco de dados embutido: %2")
                .arg(OracleTranslator::TextOrderCollation, QString::fromUtf8(sqlite3_errstr(rc))));
}

} // namespace plantdb
