#pragma once

#include "report/pipeline.h"

#include <QPointer>
#include <QString>

namespace db {
class DataSet;
}

// Lets a report band walk the rows of an in-memory data set. The data set is not owned and may be
// reopened by a band handler between two reads; a closed data set reads as empty. Bookmarks are
// 0-based positions among the visible rows.
class DataSetPipeline : public report::Pipeline
{
public:
    explicit DataSetPipeline(db::DataSet *dataSet);

    // Walks only the first of consecutive rows that share the value of `field` (a chamber's first
    // master row stands for the chamber); empty walks every row.
    void setOneRowPer(const QString &field) { m_oneRowPer = field; }

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    std::optional<qsizetype> bookmark() const override;
    void gotoBookmark(qsizetype position) override;

private:
    QPointer<db::DataSet> m_dataSet;
    QString m_oneRowPer;
};
