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

    // Columns share the grid's width (true) or take the width of their contents (false).
    void setAutoColumnWidth(bool on);

signals:
    void titleClicked(int column);

private:
    void applyVisibility();
    void followCursor();
    void onCurrentChanged(const QModelIndex &current);

    DataSetTableModel *m_model = nullptr;
    bool m_syncing = false;
};

} // namespace lookup
