#pragma once

#include <QMetaType>

namespace db {

// The session's type mapping for one result column. driverType is the driver's own type for the
// column (a numeric type for NUMBER, QDateTime/QDate for DATE, QString, QByteArray...); precision
// and scale are as the Oracle client reports them (scale -127 and precision 0 for a NUMBER without
// declared precision). Whole numbers of 1..2, 3..4, 5..8 digits become qint8, qint16, qint32;
// 9..18 digits qint64; numbers with decimals, without declared precision, or wider than 18 digits
// become double; dates become QDateTime; anything else keeps driverType. A driver that reports no
// precision (-1) keeps a whole driver type as qint64 and anything else as double.
QMetaType mapColumnType(int precision, int scale, QMetaType driverType);

} // namespace db
