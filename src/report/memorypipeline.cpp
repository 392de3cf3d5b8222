/*
 * Walks rows held in memory by a position that runs from 0 to the row count, where the count
 * itself means eof.
 */
#include "memorypipeline.h"

namespace report {

MemoryPipeline::MemoryPipeline(const QStringList &fields, const QList<QVariantList> &rows)
{
    setRows(fields, rows);
}

void MemoryPipeline::setRows(const QStringList &fields, const QList<QVariantList> &rows)
{
    m_fields = fields;
    m_rows = rows;
    m_pos = 0;
}

void MemoryPipeline::next()
{
    if (m_pos < m_rows.size())
        ++m_pos;
}

QVariant MemoryPipeline::value(const QString &field) const
{
    if (eof())
        return {};
    qsizetype column = -1;
    for (qsizetype i = 0; i < m_fields.size() && column < 0; ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    }
    const QVariantList &row = m_rows.at(m_pos);
    // A row may be shorter than the field list; its absent columns read as null, like an unknown
    // field.
    if (column < 0 || column >= row.size())
        return {};
    return row.at(column);
}

} // namespace report
