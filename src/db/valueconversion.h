#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

// Conversions shared by queries, data sets and fields.
namespace db {

bool isIntegralType(QMetaType type);
bool isNumericType(QMetaType type);

// The value as the column's type. Whole-number columns only take whole values in their range;
// anything else throws db::Error naming the column rather than truncating or wrapping.
QVariant convertToType(const QVariant &value, QMetaType type, const QString &fieldName);

// Ordering used by index fields and links: null first, numbers by value, dates by time, texts
// locale-aware. 0 means equal.
int compareValues(const QVariant &a, const QVariant &b);

// Days since 30/12/1899 with the time of day as the fraction, the plant's date-time number.
// daysToDateTime takes 01/01/0001 to 31/12/9999 (-693593 to 2958465.99...); anything else, NaN and
// infinities included, throws db::Error.
double dateTimeToDays(const QDateTime &dateTime);
QDateTime daysToDateTime(double days);

// The nearest whole number, halves to even; NaN, infinities and numbers beyond 64 bits throw db::Error.
qint64 roundToInteger(double number);

// Reads "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss" or "dd/MM/yyyy"; invalid otherwise.
QDateTime parseDateTime(const QString &text);

} // namespace db
