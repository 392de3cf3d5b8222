/*
 * Holds a query's result in memory and gives it a cursor, a sort order, editing and master-detail
 * links. The rows stay in load order in m_rows; m_view lists the indexes of those shown, in
 * display order, and m_pos is a position in m_view. Loading, sorting and master moves all end in
 * rebuildView(), and the result is announced to the details first and to signal listeners after.
 * An edit works on a copy of the current row until post() writes it back or cancel() drops it, and
 * every cursor move posts first.
 */
#include "dataset.h"

#include "error.h"
#include "query.h"
#include "valueconversion.h"

#include <algorithm>

namespace db {

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet()
{
    if (m_master)
        m_master->m_details.removeAll(this);
}

void DataSet::announceReset()
{
    followMaster();
    emit dataReset();
    emit cursorMoved();
}

void DataSet::announceMove()
{
    followMaster();
    emit cursorMoved();
}

void DataSet::followMaster()
{
    // Details are told directly, not through signals, so that a failure reaches whoever moved us.
    const QList<QPointer<DataSet>> details = m_details;
    // The loop runs over a copy of guarded pointers, because a detail emits signals of its own and
    // a listener may detach or delete data sets meanwhile.
    for (const QPointer<DataSet> &detail : details) {
        if (detail)
            detail->onMasterMoved();
    }
}

// The definition is kept for every later load; an open data set also gets the column at once,
// unless a field of that name is already there.
void DataSet::addInMemoryField(const QString &name, QMetaType type, const QVariant &initialValue)
{
    FieldDef def{name, type, true, initialValue};
    m_inMemoryFields.append(def);
    if (m_active && fieldIndex(name) < 0) {
        const QVariant initial = convertToType(initialValue, type, name);
        m_fields.append(def);
        for (QVariantList &row : m_rows)
            row.append(initial);
        announceReset();
    }
}

void DataSet::open()
{
    if (!m_query)
        throw Error(QStringLiteral("O conjunto de dados não tem consulta para abrir."));
    QueryResult result;
    try {
        result = m_query->open();
    } catch (...) {
        // Rows of an earlier run must not pass for the answer to this one.
        close();
        throw;
    }
    loadRows(result);
}

void DataSet::open(Query &query)
{
    // Only the address is kept, so the query has to outlive any later open() without an argument.
    m_query = &query;
    open();
}

void DataSet::load(const QueryResult &result)
{
    loadRows(result);
}

void DataSet::loadRows(const QueryResult &result)
{
    // Widths are checked before anything changes, so a refused result leaves the present rows and
    // cursor as they were.
    for (qsizetype i = 0; i < result.rows.size(); ++i) {
        if (result.rows.at(i).size() != result.fields.size())
            throw Error(QStringLiteral("A linha %1 tem %2 valores para %3 campos.")
                            .arg(i + 1)
                            .arg(result.rows.at(i).size())
                            .arg(result.fields.size()));
    }
    // A pending edit is dropped rather than posted, since the row it belongs to is about to be
    // replaced.
    cancel();
    m_fields = result.fields;
    m_rows = result.rows;
    for (const FieldDef &def : std::as_const(m_inMemoryFields)) {
        // A column of the statement with the same name (the lookup's "0 SEL") is the one to edit.
        if (fieldIndex(def.name) >= 0)
            continue;
        const QVariant initial = convertToType(def.initialValue, def.type, def.name);
        m_fields.append(def);
        for (QVariantList &row : m_rows)
            row.append(initial);
    }
    m_active = true;
    // The groups hold indexes into the former rows.
    m_linkGroupsValid = false;
    // The new result may lack a field named in the sort order or the link; the data set is then
    // closed instead of staying half loaded.
    try {
        rebuildView(false);
    } catch (...) {
        close();
        throw;
    }
    announceReset();
}

// The field definitions stay, so names and types can still be read afterwards. Details find their
// master inactive and become empty, and a second close announces nothing.
void DataSet::close()
{
    cancel();
    const bool wasActive = m_active;
    m_active = false;
    m_rows.clear();
    m_view.clear();
    m_linkGroups.clear();
    m_linkGroupsValid = false;
    m_pos = -1;
    m_bof = m_eof = true;
    if (wasActive) {
        announceReset();
    }
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const FieldDef &def : m_fields)
        names.append(def.name);
    return names;
}

// Case is ignored and the first of several equal names wins; -1 means there is none.
int DataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field DataSet::fieldByName(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return Field(this, index);
}

Field DataSet::field(int index) const
{
    // Called for its range check alone, which throws on a bad index.
    fieldDef(index);
    return Field(this, index);
}

// Turns a list such as "ID; NAME" into column numbers in the order written, which is the order of
// sorting and of pairing link fields. Blank parts are skipped, an unknown name throws, and an
// empty list gives no columns.
QList<int> DataSet::resolveFields(const QString &fieldNames) const
{
    QList<int> columns;
    for (const QString &part : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const int index = fieldIndex(name);
        if (index < 0)
            throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
        columns.append(index);
    }
    return columns;
}

const FieldDef &DataSet::fieldDef(int column) const
{
    if (column < 0 || column >= m_fields.size())
        throw Error(
            QStringLiteral("Field index %1 out of range (%2 fields)").arg(column).arg(m_fields.size()));
    return m_fields.at(column);
}

void DataSet::requireActive() const
{
    if (!m_active)
        throw Error(QStringLiteral("Operação impossível: o conjunto de dados está fechado."));
}

void DataSet::setIndexFieldNames(const QString &fieldNames)
{
    // Resolved only to check the names: an unknown one throws while the old order is still in
    // force. On a closed data set the check waits for the next load.
    if (m_active)
        resolveFields(fieldNames);
    m_indexFieldNames = fieldNames;
    m_linkGroupsValid = false;
    if (m_active) {
        // The edit buffer belongs to the row at m_pos, so it is written back before the rebuild
        // can shift positions.
        post();
        rebuildView(true);
        announceReset();
    }
}

// Links this data set to a master, or with a null master frees it to show all its rows again.
// Without detail names the master's names serve for both sides. Links must not form a circle,
// because each announcement passes on to the details and would never end.
void DataSet::setMaster(DataSet *master, const QString &masterFields, const QString &detailFields)
{
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_linkGroupsValid = false;
    m_masterFieldNames = masterFields;
    m_detailFieldNames = detailFields.isEmpty() ? masterFields : detailFields;
    if (master)
        master->m_details.append(this);
    if (m_active)
        onMasterMoved();
}

// Shows the rows of the master's new current row, starting at the first. If the link cannot be
// resolved, the data set closes, so that rows of the previous master row don't stay on show, and
// the error goes on to whoever moved the master.
void DataSet::onMasterMoved()
{
    if (!m_active)
        return;
    try {
        post();
        rebuildView(false);
    } catch (...) {
        close();
        throw;
    }
    announceReset();
}

QList<int> DataSet::sortedRows() const
{
    QList<int> rows(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        rows[row] = row;
    const QList<int> order = resolveFields(m_indexFieldNames);
    if (!order.isEmpty()) {
        // The first column that differs decides; the stable sort leaves rows with equal keys in
        // load order.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            for (int column : order) {
                const int c = compareValues(m_rows.at(a).at(column), m_rows.at(b).at(column));
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    return rows;
}

QString DataSet::linkKey(const QVariantList &values)
{
    // Equal link values give equal keys whatever their types: a chamber id read as a double on the
    // master matches the same id read as an integer on the detail.
    QString key;
    // Each value starts with a letter for its kind, so the number 5 ("n5") and the text "5" ("s5")
    // stay apart, while a null matches a null. A date counts as its midnight: 2000-01-01 and the
    // same day at 00:00 both give "d2451545.0", and one second later gives "d2451545.1000".
    for (const QVariant &v : values) {
        const QMetaType t = v.metaType();
        if (v.isNull())
            key += QLatin1String("N");
        else if (isNumericType(t))
            key += QLatin1Char('n') + QString::number(v.toDouble(), 'g', 17);
        else if (t.id() == QMetaType::QDate)
            key += QLatin1Char('d') + QString::number(v.toDate().toJulianDay()) + QLatin1String(".0");
        else if (t.id() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            key += QLatin1Char('d') + QString::number(dt.date().toJulianDay()) + QLatin1Char('.') +
                   QString::number(dt.time().msecsSinceStartOfDay());
        } else
            key += QLatin1Char('s') + v.toString();
        // The separator keeps neighbouring values apart: without it the pairs ("a", "bsc") and
        // ("asb", "c") would both read "sasbsc".
        key += QChar(0x1f);
    }
    return key;
}

// Works out m_view afresh and puts the cursor on its first row, or back on the row it was on if
// that is asked for and the row is still shown. No edit may be open here, because the buffer is
// tied to m_pos.
void DataSet::rebuildView(bool keepCurrentRow)
{
    // Remembered as an index into m_rows, which a rebuild leaves alone, and not as a position,
    // which it may change.
    const int currentRow = keepCurrentRow && m_pos >= 0 && m_pos < m_view.size() ? m_view.at(m_pos) : -1;
    m_view.clear();
    if (m_active) {
        if (m_master) {
            // Rows of the master's current row only; a closed or empty master shows nothing.
            if (m_master->isActive() && !m_master->isEmpty()) {
                const QList<int> masterColumns = m_master->resolveFields(m_masterFieldNames);
                const QList<int> detailColumns = resolveFields(m_detailFieldNames);
                if (masterColumns.size() != detailColumns.size())
                    throw Error(
                        QStringLiteral("Os campos mestre '%1' e os campos de detalhe '%2' não formam pares.")
                            .arg(m_masterFieldNames, m_detailFieldNames));
                if (!m_linkGroupsValid) {
                    // Grouped once per load, so that following a master over many rows costs a lookup
                    // per move rather than a pass over every detail row.
                    m_linkGroups.clear();
                    // Filled in sorted order, so each group comes out sorted; that is why a new
                    // sort order has to invalidate the groups too.
                    for (int row : sortedRows()) {
                        QVariantList key;
                        for (int column : detailColumns)
                            key.append(m_rows.at(row).at(column));
                        m_linkGroups[linkKey(key)].append(row);
                    }
                    m_linkGroupsValid = true;
                }
                QVariantList key;
                for (int column : masterColumns)
                    key.append(m_master->currentValue(column));
                // A key without a group gives an empty list, so a master row without details shows
                // nothing.
                m_view = m_linkGroups.value(linkKey(key));
            }
        } else {
            m_view = sortedRows();
        }
    }
    m_pos = m_view.isEmpty() ? -1 : 0;
    if (currentRow >= 0) {
        // The row is missing when its link value was changed to that of another master row; the
        // cursor then stays on the first row.
        const qsizetype found = m_view.indexOf(currentRow);
        if (found >= 0)
            m_pos = int(found);
    }
    m_bof = true;
    m_eof = m_view.isEmpty();
}

// Posts the row being left and announces a move only if the position changes, which spares the
// details a needless rebuild.
void DataSet::setCursor(int viewPos)
{
    post();
    const bool moved = viewPos != m_pos;
    m_pos = viewPos;
    if (moved)
        announceMove();
}

void DataSet::first()
{
    requireActive();
    setCursor(m_view.isEmpty() ? -1 : 0);
    // Set after the move, since a post inside setCursor() may rebuild the view and reset both
    // flags.
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void DataSet::last()
{
    requireActive();
    setCursor(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

void DataSet::next()
{
    requireActive();
    if (m_pos + 1 < m_view.size()) {
        m_bof = m_eof = false;
        setCursor(m_pos + 1);
    } else {
        // Going past the end leaves the cursor on the last row and only raises the flag. With
        // three rows, the third next() after first() stays at position 2 and sets m_eof, so a loop
        // until the end visits each row once.
        post();
        m_eof = true;
    }
}

void DataSet::prior()
{
    requireActive();
    if (m_pos > 0) {
        m_bof = m_eof = false;
        setCursor(m_pos - 1);
    } else {
        post();
        m_bof = true;
    }
}

void DataSet::moveTo(int recNo)
{
    requireActive();
    if (recNo < 1 || recNo > m_view.size())
        throw Error(
            QStringLiteral("Registro %1 fora do intervalo (%2 registros).").arg(recNo).arg(m_view.size()));
    m_bof = m_eof = false;
    setCursor(recNo - 1);
}

// Counts from 1, as moveTo() does; an empty view has m_pos at -1 and gives 0.
int DataSet::recNo() const
{
    return m_pos + 1;
}

bool DataSet::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    return locate(fieldName, QVariantList{value}, options);
}

namespace {

bool matches(const QVariant &value, const QVariant &key, LocateOptions options)
{
    // A null matches only another null, never an empty text or zero.
    if (key.isNull() || value.isNull())
        return key.isNull() && value.isNull();
    const bool textual =
        value.metaType().id() == QMetaType::QString || key.metaType().id() == QMetaType::QString;
    // A text key against a numeric field is compared as a number below, so "05" finds 5. With
    // partialKey the number is taken as text instead, so "12" finds 1234.
    if (textual && !(isNumericType(value.metaType()) && !options.partialKey)) {
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString text =
            isIntegralType(value.metaType()) ? QString::number(value.toLongLong()) : value.toString();
        const QString wanted = key.toString();
        return options.partialKey ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
    }
    if (isNumericType(value.metaType()) && key.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double wanted = key.toString().trimmed().toDouble(&ok);
        return ok && value.toDouble() == wanted;
    }
    return compareValues(value, key) == 0;
}

} // namespace

// Searches the view from its first row, so rows hidden by the master link are not found. A miss
// leaves the cursor where it was, though a pending edit has been posted by then.
bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    requireActive();
    const QList<int> columns = resolveFields(fieldNames);
    if (columns.size() != values.size())
        throw Error(QStringLiteral("A busca por '%1' precisa de %2 valores, recebeu %3.")
                        .arg(fieldNames)
                        .arg(columns.size())
                        .arg(values.size()));
    post();
    for (int pos = 0; pos < m_view.size(); ++pos) {
        const QVariantList &row = m_rows.at(m_view.at(pos));
        bool found = true;
        for (int k = 0; k < columns.size() && found; ++k)
            found = matches(row.at(columns.at(k)), values.at(k), options);
        if (found) {
            m_bof = m_eof = false;
            setCursor(pos);
            return true;
        }
    }
    return false;
}

// The row is a position in the view, not an index into m_rows. The row being edited answers from
// the buffer, so unposted values show at once; a position out of range gives an invalid value.
QVariant DataSet::value(int row, int column) const
{
    if (row < 0 || row >= m_view.size() || column < 0 || column >= m_fields.size())
        return {};
    if (m_editing && row == m_pos)
        return m_editBuffer.at(column);
    return m_rows.at(m_view.at(row)).at(column);
}

QVariant DataSet::currentValue(int column) const
{
    const FieldDef &def = fieldDef(column);
    if (m_pos < 0)
        return QVariant(def.type);
    return value(m_pos, column);
}

void DataSet::edit()
{
    requireActive();
    // A second edit() keeps the values already changed instead of copying the row again.
    if (m_editing)
        return;
    if (m_pos < 0)
        throw Error(QStringLiteral("Não é possível editar um conjunto de dados vazio."));
    m_editBuffer = m_rows.at(m_view.at(m_pos));
    m_editing = true;
}

void DataSet::setValue(const QString &fieldName, const QVariant &value)
{
    setValue(fieldByName(fieldName).index(), value);
}

void DataSet::setValue(int column, const QVariant &value)
{
    if (!m_editing)
        throw Error(QStringLiteral("O conjunto de dados não está em edição."));
    const FieldDef &def = fieldDef(column);
    // Converted on entry, so the column keeps its declared type for later sorting and linking.
    m_editBuffer[column] = convertToType(value, def.type, def.name);
}

// Writes the buffer back to its row. A changed sort or link value may move the row or take it out
// of the view, so the view is rebuilt; otherwise positions hold and listeners hear of this row
// alone.
void DataSet::post()
{
    if (!m_editing)
        return;
    const int row = m_view.at(m_pos);
    QList<int> keyColumns = resolveFields(m_indexFieldNames);
    if (m_master)
        keyColumns += resolveFields(m_detailFieldNames);
    bool keyChanged = false;
    // Compared before the row is overwritten, while the old values are still there.
    for (int column : keyColumns)
        keyChanged = keyChanged || compareValues(m_rows.at(row).at(column), m_editBuffer.at(column)) != 0;
    m_rows[row] = m_editBuffer;
    // Cleared before anything is announced, because listeners may move the cursor and come back
    // into post().
    m_editing = false;
    m_editBuffer.clear();
    if (keyChanged) {
        m_linkGroupsValid = false;
        rebuildView(true);
        announceReset();
    } else {
        emit rowChanged(m_pos);
    }
}

// Does no harm when no edit is open, so loadRows() and close() call it without asking.
void DataSet::cancel()
{
    m_editing = false;
    m_editBuffer.clear();
}

} // namespace db
