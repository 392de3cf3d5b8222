/*
 * Turns a data set's rows into cells of text, tick boxes and colours, and writes ticks back into
 * it. The row count and current row are copies taken when the data set reports a reset or a cursor
 * move, so views see them change together with the matching model signals. Column bindings are
 * field positions kept apart from the data set, and they outlast a re-open. Create columns with
 * setColumns or bindEveryField before binding, captioning, hiding or choosing the tick column,
 * because those calls work on existing columns.
 */
#include "datasettablemodel.h"

#include "db/dataset.h"
#include "db/error.h"
#include "db/valueconversion.h"

#include <QDateTime>

namespace lookup {

namespace {

// Gives the text shown in a cell, which isTicked also compares, so a change of number format here
// can change which rows count as ticked.
QString textOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QMetaType t = v.metaType();
    // Whole numbers do not pass through a double, so those with more than 15 digits keep them all.
    if (db::isIntegralType(t))
        return QString::number(v.toLongLong());
    if (db::isNumericType(t))
        return QString::number(v.toDouble(), 'g', 15);
    if (t.id() == QMetaType::QDateTime || t.id() == QMetaType::QDate) {
        // A plain date is given midnight, and midnight is shown without a time; a date-time of
        // exactly 00:00:00 therefore also appears as a date alone.
        const QDateTime dt = t.id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                    : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v.toString();
}

} // namespace

DataSetTableModel::DataSetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

DataSetTableModel::~DataSetTableModel() = default;

// Null detaches the model and leaves it with no rows; the columns stay as they are.
void DataSetTableModel::setDataSet(db::DataSet *dataSet)
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &db::DataSet::dataReset, this, &DataSetTableModel::onDataSetReset)
                      << connect(dataSet, &db::DataSet::rowChanged, this, &DataSetTableModel::onRowChanged)
                      << connect(dataSet, &db::DataSet::cursorMoved, this, &DataSetTableModel::onCursorMoved);
    }
    onDataSetReset();
}

void DataSetTableModel::onDataSetReset()
{
    beginResetModel();
    // Read between the begin and end of the reset, since views expect rowCount to change only
    // inside it. A closed data set counts as empty.
    m_rows = m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
    m_currentRow = m_dataSet && m_dataSet->isActive() ? m_dataSet->recNo() - 1 : -1;
    endResetModel();
}

void DataSetTableModel::onRowChanged(int row)
{
    // Row -1, meaning no current row, is ignored here, and onCursorMoved relies on that.
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetTableModel::onCursorMoved()
{
    // The current row is drawn in its own colours, so both the old and the new row repaint.
    const int previous = m_currentRow;
    m_currentRow = m_dataSet && m_dataSet->isActive() ? m_dataSet->recNo() - 1 : -1;
    if (previous != m_currentRow) {
        onRowChanged(previous);
        onRowChanged(m_currentRow);
        // The vertical header is not covered by dataChanged, so the cursor mark needs its own
        // signal for the row it leaves and the row it reaches.
        for (int row : {previous, m_currentRow}) {
            if (row >= 0 && row < m_rows)
                emit headerDataChanged(Qt::Vertical, row, row);
        }
    }
}

void DataSetTableModel::setColumns(int count)
{
    beginResetModel();
    m_columns = QList<Column>(count);
    // A tick column past the new end is dropped: with column 5 ticking and count 3, no tick column
    // remains.
    if (m_checkColumn >= count)
        m_checkColumn = -1;
    endResetModel();
    // Sent after the reset has ended, when views already know the new number of columns.
    emit columnVisibilityChanged();
}

void DataSetTableModel::bindEveryField()
{
    const int fields = m_dataSet && m_dataSet->isActive() ? m_dataSet->fieldCount() : 0;
    beginResetModel();
    m_columns = QList<Column>(fields);
    for (int i = 0; i < fields; ++i) {
        m_columns[i].field = i;
        m_columns[i].caption = m_dataSet->fieldDefs().at(i).name;
    }
    // The tick column is forgotten here, so setCheckColumn has to be called again afterwards.
    m_checkColumn = -1;
    endResetModel();
    emit columnVisibilityChanged();
}

void DataSetTableModel::bindColumn(int column, int field)
{
    if (column < 0 || column >= m_columns.size())
        throw db::Error(QStringLiteral("A grade não tem a coluna %1 (tem %2 colunas).")
                            .arg(column)
                            .arg(m_columns.size()));
    m_columns[column].field = field;
    // Binding replaces the caption with the field's name, so a custom caption must be set after
    // this call. Unbinding leaves the old caption in place.
    if (m_dataSet && field >= 0 && field < m_dataSet->fieldCount())
        m_columns[column].caption = m_dataSet->fieldDefs().at(field).name;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

int DataSetTableModel::boundField(int column) const
{
    const Column *c = this->column(column);
    // -1 stands both for an unbound column and for one that does not exist.
    return c ? c->field : -1;
}

void DataSetTableModel::setCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetTableModel::setCheckColumn(int column)
{
    m_checkColumn = column >= 0 && column < m_columns.size() ? column : -1;
    // The old and the new tick column both change their look, so the whole grid is repainted.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

void DataSetTableModel::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).visible == visible)
        return;
    m_columns[column].visible = visible;
    emit columnVisibilityChanged();
}

bool DataSetTableModel::isColumnVisible(int column) const
{
    const Column *c = this->column(column);
    return c && c->visible;
}

void DataSetTableModel::setRowColours(RowColours colours)
{
    // Emits no signal; rows already drawn take the new colours when they are next painted.
    m_rowColours = std::move(colours);
}

const DataSetTableModel::Column *DataSetTableModel::column(int index) const
{
    return index >= 0 && index < m_columns.size() ? &m_columns.at(index) : nullptr;
}

QString DataSetTableModel::displayText(int row, int column) const
{
    const Column *c = this->column(column);
    // A binding may point past the last field, for instance after a re-open with fewer fields;
    // such a cell is blank.
    if (!c || c->field < 0 || !m_dataSet || !m_dataSet->isActive() || c->field >= m_dataSet->fieldCount())
        return {};
    return textOf(m_dataSet->value(row, c->field));
}

bool DataSetTableModel::isCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < m_rows &&
           index.column() < m_columns.size();
}

bool DataSetTableModel::isTicked(int row) const
{
    // Works on the cell's text, so a number 1 and a text "1" both count as ticked, while null and
    // 0 do not. With no tick column the text is empty and the answer is false.
    return displayText(row, m_checkColumn) == QLatin1String("1");
}

int DataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return {};
    const int row = index.row();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The tick column gives no text, or its 1 or 0 would appear beside the box.
        return col == m_checkColumn ? QVariant() : QVariant(displayText(row, col));
    case Qt::CheckStateRole:
        if (col == m_checkColumn)
            return isTicked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (m_rowColours)
            return m_rowColours(row).text;
        return {};
    case Qt::BackgroundRole:
        if (m_rowColours) {
            const QColor background = m_rowColours(row).background;
            return background.isValid() ? QVariant(background) : QVariant();
        }
        return {};
    case Qt::TextAlignmentRole:
        return col == m_checkColumn ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

bool DataSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!isCell(index) || role != Qt::CheckStateRole || index.column() != m_checkColumn || !m_dataSet)
        return false;
    const int field = m_columns.at(index.column()).field;
    if (field < 0)
        return false;
    const bool ticked = value.value<Qt::CheckState>() == Qt::Checked;
    // The edit applies to the record under the cursor, so the cursor goes there first: row 4 is
    // record 5. The repaint comes from the data set's rowChanged signal, not from here.
    m_dataSet->moveTo(index.row() + 1);
    m_dataSet->edit();
    m_dataSet->setValue(field, ticked ? 1 : 0);
    m_dataSet->post();
    return true;
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The grid's space-bar toggle checks this flag before it writes a tick.
    if (index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Column *c = column(section);
        if (c && role == Qt::DisplayRole)
            return c->caption;
        return {};
    }
    // The indicator column: a mark beside the row the cursor is on.
    if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
        return section == m_currentRow ? QStringLiteral("\u25B6") : QString();
    return {};
}

} // namespace lookup
