#include "displayformat.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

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

QString defaultText(const QVariant &value, const QLocale &locale)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (when.time() == QTime(0, 0))
            return when.toString(QStringLiteral("dd/MM/yyyy"));
        return when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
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

QString DisplayFormat::qtDatePattern(const QString &delphi)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < delphi.size();) {
        const QChar c = delphi.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = delphi.indexOf(c, i + 1);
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
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (c.isLetter()) {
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
    QStringList sections = pattern.split(QLatin1Char(';'));
    QString section = sections.at(0);
    bool negativeSection = false;
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        negativeSection = true;
    } else if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }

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
    const QString prefix = section.left(start);
    const QString suffix = section.mid(end);
    const QString digits = section.mid(start, end - start);

    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QString integerPart = dot < 0 ? digits : digits.left(dot);
    const QString decimalPart = dot < 0 ? QString() : digits.mid(dot + 1);
    const int minDecimals = int(decimalPart.count(QLatin1Char('0')));
    const int maxDecimals = minDecimals + int(decimalPart.count(QLatin1Char('#')));
    const bool grouping = integerPart.contains(QLatin1Char(','));
    const int minIntegerDigits = int(integerPart.count(QLatin1Char('0')));

    const double shown = negativeSection ? std::fabs(value) : value;
    QLocale numbers = locale;
    numbers.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString text = numbers.toString(shown, 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        const QChar point = numbers.decimalPoint().at(0);
        const qsizetype pointAt = text.indexOf(point);
        if (pointAt >= 0) {
            qsizetype keep = text.size();
            while (keep > pointAt + 1 + minDecimals && text.at(keep - 1) == QLatin1Char('0'))
                --keep;
            if (keep == pointAt + 1)
                keep = pointAt;
            text.truncate(keep);
        }
    }
    // a value that rounds to zero prints without a minus sign
    if (text.startsWith(QLatin1Char('-')) && !std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.isDigit() && c != QLatin1Char('0');
        }))
        text.remove(0, 1);
    if (minIntegerDigits == 0 && shown == 0 && maxDecimals == 0)
        text = QStringLiteral("0");
    return prefix + text + suffix;
}

QString DisplayFormat::format(const QVariant &value, const QString &pattern, const QLocale &locale)
{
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
    if (ok && value.typeId() != QMetaType::QString)
        return formatNumber(number, pattern, locale);
    return value.toString();
}

} // namespace report
