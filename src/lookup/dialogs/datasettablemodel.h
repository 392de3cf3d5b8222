#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <functional>

namespace db {
class DataSet;
}

namespace lookup {

// The rows of an in-memory data set as a grid: a fixed number of columns, each bound to one field of
// the data set (or to none, which shows nothing), one of them optionally a tick-box column whose field
// holds 1 for ticked and 0 for not ticked. Ticking edits the data set in memory only. Column
// visibility lives here so that it survives every re-open of the data set.
class DataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct CellColours
    {
        QColor text;
        QColor background; // invalid: the grid's own
    };
    // Colours of one row (0-based, in the data set's visible order).
    using RowColours = std::function<CellColours(int row)>;

    explicit DataSetTableModel(QObject *parent = nullptr);
    ~DataSetTableModel() override;

    // Not owned; follows the data set's resets, cursor and posted rows.
    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const { return m_dataSet; }

    // Replaces the columns by count unbound, visible columns.
    void setColumns(int count);
    // One column per field of the data set, each bound to its field and captioned with its name.
    void bindEveryField();
    // Throws db::Error when column does not exist. field -1 unbinds.
    void bindColumn(int column, int field);
    int boundField(int column) const;
    void setCaption(int column, const QString &caption);
    // -1: no tick-box column.
    void setCheckColumn(int column);
    int checkColumn() const { return m_checkColumn; }
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setRowColours(RowColours colours);

    // The cell as the grid shows it: whole numbers as digits, dates as dd/mm/yyyy, null as "".
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void columnVisibilityChanged();

private:
    struct Column
    {
        int field = -1;
        QString caption;
        bool visible = true;
    };

    void onDataSetReset();
    void onRowChanged(int row);
    void onCursorMoved();
    bool isCell(const QModelIndex &index) const;
    bool isTicked(int row) const;
    const Column *column(int index) const;

    QPointer<db::DataSet> m_dataSet;
    QList<Column> m_columns;
    int m_checkColumn = -1;
    int m_rows = 0;
    int m_currentRow = -1;
    RowColours m_rowColours;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace lookup
