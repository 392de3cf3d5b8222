/*
 * Keeps field names and rows in lists and serves them through the pipeline interface, with the
 * position itself as bookmark.
 */
#pragma once

#include "pipeline.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace report {

// Rows held in memory: the pipeline of tests and of small lists a report builds itself.
class MemoryPipeline : public Pipeline
{
public:
    MemoryPipeline() = default;
    MemoryPipeline(const QStringList &fields, const QList<QVariantList> &rows);

    void setRows(const QStringList &fields, const QList<QVariantList> &rows);
    // Appending at eof makes the new row the current one, because eof() compares with the present
    // row count.
    void appendRow(const QVariantList &row) { m_rows.append(row); }
    qsizetype rowCount() const { return m_rows.size(); }

    void first() override { m_pos = 0; }
    void next() override;
    bool eof() const override { return m_pos >= m_rows.size(); }
    QVariant value(const QString &field) const override;
    std::optional<qsizetype> bookmark() const override { return m_pos; }
    // The row count is a valid target, so a bookmark taken at eof leads back to eof; with 3 rows,
    // 5 becomes 3.
    void gotoBookmark(qsizetype position) override { m_pos = qBound<qsizetype>(0, position, m_rows.size()); }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
};

} // namespace report
