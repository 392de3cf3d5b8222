/*
 * Walks a data set row by row and treats a missing or inactive one as being at its end. next() can
 * skip neighbouring rows that repeat a field's value, and bookmark() and gotoBookmark() save and
 * restore a 0-based position.
 */
#include "datasetpipeline.h"

#include "db/dataset.h"

DataSetPipeline::DataSetPipeline(db::DataSet *dataSet) : m_dataSet(dataSet) {}

void DataSetPipeline::first()
{
    if (m_dataSet && m_dataSet->isActive())
        m_dataSet->first();
}

void DataSetPipeline::next()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    if (m_oneRowPer.isEmpty() || eof()) {
        m_dataSet->next();
        return;
    }
    // Only neighbours are merged: 7, 7, 9 gives two stops, but 7, 9, 7 gives three, so equal
    // values must lie together.
    const QVariant current = value(m_oneRowPer);
    m_dataSet->next();
    while (!eof() && value(m_oneRowPer) == current)
        m_dataSet->next();
}

bool DataSetPipeline::eof() const
{
    return !m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty() || m_dataSet->eof();
}

QVariant DataSetPipeline::value(const QString &field) const
{
    if (eof())
        return {};
    const int column = m_dataSet->fieldIndex(field);
    if (column < 0)
        return {};
    return m_dataSet->currentValue(column);
}

std::optional<qsizetype> DataSetPipeline::bookmark() const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return std::nullopt;
    if (m_dataSet->eof())
        return m_dataSet->recordCount();
    return m_dataSet->recNo() - 1;
}

void DataSetPipeline::gotoBookmark(qsizetype position)
{
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return;
    if (position >= m_dataSet->recordCount()) {
        // The record count is the bookmark for the end, reached by stepping past the last row.
        m_dataSet->last();
        m_dataSet->next();
        return;
    }
    m_dataSet->moveTo(int(qMax<qsizetype>(0, position)) + 1);
}
