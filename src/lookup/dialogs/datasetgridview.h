#pragma once

#include <QTableView>

namespace lookup {

class DataSetTableModel;

// A read-only grid over a DataSetTableModel whose current row is the data set's cursor, both ways:
// clicking a row moves the cursor, moving the cursor moves the grid. Column visibility follows the
// model. Clicking a column title emits titleClicked instead of sorting in the view. The space bar
// toggles the tick of the current row whichever of its cells is current; Tab leaves the grid. While
// it has the focus, a frame in the highlight colour runs round its cells.
class DataSetGridView : public QTableView
{
    Q_OBJECT
public:
    explicit DataSetGridView(QWidget *parent = nullptr);

    void setDataSetModel(DataSetTableModel *model);
    DataSetTableModel *dataSetModel() const { return m_model; }

    // The tick-box column keeps its width; every column can be resized by dragging its border.
    static constexpr int TickColumnWidthPx = 41;
    static constexpr int FocusFrameWidthPx = 2;

    // Columns share the grid's width by their contents (true) or take the width of their contents
    // (false). Either way the tick-box column is TickColumnWidthPx wide and the user may drag any
    // border.
    void setAutoColumnWidth(bool on);

    // The widths of columns that need needs pixels each when they share width pixels: in the
    // measure of their needs when all fit; otherwise the narrow ones keep theirs and the wide ones
    // share the rest evenly. The widths add up to width.
    static QList<int> sharedWidths(const QList<int> &needs, int width);

signals:
    void titleClicked(int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void shareWidth();
    void toggleCurrentTick();

    void applyVisibility();
    void followCursor();
    void onCurrentChanged(const QModelIndex &current);

    DataSetTableModel *m_model = nullptr;
    bool m_syncing = false;
    bool m_autoWidth = true;
    bool m_userResized = false;
    bool m_sizing = false;
};

} // namespace lookup
