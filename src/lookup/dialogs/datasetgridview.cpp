#include "datasetgridview.h"

#include "datasettablemodel.h"
#include "db/dataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace lookup {

namespace {

// Draws the tick box of the tick-box column centred and always in the normal palette, so that the
// tick stays readable on the highlighted row's dark background.
class TickDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant state = index.data(Qt::CheckStateRole);
        if (!state.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QVariant background = index.data(Qt::BackgroundRole);
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        else if (background.canConvert<QBrush>() && background.value<QBrush>().style() != Qt::NoBrush)
            painter->fillRect(option.rect, background.value<QBrush>());
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        QStyleOptionButton box;
        box.palette = widget ? widget->palette() : QApplication::palette();
        box.palette.setColor(QPalette::Base, Qt::white);
        box.palette.setColor(QPalette::Window, Qt::white);
        box.palette.setColor(QPalette::Text, Qt::black);
        box.palette.setColor(QPalette::WindowText, Qt::black);
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
        box.rect = QRect(QPoint(0, 0), indicator.size());
        box.rect.moveCenter(option.rect.center());
        box.state = QStyle::State_Enabled |
                    (state.value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
};

} // namespace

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
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    setItemDelegate(new TickDelegate(this));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataSetGridView::titleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_sizing)
            m_userResized = true;
    });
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
    m_autoWidth = on;
    m_userResized = false;
    m_sizing = true;
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    if (!on)
        resizeColumnsToContents();
    m_sizing = false;
    shareWidth();
}

void DataSetGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Until the user drags a border, shared columns follow the grid's width.
    if (!m_userResized)
        shareWidth();
}

void DataSetGridView::shareWidth()
{
    if (!m_model)
        return;
    m_sizing = true;
    const int tick = m_model->checkColumn();
    QList<int> shared;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (c != tick && !isColumnHidden(c))
            shared.append(c);
    }
    int rest = viewport()->width();
    if (tick >= 0 && !isColumnHidden(tick)) {
        setColumnWidth(tick, TickColumnWidthPx);
        rest -= TickColumnWidthPx;
    }
    if (m_autoWidth && !shared.isEmpty() && rest > 0) {
        const int each = rest / int(shared.size());
        for (int c : shared)
            setColumnWidth(c, each);
    }
    m_sizing = false;
}

void DataSetGridView::applyVisibility()
{
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnHidden(c, !m_model->isColumnVisible(c));
    shareWidth();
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
