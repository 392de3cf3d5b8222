/*
 * Turns a field value into printed text, picking the route by the value's type. With no pattern
 * the type's default text is used; with one, dates and times go through a translated Qt pattern
 * and numbers through a parsed section of the pattern. Parsed number patterns, translated date
 * patterns and the prepared locales are cached per thread, so no locking is needed. Two of these
 * caches hand out references, which hold only until a later call on the same thread replaces the
 * entry.
 */
#include "displayformat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Decides which values format() sends straight to formatNumber(). Text is left out on purpose, and
// types not listed get a second chance there through their string form.
bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The locale with and without digit grouping, kept for the last locale asked for: a report formats
// thousands of values with the same one, and setting an option copies the locale's data.
const QLocale &withGrouping(const QLocale &locale, bool grouping)
{
    thread_local QLocale base;
    thread_local QLocale grouped;
    thread_local QLocale plain;
    thread_local bool set = false;
    // The options are compared too, so a locale that differs only in them refreshes the copies.
    // The reference returned earlier then shows the new locale's data.
    if (!set || !(base == locale) || base.numberOptions() != locale.numberOptions()) {
        base = locale;
        grouped = locale;
        // Replaces all the caller's number options, as the plain copy does below, so that the
        // pattern alone decides about grouping.
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);
        plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        set = true;
    }
    return grouping ? grouped : plain;
}

// A number pattern's section, read once: prefix and suffix texts around the digit placeholders, the
// decimals shown, grouping and the least whole digits.
struct NumberSection
{
    QString prefix;
    QString suffix;
    // Counts the "0" after the dot, while maxDecimals adds the "#" there: "0.0##" gives 1 and 3.
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    int minIntegerDigits = 0;
};

// The two lists run in step, one entry per section. An empty section is still parsed to keep the
// positions, but its flag is false.
struct NumberPattern
{
    QList<NumberSection> sections; // positive; negative; zero (empty sections count as absent)
    QList<bool> present;
};

// Everything before the first placeholder is prefix and everything after the last is suffix: "R$
// #,0.00 kg" gives "R$ ", then "#,0.00" with grouping and two decimals, then " kg". A dot or comma
// counts as a placeholder, so it ends the prefix as well. Without any placeholder the whole
// section becomes prefix.
NumberSection parseSection(const QString &section)
{
    const auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
               c == QLatin1Char('.');
    };
    qsizetype start = 0;
    while (start < section.size() && !isPlaceholder(section.at(start)))
        ++start;
    qsizetype end = section.size();
    while (end > start && !isPlaceholder(section.at(end - 1)))
        --end;
    NumberSection parsed;
    parsed.prefix = section.left(start);
    parsed.suffix = section.mid(end);
    const QString digits = section.mid(start, end - start);

    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QString integerPart = dot < 0 ? digits : digits.left(dot);
    const QString decimalPart = dot < 0 ? QString() : digits.mid(dot + 1);
    parsed.minDecimals = int(decimalPart.count(QLatin1Char('0')));
    parsed.maxDecimals = parsed.minDecimals + int(decimalPart.count(QLatin1Char('#')));
    parsed.grouping = integerPart.contains(QLatin1Char(','));
    parsed.minIntegerDigits = int(integerPart.count(QLatin1Char('0')));
    return parsed;
}

// Patterns are few and values many: each pattern is read once per thread.
const NumberPattern &numberPattern(const QString &pattern)
{
    thread_local QHash<QString, NumberPattern> patterns;
    auto it = patterns.constFind(pattern);
    if (it != patterns.constEnd())
        return *it;
    NumberPattern parsed;
    // Splitting yields at least one section even for an empty pattern, which is why formatNumber()
    // can take section 0 unchecked.
    for (const QString &section : pattern.split(QLatin1Char(';'))) {
        parsed.sections.append(parseSection(section));
        parsed.present.append(!section.isEmpty());
    }
    // Bounds the cache. It must be emptied before the insert, or the reference returned below
    // would point at a removed entry.
    if (patterns.size() > 256)
        patterns.clear();
    return *patterns.insert(pattern, parsed);
}

QString defaultText(const QVariant &value, const QLocale &locale)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        // A time of exactly midnight is taken as a date without a time, so a real midnight
        // timestamp also prints as the date alone.
        if (when.time() == QTime(0, 0))
            return when.toString(QStringLiteral("dd/MM/yyyy"));
        return when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A locale that already omits separators is used as it is, which spares the copy below.
        // Either way 1234.5 prints as "1234,5" in the plant's locale, with as many decimals as the
        // value needs.
        if (locale.numberOptions() & QLocale::OmitGroupSeparator)
            return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        QLocale plain = locale;
        plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
        return plain.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace

const QLocale &DisplayFormat::locale()
{
    static const QLocale plant(QLocale::Portuguese, QLocale::Brazil);
    return plant;
}

QString DisplayFormat::qtDatePattern(const QString &delphi)
{
    // a report prints thousands of dates through the same few patterns
    thread_local QHash<QString, QString> converted;
    if (const auto it = converted.constFind(delphi); it != converted.constEnd())
        return *it;
    QString out = convertDatePattern(delphi);
    if (converted.size() > 256)
        converted.clear();
    // The result is returned as a copy, so emptying the cache later does not affect callers.
    converted.insert(delphi, out);
    return out;
}

// Scans runs of the same letter, ignoring case, and writes Qt's letter for each: "dd/mm/yyyy
// hh:nn" becomes "dd/MM/yyyy hh:mm". Only the letter "m" depends on what came before it, which
// afterHour tracks.
QString DisplayFormat::convertDatePattern(const QString &delphi)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < delphi.size();) {
        const QChar c = delphi.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = delphi.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the pattern as literal. Double quotes become
            // single ones, the only kind Qt reads as quoting.
            const QString literal = delphi.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('\'') + literal + QLatin1Char('\'');
            i = end < 0 ? delphi.size() : end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < delphi.size() && delphi.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('d') || lower == QLatin1Char('y') || lower == QLatin1Char('s') ||
            lower == QLatin1Char('z')) {
            out += QString(run, lower);
            afterHour = false;
        } else if (lower == QLatin1Char('h')) {
            out += QString(run, QLatin1Char('h'));
            afterHour = true;
        } else if (lower == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
            afterHour = false;
        } else if (lower == QLatin1Char('m')) {
            // Separators and literals leave afterHour alone, so the "mm" in "hh:mm" still means
            // minutes. It is cleared after one use, and the next "mm" is the month again.
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (c.isLetter()) {
            // Quoted so that Qt prints the letter instead of reading it as a code:
            // "yyyy-mm-ddThh:nn" becomes "yyyy-MM-dd'T'hh:mm".
            out += QLatin1Char('\'') + delphi.mid(i, run) + QLatin1Char('\'');
        } else {
            out += delphi.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString DisplayFormat::formatNumber(double value, const QString &pattern, const QLocale &locale)
{
    const NumberPattern &parsed = numberPattern(pattern);
    const NumberSection *chosen = &parsed.sections.at(0);
    bool negativeSection = false;
    // A missing or empty section falls back to the first one. The choice looks at the unrounded
    // value, so 0.001 uses the positive section and not the zero one.
    if (value < 0 && parsed.sections.size() > 1 && parsed.present.at(1)) {
        chosen = &parsed.sections.at(1);
        negativeSection = true;
    } else if (value == 0 && parsed.sections.size() > 2 && parsed.present.at(2)) {
        chosen = &parsed.sections.at(2);
    }
    const NumberSection &section = *chosen;
    const QString &prefix = section.prefix;
    const QString &suffix = section.suffix;
    const int minDecimals = section.minDecimals;
    const int maxDecimals = section.maxDecimals;
    const bool grouping = section.grouping;
    const int minIntegerDigits = section.minIntegerDigits;

    // The negative section carries its own sign in its text, so the number goes in without one:
    // -1234 with "#,0;-#,0" gives "-" and "1.234". Without such a section the locale writes the
    // minus.
    const double shown = negativeSection ? std::fabs(value) : value;
    const QLocale &numbers = withGrouping(locale, grouping);
    QString text = numbers.toString(shown, 'f', maxDecimals);
    // Formatted to the maximum first, then optional zeros are cut back to the minimum: 2.5 with
    // "0.0##" goes from "2,500" to "2,5".
    if (maxDecimals > minDecimals) {
        const QChar point = numbers.decimalPoint().at(0);
        const qsizetype pointAt = text.indexOf(point);
        if (pointAt >= 0) {
            qsizetype keep = text.size();
            while (keep > pointAt + 1 + minDecimals && text.at(keep - 1) == QLatin1Char('0'))
                --keep;
            // With no decimals left the separator goes too: 3 with "0.##" turns from "3,00" into
            // "3".
            if (keep == pointAt + 1)
                keep = pointAt;
            text.truncate(keep);
        }
    }
    // a value that rounds to zero prints without a minus sign
    if (text.startsWith(QLatin1Char('-')) && !std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            // The printed digits are tested, not the value: -0.004 at two decimals reads "-0,00"
            // and loses its sign, while "-0,01" keeps it.
            return c.isDigit() && c != QLatin1Char('0');
        }))
        text.remove(0, 1);
    if (minIntegerDigits == 0 && shown == 0 && maxDecimals == 0)
        text = QStringLiteral("0");
    return prefix + text + suffix;
}

QString DisplayFormat::format(const QVariant &value, const QString &pattern, const QLocale &locale)
{
    // Comes first, so that a null field prints as nothing instead of as a zero.
    if (value.isNull() || !value.isValid())
        return {};
    if (pattern.isEmpty())
        return defaultText(value, locale);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(qtDatePattern(pattern));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(qtDatePattern(pattern));
    case QMetaType::QTime:
        return value.toTime().toString(qtDatePattern(pattern));
    default:
        break;
    }
    if (isNumeric(value))
        return formatNumber(value.toDouble(), pattern, locale);
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    // Types outside isNumeric() are formatted when their text reads as a number. Strings are
    // excepted, so a code such as "007" prints as stored.
    if (ok && value.typeId() != QMetaType::QString)
        return formatNumber(number, pattern, locale);
    return value.toString();
}

} // namespace report
