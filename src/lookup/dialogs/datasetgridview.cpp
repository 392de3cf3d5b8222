#include "datasetgridview.h"

#include "datasettablemodel.h"
#include "db/dataset.h"

#include <QHeaderView>

namespace lookup {

DataSetGridView::DataSetGridView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataSetGridView::titleClicked);
}

void DataSetGridView::setDataSetModel(DataSetTableModel *model)
{
    m_model = model;
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyVisibility();
        followCursor();
    });
    connect(model, &DataSetTableModel::columnVisibilityChanged, this, &DataSetGridView::applyVisibility);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
    if (model->dataSet())
        connect(model->dataSet(), &db::DataSet::cursorMoved, this, &DataSetGridView::followCursor);
    applyVisibility();
    followCursor();
}

void DataSetGridView::setAutoColumnWidth(bool on)
{
    if (on) {
        horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        resizeColumnsToContents();
    }
}

void DataSetGridView::applyVisibility()
{
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnHidden(c, !m_model->isColumnVisible(c));
}

void DataSetGridView::followCursor()
{
    if (!m_model || m_syncing)
        return;
    const db::DataSet *dataSet = m_model->dataSet();
    const int row = dataSet && dataSet->isActive() ? dataSet->recNo() - 1 : -1;
    int column = 0;
    while (column < m_model->columnCount() && isColumnHidden(column))
        ++column;
    m_syncing = true;
    if (row >= 0 && column < m_model->columnCount())
        setCurrentIndex(m_model->index(row, column));
    else
        selectionModel()->clearCurrentIndex();
    m_syncing = false;
}

void DataSetGridView::onCurrentChanged(const QModelIndex &current)
{
    if (m_syncing || !current.isValid() || !m_model || !m_model->dataSet())
        return;
    db::DataSet *dataSet = m_model->dataSet();
    if (dataSet->isActive() && dataSet->recNo() != current.row() + 1) {
        m_syncing = true;
        dataSet->moveTo(current.row() + 1);
        m_syncing = false;
    }
}

} // namespace lookup
