#pragma once

#include <QTableView>

namespace lookup {

class DataSetTableModel;

// A read-only grid over a DataSetTableModel whose current row is the data set's cursor, both ways:
// clicking a row moves the cursor, moving the cursor moves the grid. Column visibility follows the
// model. Clicking a column title emits titleClicked instead of sorting in the view.
class DataSetGridView : public QTableView
{
    Q_OBJECT
public:
    explicit DataSetGridView(QWidget *parent = nullptr);

    void setDataSetModel(DataSetTableModel *model);
    DataSetTableModel *dataSetModel() const { return m_model; }

    // The tick-box column keeps its width; every column can be resized by dragging its border.
    static constexpr int TickColumnWidthPx = 41;

    // Columns share the grid's width (true) or take the width of their contents (false). Either
    // way the tick-box column is TickColumnWidthPx wide and the user may drag any border.
    void setAutoColumnWidth(bool on);

signals:
    void titleClicked(int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void shareWidth();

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
