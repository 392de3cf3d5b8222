#include "typemapping.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

namespace {

bool isNumeric(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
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

} // namespace

QMetaType mapColumnType(int precision, int scale, QMetaType driverType)
{
    switch (driverType.id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return QMetaType::fromType<QDateTime>();
    default:
        break;
    }
    if (!isNumeric(driverType))
        return driverType;
    if (precision < 0) {
        // A driver that reports no precision: trust its own type.
        const bool whole = driverType.id() != QMetaType::Double && driverType.id() != QMetaType::Float;
        return whole ? QMetaType::fromType<qint64>() : QMetaType::fromType<double>();
    }
    if (scale >= 1)
        return QMetaType::fromType<double>();
    // A NUMBER without declared precision (COUNT(*), a computed column) reports precision 0 and may
    // hold any value, decimals included: only a double keeps it whole.
    if (scale < 0 || precision <= 0)
        return QMetaType::fromType<double>();
    if (precision <= 2)
        return QMetaType::fromType<qint8>();
    if (precision <= 4)
        return QMetaType::fromType<qint16>();
    if (precision <= 8)
        return QMetaType::fromType<qint32>();
    if (precision <= 18)
        return QMetaType::fromType<qint64>();
    return QMetaType::fromType<double>();
}

} // namespace db
