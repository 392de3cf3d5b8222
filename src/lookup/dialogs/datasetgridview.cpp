/*
 * Keeps a table view and a data set's cursor on the same row and divides the grid's width among
 * its columns. A row picked in the grid goes through onCurrentChanged to the data set, and a
 * cursor move comes back through followCursor; m_syncing stops one from setting off the other.
 * Model resets and visibility changes lead to applyVisibility, which hides columns and then calls
 * shareWidth. The model needs its data set before setDataSetModel is called, since the cursor
 * connection is made there.
 */
#include "datasetgridview.h"

#include "datasettablemodel.h"
#include "db/dataset.h"
#include "tickdelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <numeric>

namespace lookup {

DataSetGridView::DataSetGridView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the dialog's next control, as everywhere else; the arrows move inside the grid.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    // A view does not own its delegate; the parent given here frees it.
    setItemDelegate(new TickDelegate(this));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataSetGridView::titleClicked);
    // Widths changed while m_sizing is set are the grid's own; counted as the user's, they would
    // stop resizeEvent from sharing the width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_sizing)
            m_userResized = true;
    });
}

void DataSetGridView::setDataSetModel(DataSetTableModel *model)
{
    m_model = model;
    setModel(model);
    // Connected after setModel, so the view's own reset handling runs first; that drops the
    // current cell, which followCursor then sets again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyVisibility();
        followCursor();
    });
    connect(model, &DataSetTableModel::columnVisibilityChanged, this, &DataSetGridView::applyVisibility);
    // setModel installs a new selection model, so this connection has to come after it.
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

void DataSetGridView::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is ignored, but with Ctrl, Shift or Alt held the key goes to QTableView.
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier)) {
        toggleCurrentTick();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataSetGridView::toggleCurrentTick()
{
    const int tick = m_model ? m_model->checkColumn() : -1;
    const QModelIndex current = currentIndex();
    if (tick < 0 || isColumnHidden(tick) || !current.isValid())
        return;
    const QModelIndex box = m_model->index(current.row(), tick);
    if (!(m_model->flags(box) & Qt::ItemIsUserCheckable))
        return;
    const bool ticked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    m_model->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    // setData moves the data set's cursor, and followCursor may then have jumped to the first
    // visible column; this returns to the cell the user was in.
    if (currentIndex() != current)
        setCurrentIndex(current);
}

void DataSetGridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!hasFocus())
        return;
    // The grid that has the focus says so: Enter, the arrows and the space bar act on it.
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight));
    pen.setWidth(FocusFrameWidthPx);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // the stroke runs along the middle of the outline: half of it inside the viewport's edge pixels
    const qreal half = FocusFrameWidthPx / 2.0;
    painter.drawRect(QRectF(viewport()->rect()).adjusted(half, half, -half, -half));
}

void DataSetGridView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The frame runs round the whole viewport, so repainting the current cell alone would not draw
    // it.
    viewport()->update();
}

void DataSetGridView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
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
    // With sharing off, or no room left beside the tick box, the columns keep the widths they
    // have.
    if (m_autoWidth && !shared.isEmpty() && rest > 0) {
        QList<int> needs;
        for (int c : std::as_const(shared))
            needs.append(std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c)));
        const QList<int> widths = sharedWidths(needs, rest);
        for (qsizetype i = 0; i < shared.size(); ++i)
            setColumnWidth(shared.at(i), widths.at(i));
    }
    m_sizing = false;
}

QList<int> DataSetGridView::sharedWidths(const QList<int> &needs, int width)
{
    const qsizetype count = needs.size();
    QList<int> widths(count, 0);
    if (count == 0 || width <= 0)
        return widths;
    const qint64 total = std::accumulate(needs.cbegin(), needs.cend(), qint64(0));
    if (total <= width) {
        // Everything fits: the room left over goes to the columns in the measure of their contents.
        int given = 0;
        for (qsizetype i = 0; i < count; ++i) {
            // The product is taken in 64 bits so that it cannot overflow an int. Needs 100, 50 and
            // 50 in 400 pixels give 200, 100 and 100.
            widths[i] = total > 0 ? int(qint64(needs.at(i)) * width / total) : int(width / count);
            given += widths.at(i);
        }
        // Division rounds down: needs 1, 1 and 1 in 10 pixels give 3 each, and the last column
        // takes the missing pixel.
        widths[count - 1] += width - given;
        return widths;
    }
    // Too little room: a column narrower than an even share keeps its width, and the wide ones share
    // what is left evenly, so a short code column never takes the room a long name needs.
    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return needs.at(a) < needs.at(b); });
    // Needs 40, 300 and 500 in 300 pixels: 40 is under the even share of 100 and stays, leaving
    // 260, which the other two split as 130 and 130.
    int left = width;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype i = order.at(k);
        const int even = int(left / (count - k));
        if (needs.at(i) <= even) {
            widths[i] = needs.at(i);
            left -= needs.at(i);
            continue;
        }
        // The needs are sorted, so the later columns exceed the even share too. Dividing the
        // remainder anew at each step uses up the rounding: 261 for two columns gives 130 and 131.
        for (qsizetype j = k; j < count; ++j) {
            const int share = int(left / (count - j));
            widths[order.at(j)] = share;
            left -= share;
        }
        break;
    }
    return widths;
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
    // recNo counts from 1 and rows from 0, so record 1 is row 0; -1 stands for no current row.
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
        // Without the flag, the cursorMoved that moveTo sets off would reach followCursor and
        // throw the user from the clicked cell to the first visible column.
        m_syncing = true;
        dataSet->moveTo(current.row() + 1);
        m_syncing = false;
    }
}

} // namespace lookup
