#pragma once

#include <QStyledItemDelegate>

namespace lookup {

// Draws the tick box of the tick-box column centred in its cell and always in the normal palette, so
// that the tick stays readable on the highlighted row's dark background; a click ticks only where the
// box is drawn. Other cells keep CellPaddingPx free on either side of their text, so that the texts of
// two neighbouring cells never run together, and a cell too narrow for its text shows it cut with
// "…" and the whole text as a tooltip.
class TickDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int CellPaddingPx = 4;

    // Where the tick box of a cell is drawn (and reacts to the mouse), in the view's coordinates.
    static QRect boxRect(const QRect &cellRect, const QWidget *widget);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // Where a text cell's text goes: the style's text area less the padding.
    static QRect textRect(const QStyleOptionViewItem &cell, const QWidget *widget);
    // The text of a cell as drawn is shorter than the text itself.
    bool isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace lookup
