/*
 * Draws the cells of a grid and handles their mouse and tooltip events, treating a cell as a tick
 * cell when the model gives it a check state and as a text cell otherwise. paint() and
 * editorEvent() share boxRect(), so the drawn box and the clickable area cannot drift apart;
 * paint() and isCut() share textRect() in the same way for cut texts and their tooltips. The
 * delegate holds no state of its own: the tick lives in the model and changes through setData().
 */
#include "tickdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace lookup {

namespace {

QStyle *styleOf(const QWidget *widget)
{
    return widget ? widget->style() : QApplication::style();
}

QStyleOptionButton boxOption(const QWidget *widget)
{
    QStyleOptionButton box;
    box.palette = widget ? widget->palette() : QApplication::palette();
    box.palette.setColor(QPalette::Base, Qt::white);
    box.palette.setColor(QPalette::Window, Qt::white);
    box.palette.setColor(QPalette::Text, Qt::black);
    box.palette.setColor(QPalette::WindowText, Qt::black);
    return box;
}

bool isTickCell(const QModelIndex &index)
{
    return index.data(Qt::CheckStateRole).isValid();
}

} // namespace

// Only the size comes from the style; the place is the cell's centre. A 13-pixel box in a cell
// from x 100 to 140 spans 114 to 126.
QRect TickDelegate::boxRect(const QRect &cellRect, const QWidget *widget)
{
    const QStyleOptionButton box = boxOption(widget);
    const QRect indicator = styleOf(widget)->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    QRect rect(QPoint(0, 0), indicator.size());
    rect.moveCenter(cellRect.center());
    return rect;
}

QRect TickDelegate::textRect(const QStyleOptionViewItem &cell, const QWidget *widget)
{
    return styleOf(widget)
        ->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
        .adjusted(CellPaddingPx, 0, -CellPaddingPx, 0);
}

QSize TickDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Gives back the 8 pixels that textRect() takes away, so a column sized to its contents does
    // not cut its longest text.
    if (!isTickCell(index))
        size.rwidth() += 2 * CellPaddingPx;
    return size;
}

void TickDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid()) {
        // the cell as the style draws it (background, selection, focus), its text inside the padding
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QString text = cell.text;
        // Measured while the option still has its text, since a style may lay the item out by its
        // content. The text is cleared only afterwards, so that the style does not draw it a
        // second time.
        const QRect room = textRect(cell, option.widget);
        cell.text.clear();
        styleOf(option.widget)->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
        if (text.isEmpty() || room.width() <= 0)
            return;
        // Picks the text colour from the group that fits the cell's state, so the text goes with
        // the highlight of an active or an inactive window.
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                                 : QPalette::Inactive;
        painter->save();
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(
            group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        // The model's own text colour applies to unselected cells only; on a selected one
        // HighlightedText has to stand out from the highlight.
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (!(cell.state & QStyle::State_Selected) && foreground.canConvert<QBrush>())
            painter->setPen(foreground.value<QBrush>().color());
        painter->drawText(room, int((cell.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                          cell.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
        painter->restore();
        return;
    }
    // A tick cell does not go through the style's item drawing, so its background is filled here:
    // the selection first, else the model's brush. With neither, what the view has painted stays.
    const QVariant background = index.data(Qt::BackgroundRole);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    else if (background.canConvert<QBrush>() && background.value<QBrush>().style() != Qt::NoBrush)
        painter->fillRect(option.rect, background.value<QBrush>());
    const QWidget *widget = option.widget;
    QStyleOptionButton box = boxOption(widget);
    box.rect = boxRect(option.rect, widget);
    // The box is drawn enabled even in a disabled cell, and a partly checked state shows as
    // unticked.
    box.state = QStyle::State_Enabled |
                (state.value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    styleOf(widget)->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool TickDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (!isTickCell(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    // The grid toggles the tick itself on the space bar, whichever cell of the row is current.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton ||
        !boxRect(option.rect, option.widget).contains(mouse->position().toPoint()))
        return false;
    // A press or double click on the box is reported as handled, so the view does not start an
    // edit, but only the release toggles. A double click brings two releases and so leaves the
    // tick as it was.
    if (event->type() != QEvent::MouseButtonRelease)
        return true;
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool TickDelegate::isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Compares the full text in the cell's own font with the padded room: a text area of 60 pixels
    // leaves 52, so a text of 55 is cut.
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (cell.text.isEmpty())
        return false;
    return cell.fontMetrics.horizontalAdvance(cell.text) > textRect(cell, option.widget).width();
}

bool TickDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event && view && event->type() == QEvent::ToolTip && index.isValid() && !isTickCell(index) &&
        isCut(option, index)) {
        // The cell's rectangle is passed along so that the tooltip goes away once the mouse leaves
        // the cell.
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                           option.rect);
        return true;
    }
    if (QStyledItemDelegate::helpEvent(event, view, option, index))
        return true;
    // A cell whose text fits puts away the whole text of the cut cell shown before it.
    if (event && event->type() == QEvent::ToolTip)
        QToolTip::hideText();
    return false;
}

} // namespace lookup
