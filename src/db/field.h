#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace db {

class DataSet;

// A light accessor to one field of a data set's current row; valid while the data set keeps its
// fields. Reading follows the client data set's conversions: a null reads as "" / 0 / an invalid
// date-time; a value that cannot be converted throws db::Error.
class Field
{
public:
    Field(const DataSet *dataSet, int index) : m_dataSet(dataSet), m_index(index) {}

    int index() const { return m_index; }
    QString name() const;
    QMetaType type() const;

    QVariant asVariant() const;
    bool isNull() const;
    // Whole numbers as their digits, decimals in the shortest exact form with '.', dates as
    // dd/MM/yyyy followed by hh:mm:ss when the time is not midnight.
    QString asString() const;
    double asFloat() const;
    // Decimals round half to even.
    qint64 asInteger() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

    // Only while the data set is in edit mode.
    void setValue(const QVariant &value) const;

private:
    const DataSet *m_dataSet;
    int m_index;
};

} // namespace db
