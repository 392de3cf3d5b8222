/*
 * Converts variants to a column's type, orders them, and turns date-times into day numbers and
 * back. convertToType() sends whole-number targets through wholeNumber() and date texts through
 * parseDateTime(), and leaves the remaining pairs to Qt's own conversion. A value that cannot be
 * converted ends in an Error that names the field. compareValues() picks the first kind both sides
 * share, from integers down to plain text. Nothing is kept between calls.
 */
#include "valueconversion.h"

#include "error.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <limits>

namespace db {

// Bool is not in the list, so it counts as neither integral nor numeric; compareValues() gives it
// a branch of its own.
bool isIntegralType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isNumericType(QMetaType type)
{
    return isIntegralType(type) || type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

namespace {

Error doesNotFit(const QVariant &value, QMetaType type, const QString &fieldName)
{
    return Error(QStringLiteral("O valor '%1' do campo %2 não cabe no tipo %3")
                     .arg(value.toString(), fieldName, QString::fromLatin1(type.name())));
}

// Reads the value into 64 bits first and only then checks it against T, so for qint8 127 passes
// and 128 throws instead of wrapping.
template <typename T> QVariant wholeNumber(const QVariant &value, QMetaType type, const QString &fieldName)
{
    bool ok = false;
    qint64 whole = 0;
    if (isIntegralType(value.metaType())) {
        whole = value.toLongLong(&ok);
    } else if (isNumericType(value.metaType())) {
        const double d = value.toDouble();
        // 9.2e18 lies just under 2^63, which keeps the cast below defined. 3.0 passes; 3.5, NaN
        // and infinities do not.
        ok = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18;
        whole = ok ? qint64(d) : 0;
    } else {
        // Text must be a plain integer: " 12 " gives 12, while "12.0" is refused. A bool arrives
        // here as "true" or "false" and is refused too.
        whole = value.toString().trimmed().toLongLong(&ok);
    }
    if (!ok || whole < qint64(std::numeric_limits<T>::min()) || whole > qint64(std::numeric_limits<T>::max()))
        throw doesNotFit(value, type, fieldName);
    return QVariant::fromValue<T>(T(whole));
}

} // namespace

QDateTime parseDateTime(const QString &text)
{
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                                          "dd/MM/yyyy", "yyyy-MM-ddTHH:mm:ss"};
    const QString trimmed = text.trimmed();
    // The whole text must match a format, so "31/12/2024" fails the first three and is read by the
    // fourth, as midnight.
    for (const char *format : formats) {
        const QDateTime parsed = QDateTime::fromString(trimmed, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
        const QDate date = QDate::fromString(trimmed, QLatin1String(format));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    return {};
}

QVariant convertToType(const QVariant &value, QMetaType type, const QString &fieldName)
{
    // A null becomes a null of the column's type, so its type can still be read. Without a valid
    // target type the value goes back unchanged.
    if (value.isNull() || !type.isValid())
        return value.isNull() && type.isValid() ? QVariant(type) : value;
    if (value.metaType() == type)
        return value;
    switch (type.id()) {
    case QMetaType::SChar:
        return wholeNumber<qint8>(value, type, fieldName);
    case QMetaType::Short:
        return wholeNumber<qint16>(value, type, fieldName);
    case QMetaType::Int:
        return wholeNumber<qint32>(value, type, fieldName);
    case QMetaType::LongLong:
        return wholeNumber<qint64>(value, type, fieldName);
    case QMetaType::Double: {
        bool ok = false;
        // Text is read with a decimal point whatever the locale: "1.5" is accepted and "1,5"
        // throws.
        const double d = value.metaType().id() == QMetaType::QString
                             ? value.toString().trimmed().toDouble(&ok)
                             : value.toDouble(&ok);
        if (!ok)
            throw doesNotFit(value, type, fieldName);
        return QVariant(d);
    }
    case QMetaType::QDateTime: {
        if (value.metaType().id() == QMetaType::QDate)
            return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
        if (value.metaType().id() == QMetaType::QString) {
            const QDateTime parsed = parseDateTime(value.toString());
            if (!parsed.isValid())
                throw doesNotFit(value, type, fieldName);
            return QVariant(parsed);
        }
        // Other source types go on to the general conversion at the end.
        break;
    }
    case QMetaType::QString:
        if (isIntegralType(value.metaType()))
            return QVariant(QString::number(value.toLongLong()));
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as "0.3".
        if (isNumericType(value.metaType()))
            return QVariant(QString::number(value.toDouble(), 'g', 15));
        if (value.metaType().id() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
    default:
        break;
    }
    // convert() changes the variant in place, so it works on a copy and the error message can
    // still show the original value.
    QVariant converted = value;
    if (!converted.convert(type))
        throw doesNotFit(value, type, fieldName);
    return converted;
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const QMetaType at = a.metaType();
    const QMetaType bt = b.metaType();
    // Integers are compared as integers because a double is exact only up to 2^53:
    // 9007199254740992 and 9007199254740993 would come out equal.
    if (isIntegralType(at) && isIntegralType(bt)) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumericType(at) && isNumericType(bt)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const bool aDate = at.id() == QMetaType::QDateTime || at.id() == QMetaType::QDate;
    const bool bDate = bt.id() == QMetaType::QDateTime || bt.id() == QMetaType::QDate;
    if (aDate && bDate) {
        // A plain date counts as midnight, so it equals a date-time at 00:00 of the same day.
        const QDateTime x = at.id() == QMetaType::QDate ? QDateTime(a.toDate(), QTime(0, 0)) : a.toDateTime();
        const QDateTime y = bt.id() == QMetaType::QDate ? QDateTime(b.toDate(), QTime(0, 0)) : b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (at.id() == QMetaType::Bool && bt.id() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    // Mixed pairs end here too and are compared as text, so the number 10 sorts before the text
    // "9". Only the sign of the result is meaningful, hence the reduction to -1, 0 or 1.
    const int c = QString::localeAwareCompare(a.toString(), b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

double dateTimeToDays(const QDateTime &dateTime)
{
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(dateTime.date())) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime daysToDateTime(double days)
{
    static const QDate epoch(1899, 12, 30);
    // 01/01/0001 and the day after 31/12/9999, counted from the epoch.
    if (!(days >= -693593.0 && days < 2958466.0))
        throw Error(QStringLiteral("O número %1 não é uma data e hora entre 01/01/0001 e 31/12/9999: "
                                   "confira o valor informado.")
                        .arg(days));
    // Floor, not truncation, mirrors dateTimeToDays(): -0.75 splits into day -1 and 0.25, which is
    // 29/12/1899 06:00 again.
    const double whole = std::floor(days);
    const qint64 msecs = qRound64((days - whole) * 86400000.0);
    // Milliseconds that round up to a full day carry over into the next midnight, which a QTime
    // could not hold.
    return QDateTime(epoch.addDays(qint64(whole)), QTime(0, 0)).addMSecs(msecs);
}

qint64 roundToInteger(double number)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding, on the value that is cast.
    const double whole = std::nearbyint(number);
    // 2^63 is exact as a double; the comparison is false for NaN.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        throw Error(
            QStringLiteral("O número %1 não cabe em um inteiro de 64 bits: confira o valor informado.")
                .arg(number));
    return qint64(whole);
}

} // namespace db
