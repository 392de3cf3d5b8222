#pragma once

#include <QStyledItemDelegate>

namespace lookup {

// Draws the tick box of the tick-box column centred in its cell and always in the normal palette, so
// that the tick stays readable on the highlighted row's dark background; a click ticks only where the
// box is drawn. Other cells are drawn as usual, and a cell too narrow for its text shows the whole
// text as a tooltip.
class TickDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the tick box of a cell is drawn (and reacts to the mouse), in the view's coordinates.
    static QRect boxRect(const QRect &cellRect, const QWidget *widget);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // The text of a cell as drawn is shorter than the text itself.
    bool isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace lookup
