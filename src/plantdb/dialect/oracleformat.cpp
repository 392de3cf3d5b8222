/*
 * Converts numbers and dates to and from text by Oracle's rules. A number travels as a Decimal, a
 * sign with two digit strings, so rounding and masking work on decimal digits and not on a binary
 * double; the builders strip insignificant zeros, and the formatter puts back those its mask asks
 * for. A date mask is first cut into a list of elements, which formatDate walks to write text and
 * parseDate walks to consume it. Bad masks and bad input leave as db::Error carrying an ORA code,
 * while parseCanonical and isDateMask report failure through their result. The functions keep no
 * state between calls beyond constant tables.
 */
#include "oracleformat.h"

#include "db/error.h"

#include <QList>
#include <cmath>
#include <cstdio>

namespace plantdb {

namespace {

// Being noreturn, it can end a branch that yields no value. The messages hold accented letters,
// hence the decoding from UTF-8.
[[noreturn]] void oracleError(const char *message)
{
    throw db::Error(QString::fromUtf8(message));
}

const char *const invalidNumber = "ORA-01722: número inválido";
const char *const badNumberMask = "ORA-01481: número inválido format model";
const char *const badDateMask = "ORA-01821: formato de data não reconhecido";

// A string of zeros becomes empty, so an integer part of zero is held as "" and not as "0"; "007"
// becomes "7".
QString stripLeadingZeros(const QString &digits)
{
    qsizetype k = 0;
    while (k < digits.size() && digits.at(k) == QLatin1Char('0'))
        ++k;
    return digits.mid(k);
}

// Meant for fraction digits, where zeros at the end carry no value: "2500" becomes "25". On
// integer digits it would change the number.
QString stripTrailingZeros(const QString &digits)
{
    qsizetype k = digits.size();
    while (k > 0 && digits.at(k - 1) == QLatin1Char('0'))
        --k;
    return digits.left(k);
}

OracleFormat::Decimal normalised(bool negative, const QString &integerDigits, const QString &fractionDigits)
{
    OracleFormat::Decimal d;
    d.integerDigits = stripLeadingZeros(integerDigits);
    d.fractionDigits = stripTrailingZeros(fractionDigits);
    d.negative = negative && !d.isZero();
    return d;
}

// Adds one unit in the last place of a digit string; "99" becomes "100".
QString incremented(QString digits)
{
    // The carry runs from the right: each 9 turns to 0 and passes it on, and the first other digit
    // absorbs it, so "199" becomes "200".
    for (qsizetype k = digits.size() - 1; k >= 0; --k) {
        if (digits.at(k) == QLatin1Char('9')) {
            digits[k] = QLatin1Char('0');
            continue;
        }
        digits[k] = QChar(digits.at(k).unicode() + 1);
        return digits;
    }
    // Reached when every digit was a 9, and also for an empty string, which gives "1". cut()
    // relies on the latter when it rounds 0.7 to no places and has no digit to keep.
    return QLatin1Char('1') + digits;
}

// Works on the digits with the point taken out, then puts it back. For 1234.567 and 2 places:
// "1234567", point at 4, keep 6, the next digit 7 rounds "123456" up to "123457", giving 1234.57.
// The sign plays no part, so halves round away from zero and truncation goes towards it.
OracleFormat::Decimal cut(const OracleFormat::Decimal &value, int places, bool roundHalfUp)
{
    const QString all = value.integerDigits + value.fractionDigits;
    const qsizetype point = value.integerDigits.size();
    const qsizetype keep = point + places;
    // There is nothing to drop, and the value is not padded with zeros. Past this test a digit at
    // index keep exists for a keep that is not negative.
    if (keep >= all.size())
        return value;
    // The cut lies more than one place left of the first digit, so even rounding up cannot reach
    // it: 7 at -2 places is 0. With keep at 0 the first digit still decides, and 70 at -2 places
    // rounds to 100.
    if (keep < 0)
        return {};
    QString kept = all.left(keep);
    qsizetype newPoint = point;
    if (roundHalfUp && all.at(keep) >= QLatin1Char('5')) {
        // A carry out of the first digit lengthens the string, and the point must move with it:
        // 9.96 at 1 place turns "99" into "100", which reads 10.0 and not 1.00.
        const qsizetype before = kept.size();
        kept = incremented(kept);
        newPoint += kept.size() - before;
    }
    QString integerDigits = kept.left(newPoint);
    QString fractionDigits = kept.mid(newPoint);
    // With negative places all kept digits belong to the integer part, and zeros restore its size:
    // 1250 at -2 places keeps "12", rounds to "13" and becomes 1300.
    if (places < 0)
        integerDigits += QString(-places, QLatin1Char('0'));
    return normalised(value.negative, integerDigits, fractionDigits);
}

// ---- date masks ----------------------------------------------------------------------------------

enum class DatePart
{
    // Either quoted text without its quotes or a single character that is neither letter nor
    // digit.
    Literal,
    // Toggles padding in formatDate; parseDate skips it.
    FillMode,
    ExactMode,
    Year4,
    Year3,
    Year2,
    Year1,
    // Handled like Year4 in both directions. RoundYear2 differs from Year2 only when a date is
    // read.
    RoundYear4,
    RoundYear2,
    Month,
    MonthName,
    MonthAbbreviation,
    DayOfMonth,
    DayOfYear,
    DayOfWeek,
    DayName,
    DayAbbreviation,
    Hour24,
    Hour12,
    Minute,
    Second,
    Meridian,
    MeridianDotted,
    Quarter,
};

// One piece of a date mask, kept in mask order.
struct DateElement
{
    DatePart part;
    QString text; // as written in the mask (decides the case of names) or the literal
};

// Reads a date mask into its elements (when elements is given); false when the mask is not one Oracle
// recognises. *datePart tells whether an element other than literals and FM/FX was read. Does not
// throw or allocate without elements: TO_CHAR asks of every number whether its mask is a date's.
bool scanDateMask(QStringView mask, QList<DateElement> *elements, bool *datePart = nullptr)
{
    const auto add = [&](DatePart part, QStringView text) {
        if (datePart && part != DatePart::Literal && part != DatePart::FillMode &&
            part != DatePart::ExactMode)
            *datePart = true;
        if (elements)
            elements->append({part, text.toString()});
    };
    // The first word that matches wins, so a longer word must stand before any word it begins
    // with: DDD before DD before D, MONTH before MON, HH24 before HH. Otherwise "DDD" would be
    // read as three days of the week.
    static const struct
    {
        const char *word;
        DatePart part;
    } words[] = {
        {"A.M.", DatePart::MeridianDotted},
        {"P.M.", DatePart::MeridianDotted},
        {"HH24", DatePart::Hour24},
        {"HH12", DatePart::Hour12},
        {"YYYY", DatePart::Year4},
        {"RRRR", DatePart::RoundYear4},
        {"MONTH", DatePart::MonthName},
        {"YYY", DatePart::Year3},
        {"MON", DatePart::MonthAbbreviation},
        {"DAY", DatePart::DayName},
        {"DDD", DatePart::DayOfYear},
        {"YY", DatePart::Year2},
        {"RR", DatePart::RoundYear2},
        {"MM", DatePart::Month},
        {"DD", DatePart::DayOfMonth},
        {"DY", DatePart::DayAbbreviation},
        {"HH", DatePart::Hour12},
        {"MI", DatePart::Minute},
        {"SS", DatePart::Second},
        {"AM", DatePart::Meridian},
        {"PM", DatePart::Meridian},
        {"FM", DatePart::FillMode},
        {"FX", DatePart::ExactMode},
        {"Y", DatePart::Year1},
        {"D", DatePart::DayOfWeek},
        {"Q", DatePart::Quarter},
    };
    // Words need no separator between them: "YYYYMMDD" gives three elements, "DD/MM/YYYY" gives
    // five, two of them literals.
    qsizetype i = 0;
    while (i < mask.size()) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = mask.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is not closed makes the whole mask invalid.
            if (close < 0)
                return false;
            add(DatePart::Literal, mask.mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // Each mark or blank becomes a literal of its own, which lets parseDate tell it from
        // quoted words by its length of one.
        if (!c.isLetterOrNumber()) {
            add(DatePart::Literal, mask.mid(i, 1));
            ++i;
            continue;
        }
        bool matched = false;
        for (const auto &w : words) {
            const QLatin1StringView word(w.word);
            if (mask.mid(i).startsWith(word, Qt::CaseInsensitive)) {
                // The mask's own spelling is passed on, not the table's, because inCaseOf() takes
                // the letter case from it.
                add(w.part, mask.mid(i, word.size()));
                i += word.size();
                matched = true;
                break;
            }
        }
        // Digits end up here too, so a number mask such as "999" is refused at its first
        // character.
        if (!matched)
            return false;
    }
    return true;
}

// The throwing form of scanDateMask(). An empty mask is accepted and gives no elements.
QList<DateElement> parseDateMask(const QString &mask)
{
    QList<DateElement> elements;
    if (!scanDateMask(mask, &elements))
        oracleError(badDateMask);
    return elements;
}

// January is at index 0, so callers subtract 1 from the month number and parseDate adds it back.
// Names are in upper case, as inCaseOf() expects.
const QStringList &monthNames(bool portuguese)
{
    static const QStringList english{"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                     "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    static const QStringList brazilian{
        QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
        QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
        QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
        QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
    return portuguese ? brazilian : english;
}

// Must keep the order of monthNames(): parseDate takes an index from either list as the same
// month.
const QStringList &monthAbbreviations(bool portuguese)
{
    static const QStringList english{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    static const QStringList brazilian{"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                       "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    return portuguese ? brazilian : english;
}

// Sunday first, as the plant's territory counts the days of the week.
const QStringList &dayNames(bool portuguese)
{
    static const QStringList english{"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                     "THURSDAY", "FRIDAY", "SATURDAY"};
    static const QStringList brazilian{QStringLiteral("DOMINGO"),      QStringLiteral("SEGUNDA-FEIRA"),
                                       QStringLiteral("TERÇA-FEIRA"),  QStringLiteral("QUARTA-FEIRA"),
                                       QStringLiteral("QUINTA-FEIRA"), QStringLiteral("SEXTA-FEIRA"),
                                       QStringLiteral("SÁBADO")};
    return portuguese ? brazilian : english;
}

// Must keep the order of dayNames(), as both are indexed by dayOfWeekSundayFirst() less 1.
const QStringList &dayAbbreviations(bool portuguese)
{
    static const QStringList english{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    static const QStringList brazilian{QStringLiteral("DOM"), QStringLiteral("SEG"), QStringLiteral("TER"),
                                       QStringLiteral("QUA"), QStringLiteral("QUI"), QStringLiteral("SEX"),
                                       QStringLiteral("SÁB")};
    return portuguese ? brazilian : english;
}

// "MON" gives "JAN", "Mon" gives "Jan", "mon" gives "jan".
QString inCaseOf(const QString &maskWord, const QString &upperName)
{
    if (maskWord.at(0).isLower())
        return upperName.toLower();
    // The second character separates "Mon" from "MON". In "A.M." it is a dot, which is not lower
    // case, so there the first letter alone decides.
    if (maskWord.size() > 1 && maskWord.at(1).isLower())
        return upperName.left(1) + upperName.mid(1).toLower();
    return upperName;
}

// Widens a name to the longest in its list, so that columns line up: "MAY" takes nine characters
// because of "SEPTEMBER". Here fill means that FM is in force, and then the name is left as it is.
QString padded(const QString &name, const QStringList &all, bool fill)
{
    if (fill)
        return name;
    qsizetype width = 0;
    for (const QString &n : all)
        width = std::max(width, n.size());
    return name.leftJustified(width, QLatin1Char(' '));
}

int dayOfWeekSundayFirst(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7; this turns Sunday into 1, Monday into 2 and Saturday
    // into 7.
    return date.dayOfWeek() % 7 + 1;
}

} // namespace

// ---- numbers -------------------------------------------------------------------------------------

OracleFormat::Decimal OracleFormat::fromInteger(qint64 value)
{
    const bool negative = value < 0;
    // The magnitude of the smallest qint64 does not fit a qint64; quint64 holds it.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    return normalised(negative, QString::number(magnitude), QString());
}

OracleFormat::Decimal OracleFormat::fromDouble(double value)
{
    // Infinity and NaN have no digits to print.
    if (!std::isfinite(value))
        oracleError("ORA-01426: overflow numérico");
    char buffer[64];
    // One digit before the point and 14 after it make 15 significant digits, few enough to hide
    // the binary tail: 0.1 + 0.2 becomes 0.3.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Joins the digits around the point at index 1: "1.23400000000000e+02" gives the mantissa
    // "123400000000000" and the exponent 2.
    const QString mantissa = text.left(1) + text.mid(2, e - 2);
    const int exponent = text.mid(e + 1).toInt();
    QString integerDigits;
    QString fractionDigits;
    if (exponent >= 0) {
        // The point goes after exponent + 1 digits, so exponent 2 splits off "123". Zeros are
        // added when the exponent reaches past the 15 digits.
        const QString padded = mantissa.leftJustified(exponent + 1, QLatin1Char('0'));
        integerDigits = padded.left(exponent + 1);
        fractionDigits = padded.mid(exponent + 1);
    } else {
        // A negative exponent leaves no integer digits and puts zeros in front: 0.00123 has
        // exponent -3, so two zeros precede "123".
        fractionDigits = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
    return normalised(value < 0, integerDigits, fractionDigits);
}

// Negative places round to the left of the point. Halves move away from zero, so -2.5 at 0 places
// gives -3.
OracleFormat::Decimal OracleFormat::round(const Decimal &value, int places)
{
    return cut(value, places, true);
}

// Drops digits whatever they are, so -2.7 at 0 places gives -2.
OracleFormat::Decimal OracleFormat::truncate(const Decimal &value, int places)
{
    return cut(value, places, false);
}

double OracleFormat::toDouble(const Decimal &value)
{
    QString text = value.negative ? QStringLiteral("-") : QString();
    text += value.integerDigits.isEmpty() ? QStringLiteral("0") : value.integerDigits;
    if (!value.fractionDigits.isEmpty())
        text += QLatin1Char('.') + value.fractionDigits;
    return text.toDouble();
}

QString OracleFormat::plainText(const Decimal &value, QChar decimalSeparator)
{
    // Zero has no digits in either part and would otherwise print as nothing. Other values below
    // one get no zero before the separator: 0.5 prints as ".5" with a dot.
    if (value.isZero())
        return QStringLiteral("0");
    QString text = value.negative ? QStringLiteral("-") : QString();
    text += value.integerDigits;
    if (!value.fractionDigits.isEmpty())
        text += decimalSeparator + value.fractionDigits;
    return text;
}

// Splits the mask at its point, rounds the value to the mask's fraction places, then lays the
// digits out from the right. With ',' as decimal and '.' as group separator, 1234.5 under
// "9G999D00" gives " 1.234,50", the first blank being the place of the sign.
QString OracleFormat::formatNumber(const Decimal &value, const QString &mask, QChar decimalSeparator,
                                   QChar groupSeparator)
{
    QString body = mask;
    bool fill = false;
    if (body.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        fill = true;
        body = body.mid(2);
    }
    // Integer part of the mask as written ('9', '0', 'G' or ','), fraction part as digits only.
    QString integerMask;
    QString fractionMask;
    bool hasPoint = false;
    QChar pointChar;
    for (const QChar c : body) {
        const QChar u = c.toUpper();
        if (u == QLatin1Char('9') || u == QLatin1Char('0')) {
            (hasPoint ? fractionMask : integerMask) += u;
        } else if (u == QLatin1Char('G') || u == QLatin1Char(',')) {
            // Grouping belongs to the integer part; after the point it makes the mask invalid.
            if (hasPoint)
                oracleError(badNumberMask);
            integerMask += u;
        } else if ((u == QLatin1Char('D') || u == QLatin1Char('.')) && !hasPoint) {
            hasPoint = true;
            // D follows the separator the caller passes, while a written '.' stays a dot. G and
            // ',' differ in the same way below.
            pointChar = u == QLatin1Char('D') ? decimalSeparator : QLatin1Char('.');
        } else {
            // A second point also lands here, since the branch above takes the first one only.
            oracleError(badNumberMask);
        }
    }
    const int fractionPlaces = int(fractionMask.size());
    // Must come before the digits are counted, because rounding can add one: 99.96 under "99D9"
    // becomes 100 and no longer fits.
    const Decimal rounded = round(value, fractionPlaces);
    const QString digits = rounded.integerDigits;
    int integerPlaces = 0;
    int forcedDigits = 0; // positions from the first '0' of the integer mask print even as zeros
    for (const QChar c : integerMask) {
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            ++integerPlaces;
            if (c == QLatin1Char('0') && forcedDigits == 0)
                forcedDigits = -1;
        }
    }
    if (forcedDigits == -1) {
        const qsizetype firstZero = integerMask.indexOf(QLatin1Char('0'));
        forcedDigits = 0;
        // Counts the digit positions from the first '0' to the end, nines included: "9099" forces
        // three, so 7 shows as "007".
        for (qsizetype k = firstZero; k < integerMask.size(); ++k) {
            if (integerMask.at(k) == QLatin1Char('0') || integerMask.at(k) == QLatin1Char('9'))
                ++forcedDigits;
        }
    }
    if (digits.size() > integerPlaces)
        return QString(body.size() + 1, QLatin1Char('#'));
    int printedDigits = std::max(int(digits.size()), forcedDigits);
    if (printedDigits == 0 && fractionPlaces == 0 && integerPlaces > 0)
        printedDigits = 1; // zero shows as "0" when nothing else would
    // Forced positions without a digit are filled with zeros. The length stays within
    // integerPlaces, so the loop below has room for every digit.
    const QString shown = digits.rightJustified(printedDigits, QLatin1Char('0'));

    // Builds the integer part right to left: a separator prints only with a digit on its left.
    QString integerText;
    // Mask positions left unused. They are printed before the sign, which keeps the sign next to
    // the number and the width at the mask's length plus one, the same as the '#' result.
    int blanks = 0;
    int position = 0; // digit positions already placed, from the right
    for (qsizetype k = integerMask.size() - 1; k >= 0; --k) {
        const QChar c = integerMask.at(k);
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            ++position;
            if (position <= shown.size())
                integerText.prepend(shown.at(shown.size() - position));
            else
                ++blanks;
        } else if (position < shown.size()) {
            integerText.prepend(c == QLatin1Char('G') ? groupSeparator : QLatin1Char(','));
        } else {
            ++blanks;
        }
    }
    // Puts back the zeros that normalising removed, so 1234.5 with two places shows "50".
    QString fractionText = rounded.fractionDigits.leftJustified(fractionPlaces, QLatin1Char('0'));
    if (fill) {
        // FM drops zeros at the end, but not in positions up to the last '0' of the mask: 1.5
        // under "FM0D099" keeps one place. The point itself stays, so 2 under "FM9D9" ends with
        // the separator.
        const int keep = int(fractionMask.lastIndexOf(QLatin1Char('0'))) + 1;
        while (fractionText.size() > keep && fractionText.endsWith(QLatin1Char('0')))
            fractionText.chop(1);
    }
    QString text = integerText;
    if (hasPoint)
        text += pointChar + fractionText;
    const QString sign = rounded.negative ? QStringLiteral("-") : (fill ? QString() : QStringLiteral(" "));
    return (fill ? QString() : QString(blanks, QLatin1Char(' '))) + sign + text;
}

// Reads a sign, digits, a decimal part and an exponent, each optional as long as one digit stands
// before the exponent. The whole text must be used up, otherwise ORA-01722 is raised.
OracleFormat::Decimal OracleFormat::parseNumber(const QString &text, QChar decimalSeparator,
                                                QChar groupSeparator, bool allowGroups)
{
    QString t = text.trimmed();
    // Removes the group separators wherever they stand: "1.234,5" becomes "1234,5" when '.'
    // groups.
    if (allowGroups)
        t.remove(groupSeparator);
    bool negative = false;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    QString integerDigits;
    QString fractionDigits;
    // isDigit() also accepts digits of other scripts; the bound of 128 keeps to ASCII ones.
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128)
        integerDigits += t.at(i++);
    if (i < t.size() && t.at(i) == decimalSeparator) {
        ++i;
        while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128)
            fractionDigits += t.at(i++);
    }
    // ".5" and "5." pass, while an empty text, a lone sign or a lone separator does not.
    if (integerDigits.isEmpty() && fractionDigits.isEmpty())
        oracleError(invalidNumber);
    int exponent = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
            expNegative = t.at(i) == QLatin1Char('-');
            ++i;
        }
        QString expDigits;
        while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128)
            expDigits += t.at(i++);
        // At most three exponent digits, which also bounds the padding below to 999 places.
        if (expDigits.isEmpty() || expDigits.size() > 3)
            oracleError(invalidNumber);
        exponent = expNegative ? -expDigits.toInt() : expDigits.toInt();
    }
    if (i != t.size())
        oracleError(invalidNumber);
    if (exponent > 0) {
        // Moves the point right by taking digits from the fraction: for 1.5e3 "5" is widened to
        // "500" and the integer part becomes "1500".
        const QString moved = fractionDigits.leftJustified(exponent, QLatin1Char('0'));
        integerDigits += moved.left(exponent);
        fractionDigits = moved.mid(exponent);
    } else if (exponent < 0) {
        // Moves the point left: for 12.5e-3 "12" is widened to "012", all of which joins the
        // fraction, giving .0125.
        const QString padded = integerDigits.rightJustified(-exponent, QLatin1Char('0'));
        fractionDigits = padded.right(-exponent) + fractionDigits;
        integerDigits = padded.left(padded.size() + exponent);
    }
    // Measured after the point has moved and before zeros are stripped: 1e125 has 126 digits and
    // passes, 1e126 does not.
    if (integerDigits.size() > 126 || fractionDigits.size() > 130)
        oracleError("ORA-01426: overflow numérico");
    return normalised(negative, integerDigits, fractionDigits);
}

// ---- dates ---------------------------------------------------------------------------------------

QString OracleFormat::canonical(const QDateTime &dateTime)
{
    // Fixed width with the year first, so four-digit years sort as text in date order. Fractions
    // of a second are dropped.
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> OracleFormat::parseCanonical(const QString &text)
{
    // Exactly "YYYY-MM-DD HH:MM:SS" (or the date alone): anything looser would take ordinary text
    // for a date.
    if (text.size() != 19 && text.size() != 10)
        return std::nullopt;
    // A 'd' stands for a digit and anything else for itself. Ten characters are checked against
    // the first ten, which is the date alone.
    static const char shape[] = "dddd-dd-dd dd:dd:dd";
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (shape[k] == 'd' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(shape[k]))
            return std::nullopt;
    }
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    // The shape allows days such as 2023-02-30; this refuses them.
    if (!date.isValid())
        return std::nullopt;
    // A date without a time means midnight.
    QTime time(0, 0);
    if (text.size() == 19) {
        time = QTime(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

bool OracleFormat::isDateMask(const QString &mask)
{
    bool datePart = false;
    // Both results are needed. "D9" sets the flag at D and then fails at the 9, while "FM" or "."
    // scans well without naming any part of a date. The scan must run first, since it sets the
    // flag.
    return scanDateMask(mask, nullptr, &datePart) && datePart;
}

QString OracleFormat::formatDate(const QDateTime &dateTime, const QString &mask, bool portugueseNames)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    QString out;
    bool fill = false;
    // Pads with zeros unless FM is on. It sees the current value of fill, so FM affects what
    // follows it: 5 March is "05/3" under "DD/FMMM".
    auto number = [&](int value, int width) {
        out += fill ? QString::number(value) : QString::number(value).rightJustified(width, QLatin1Char('0'));
    };
    for (const DateElement &e : parseDateMask(mask)) {
        switch (e.part) {
        case DatePart::Literal:
            out += e.text;
            break;
        case DatePart::FillMode:
            // A second FM turns padding on again.
            fill = !fill;
            break;
        case DatePart::ExactMode:
            break;
        case DatePart::Year4:
        case DatePart::RoundYear4:
            number(date.year(), 4);
            break;
        case DatePart::Year3:
            number(date.year() % 1000, 3);
            break;
        case DatePart::Year2:
        case DatePart::RoundYear2:
            number(date.year() % 100, 2);
            break;
        case DatePart::Year1:
            number(date.year() % 10, 1);
            break;
        case DatePart::Month:
            number(date.month(), 2);
            break;
        case DatePart::MonthName:
            out += inCaseOf(e.text, padded(monthNames(portugueseNames).at(date.month() - 1),
                                           monthNames(portugueseNames), fill));
            break;
        case DatePart::MonthAbbreviation:
            out += inCaseOf(e.text, monthAbbreviations(portugueseNames).at(date.month() - 1));
            break;
        case DatePart::DayOfMonth:
            number(date.day(), 2);
            break;
        case DatePart::DayOfYear:
            number(date.dayOfYear(), 3);
            break;
        case DatePart::DayOfWeek:
            number(dayOfWeekSundayFirst(date), 1);
            break;
        case DatePart::DayName:
            out += inCaseOf(e.text, padded(dayNames(portugueseNames).at(dayOfWeekSundayFirst(date) - 1),
                                           dayNames(portugueseNames), fill));
            break;
        case DatePart::DayAbbreviation:
            out += inCaseOf(e.text, dayAbbreviations(portugueseNames).at(dayOfWeekSundayFirst(date) - 1));
            break;
        case DatePart::Hour24:
            number(time.hour(), 2);
            break;
        case DatePart::Hour12:
            // Midnight and noon both show as 12, and 13 shows as 1.
            number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2);
            break;
        case DatePart::Minute:
            number(time.minute(), 2);
            break;
        case DatePart::Second:
            number(time.second(), 2);
            break;
        case DatePart::Meridian:
            // The hour chooses the word and the mask gives just its case, so a mask with AM prints
            // "PM" at 15:00.
            out += inCaseOf(e.text, time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
            break;
        case DatePart::MeridianDotted:
            out += inCaseOf(e.text, time.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."));
            break;
        case DatePart::Quarter:
            // Months 1 to 3 give 1; November gives 10 / 3 + 1 = 4.
            number((date.month() - 1) / 3 + 1, 1);
            break;
        }
    }
    return out;
}

// Walks the mask and the text side by side, with i as the read position shared by the lambdas.
// Checks that need several fields wait until the loop has ended, because a mask may name the day
// before the month or the year.
QDateTime OracleFormat::parseDate(const QString &text, const QString &mask, bool portugueseNames)
{
    const QList<DateElement> elements = parseDateMask(mask);
    // Fields the mask does not name keep these defaults: the current year and month, day 1,
    // midnight. "HH24:MI" therefore gives a time on the first of this month.
    const QDate today = QDate::currentDate();
    int year = today.year();
    int month = today.month();
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // 0 means not given; a day of the year that was read replaces month and day.
    int dayOfYear = 0;
    bool pm = false;
    bool twelveHour = false;
    qsizetype i = 0;

    auto skipBlanks = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    auto isTimePart = [](DatePart p) {
        return p == DatePart::Hour24 || p == DatePart::Hour12 || p == DatePart::Minute ||
               p == DatePart::Second || p == DatePart::Meridian || p == DatePart::MeridianDotted;
    };
    // Stops at maxDigits so that "20240315" splits into 4, 2 and 2 digits, yet accepts fewer, as
    // in "5/3/2024". No sign is read, so the result is not negative.
    auto readNumber = [&](int maxDigits) {
        skipBlanks();
        qsizetype start = i;
        while (i < text.size() && i - start < maxDigits && text.at(i) >= QLatin1Char('0') &&
               text.at(i) <= QLatin1Char('9'))
            ++i;
        if (i == start)
            oracleError("ORA-01858: foi encontrado um caractere não numérico onde se esperava um numérico");
        return text.mid(start, i - start).toInt();
    };
    auto readName = [&](const QStringList &full, const QStringList &abbreviated) -> int {
        skipBlanks();
        const QString rest = text.mid(i);
        // Full names are tried first; otherwise "MARCH" would match "MAR" and leave "CH" unread.
        // On failure -1 is returned and only blanks have been passed.
        for (int k = 0; k < full.size(); ++k) {
            if (rest.startsWith(full.at(k), Qt::CaseInsensitive)) {
                i += full.at(k).size();
                return k;
            }
        }
        for (int k = 0; k < abbreviated.size(); ++k) {
            if (rest.startsWith(abbreviated.at(k), Qt::CaseInsensitive)) {
                i += abbreviated.at(k).size();
                return k;
            }
        }
        return -1;
    };

    for (const DateElement &e : elements) {
        if (e.part == DatePart::FillMode || e.part == DatePart::ExactMode)
            continue;
        if (e.part == DatePart::Literal) {
            // Any punctuation in the text stands for the mask's; letters must match a quoted literal.
            if (e.text.size() == 1 && !e.text.at(0).isLetterOrNumber()) {
                // Takes a run of any length, even none, so "DD/MM/YYYY" reads both "15 - 03 -
                // 2024" and "15032024".
                while (i < text.size() && !text.at(i).isLetterOrNumber())
                    ++i;
            } else {
                skipBlanks();
                if (text.mid(i, e.text.size()).compare(e.text, Qt::CaseInsensitive) != 0)
                    oracleError("ORA-01861: o literal não corresponde à string de formato");
                i += e.text.size();
            }
            continue;
        }
        skipBlanks();
        if (i >= text.size()) {
            // Text may stop before the time: "15/03/2024" under "DD/MM/YYYY HH24:MI:SS" is
            // midnight. The break leaves the loop over the elements, so the rest of the mask is
            // ignored.
            if (isTimePart(e.part))
                break;
            oracleError("ORA-01840: valor de entrada insuficiente para o formato de data");
        }
        switch (e.part) {
        case DatePart::Year4:
        case DatePart::RoundYear4:
            // Taken as written, with no century added: "24" is the year 24.
            year = readNumber(4);
            break;
        case DatePart::Year3:
            year = today.year() / 1000 * 1000 + readNumber(3);
            break;
        case DatePart::Year2:
            // Keeps to the current century: in 2024 "99" means 2099, where RR gives 1999.
            year = today.year() / 100 * 100 + readNumber(2);
            break;
        case DatePart::Year1:
            year = today.year() / 10 * 10 + readNumber(1);
            break;
        case DatePart::RoundYear2: {
            const qsizetype start = i;
            const int value = readNumber(4);
            // Blanks were skipped before start was taken, so the difference is the number of
            // digits. Three or four digits are a full year.
            if (i - start > 2) {
                year = value;
            } else {
                const int century = today.year() / 100 * 100;
                const int thisYear = today.year() % 100;
                year = century + value;
                // Picks the century by halves: in 2024 "49" is 2049 and "50" is 1950; in 2060 "10"
                // would be 2110.
                if (value >= 50 && thisYear < 50)
                    year -= 100;
                else if (value < 50 && thisYear >= 50)
                    year += 100;
            }
            break;
        }
        case DatePart::Month:
            month = readNumber(2);
            if (month < 1 || month > 12)
                oracleError("ORA-01843: não é um mês válido");
            break;
        case DatePart::MonthName:
        case DatePart::MonthAbbreviation: {
            const int k = readName(monthNames(portugueseNames), monthAbbreviations(portugueseNames));
            if (k < 0)
                oracleError("ORA-01843: não é um mês válido");
            month = k + 1;
            break;
        }
        case DatePart::DayOfMonth:
            day = readNumber(2);
            break;
        case DatePart::DayOfYear:
            dayOfYear = readNumber(3);
            // 366 is let through here, as the year may not have been read yet; the leap year is
            // checked after the loop.
            if (dayOfYear < 1 || dayOfYear > 366)
                oracleError("ORA-01848: o dia do ano deve estar entre 1 e 365 (366 para ano bissexto)");
            break;
        case DatePart::DayOfWeek:
            // A weekday, as number or name, is read past and has no effect on the resulting date.
            if (readNumber(1) < 1)
                oracleError("ORA-01846: dia da semana inválido");
            break;
        case DatePart::DayName:
        case DatePart::DayAbbreviation:
            if (readName(dayNames(portugueseNames), dayAbbreviations(portugueseNames)) < 0)
                oracleError("ORA-01846: dia da semana inválido");
            break;
        case DatePart::Hour24:
            hour = readNumber(2);
            if (hour > 23)
                oracleError("ORA-01850: a hora deve estar entre 0 e 23");
            break;
        case DatePart::Hour12:
            hour = readNumber(2);
            // The hour is converted after the loop, since AM or PM may stand on either side of it
            // in the mask.
            twelveHour = true;
            if (hour < 1 || hour > 12)
                oracleError("ORA-01849: a hora deve estar entre 1 e 12");
            break;
        case DatePart::Minute:
            minute = readNumber(2);
            if (minute > 59)
                oracleError("ORA-01851: os minutos devem estar entre 0 e 59");
            break;
        case DatePart::Second:
            second = readNumber(2);
            if (second > 59)
                oracleError("ORA-01852: os segundos devem estar entre 0 e 59");
            break;
        case DatePart::Meridian:
        case DatePart::MeridianDotted: {
            // The afternoon form comes first in both lists, so index 0 means PM whichever spelling
            // matched.
            const int k = readName({QStringLiteral("P.M."), QStringLiteral("A.M.")},
                                   {QStringLiteral("PM"), QStringLiteral("AM")});
            if (k < 0)
                oracleError("ORA-01855: AM/A.M. ou PM/P.M. obrigatório");
            pm = k == 0;
            break;
        }
        case DatePart::Quarter:
            // Q can be written but not read back, as a quarter does not fix a date.
            oracleError("ORA-01820: o código de formato não pode aparecer no formato de entrada de data");
        default:
            break;
        }
    }
    skipBlanks();
    if (i < text.size())
        oracleError(
            "ORA-01830: a imagem do formato de data termina antes de converter toda a string de entrada");
    // Must precede the QDate calls below, which need a valid year; QDate has no year 0.
    if (year == 0 || year > 9999)
        oracleError("ORA-01841: o ano (completo) deve estar entre -4713 e +9999 e não ser 0");
    // The remainder turns 12 into 0 first, so 12 AM is 0, 12 PM is 12 and 3 PM is 15. Without a
    // meridian the hour counts as morning.
    if (twelveHour)
        hour = hour % 12 + (pm ? 12 : 0);
    QDate date;
    if (dayOfYear > 0) {
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
        // Day 366 of a common year runs into the next one: for 2023 it gives 1 January 2024 and is
        // refused.
        if (date.year() != year)
            oracleError("ORA-01848: o dia do ano deve estar entre 1 e 365 (366 para ano bissexto)");
    } else {
        // Month and year are known to be valid by now, so the month's length can be asked; this
        // refuses 30 February.
        if (day < 1 || day > QDate(year, month, 1).daysInMonth())
            oracleError("ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês");
        date = QDate(year, month, day);
    }
    return QDateTime(date, QTime(hour, minute, second));
}

} // namespace plantdb
