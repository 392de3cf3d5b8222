/*
 * Reads one field of the data set's current row and converts it on demand. The converting methods
 * start from asVariant(), deal with null first and then choose by the metatype of the value
 * itself, not by the type the field declares. Nothing is cached, so one accessor follows the
 * cursor. Outside asString(), what is left at the end is parsed as text, and a failed parse
 * throws.
 */
#include "field.h"

#include "dataset.h"
#include "error.h"
#include "valueconversion.h"

#include <cmath>

namespace db {

QString Field::name() const
{
    return m_dataSet->fieldDef(m_index).name;
}

QMetaType Field::type() const
{
    return m_dataSet->fieldDef(m_index).type;
}

QVariant Field::asVariant() const
{
    return m_dataSet->currentValue(m_index);
}

bool Field::isNull() const
{
    return asVariant().isNull();
}

QString Field::asString() const
{
    const QVariant v = asVariant();
    if (v.isNull())
        return {};
    const QMetaType t = v.metaType();
    // Integers skip the 15-digit form below, which would print 1234567890123456 as
    // 1.23456789012346e+15.
    if (isIntegralType(t))
        return QString::number(v.toLongLong());
    if (isNumericType(t))
        return QString::number(v.toDouble(), 'g', 15);
    if (t.id() == QMetaType::QDateTime || t.id() == QMetaType::QDate) {
        const QDateTime dt = t.id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (t.id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

double Field::asFloat() const
{
    const QVariant v = asVariant();
    if (v.isNull())
        return 0.0;
    const QMetaType t = v.metaType();
    if (isNumericType(t) || t.id() == QMetaType::Bool)
        return v.toDouble();
    if (t.id() == QMetaType::QDateTime || t.id() == QMetaType::QDate)
        return dateTimeToDays(t.id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                         : v.toDateTime());
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um número válido").arg(v.toString()));
    return d;
}

qint64 Field::asInteger() const
{
    const QVariant v = asVariant();
    if (v.isNull())
        return 0;
    const QMetaType t = v.metaType();
    if (isIntegralType(t) || t.id() == QMetaType::Bool)
        return v.toLongLong();
    if (isNumericType(t))
        return roundToInteger(v.toDouble());
    // The day number is floored, not rounded: 2.75 gives 2 and -1.25 gives -2.
    if (t.id() == QMetaType::QDateTime || t.id() == QMetaType::QDate)
        return qint64(std::floor(asFloat()));
    bool ok = false;
    // Text must be a whole number: "2.5" throws here, although a numeric 2.5 is rounded above.
    const qint64 i = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um número inteiro válido").arg(v.toString()));
    return i;
}

QDateTime Field::asDateTime() const
{
    const QVariant v = asVariant();
    if (v.isNull())
        return {};
    const QMetaType t = v.metaType();
    if (t.id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (t.id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // A number counts as days, the counterpart of what asFloat() returns for a date.
    if (isNumericType(t))
        return daysToDateTime(v.toDouble());
    const QDateTime parsed = parseDateTime(v.toString());
    if (!parsed.isValid())
        throw Error(QStringLiteral("'%1' não é uma data e hora válida").arg(v.toString()));
    return parsed;
}

bool Field::asBoolean() const
{
    const QVariant v = asVariant();
    if (v.isNull())
        return false;
    const QMetaType t = v.metaType();
    if (t.id() == QMetaType::Bool)
        return v.toBool();
    if (isNumericType(t))
        return v.toDouble() != 0.0;
    // Only these two words are accepted, in any letter case; the text "1" throws, while the number
    // 1 is true.
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw Error(QStringLiteral("'%1' não é um valor lógico válido").arg(v.toString()));
}

void Field::setValue(const QVariant &value) const
{
    // The accessor holds a const pointer because DataSet hands it out from const methods; the cast
    // requires that the DataSet object itself was not declared const.
    const_cast<DataSet *>(m_dataSet)->setValue(m_index, value);
}

} // namespace db
