#pragma once

#include "field.h"
#include "fielddef.h"
#include "locateoptions.h"
#include "queryresult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

namespace db {

class Query;

// The in-memory client data set: the rows of a query read once, a cursor, ordering by index fields,
// a master/detail link by fields, locate, and editing of values in memory (a tick column). Nothing
// is ever written back to the database.
//
// Cursor rules: after open() the cursor is on the first row; bof() is true after first() or after
// prior() on the first row, eof() after next() on the last row or when empty. recNo() is 1-based
// (0 when empty).
class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // The query run by open(); not owned. Each open() runs it again with its current parameters.
    void setQuery(Query *query) { m_query = query; }
    Query *query() const { return m_query; }

    // An in-memory field appended after the query's fields on every open (e.g. a Boolean SEL).
    void addInMemoryField(const QString &name, QMetaType type, const QVariant &initialValue = {});

    // Runs the query and reads every row; on failure the data set is left closed, never holding the
    // rows of an earlier run.
    void open();
    void open(Query &query);
    // Loads rows that do not come from a query (tests, derived lists).
    void load(const QueryResult &result);
    void close();
    bool isActive() const { return m_active; }

    int fieldCount() const { return m_fields.size(); }
    const QList<FieldDef> &fieldDefs() const { return m_fields; }
    QStringList fieldNames() const;
    // Case-insensitive; -1 when absent.
    int fieldIndex(const QString &name) const;
    // Throws db::Error when absent.
    Field fieldByName(const QString &name) const;
    Field field(int index) const;

    // "ID_CAMARA;SEQ_LOTE": stable ascending order, nulls first; empty restores the query's order.
    void setIndexFieldNames(const QString &fieldNames);
    QString indexFieldNames() const { return m_indexFieldNames; }

    // Shows only the rows whose detailFields equal the masterFields of master's current row, and
    // follows the master's cursor (back on its first row after every master move). detailFields
    // defaults to masterFields; link values compare by value across number types. Details are
    // updated before the master's own signals, and a failure while following (a link field gone)
    // closes the detail and leaves the master's call. A null master unlinks.
    void setMaster(DataSet *master, const QString &masterFields, const QString &detailFields = {});
    DataSet *master() const { return m_master; }

    void first();
    void last();
    void next();
    void prior();
    // 1-based position in the visible rows; out-of-range positions throw.
    void moveTo(int recNo);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    int recNo() const;
    int recordCount() const { return m_view.size(); }
    bool isEmpty() const { return m_view.isEmpty(); }

    // Searches the visible rows from the first; on a match moves there and returns true, otherwise
    // leaves the cursor where it was.
    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});

    // Value at a visible row (0-based) without moving the cursor; the grid reads through this.
    QVariant value(int row, int column) const;
    QVariant currentValue(int column) const;

    // Editing happens in memory only. Moving the cursor posts a pending edit.
    void edit();
    void setValue(const QString &fieldName, const QVariant &value);
    void setValue(int column, const QVariant &value);
    void post();
    void cancel();
    bool isEditing() const { return m_editing; }

signals:
    // The cursor moved to another row (also when the visible rows were rebuilt).
    void cursorMoved();
    // Fields or visible rows changed as a whole: opened, closed, reordered, or a master moved.
    void dataReset();
    // One visible row (0-based) got new values by post().
    void rowChanged(int row);

private:
    void loadRows(const QueryResult &result);
    void rebuildView(bool keepCurrentRow);
    QList<int> sortedRows() const;
    static QString linkKey(const QVariantList &values);
    void onMasterMoved();
    void followMaster();
    void announceMove();
    void announceReset();
    void setCursor(int viewPos);
    QList<int> resolveFields(const QString &fieldNames) const;
    void requireActive() const;
    // Throws when the field is gone (the data set was loaded with other fields).
    const FieldDef &fieldDef(int column) const;

    QList<FieldDef> m_fields;
    QList<FieldDef> m_inMemoryFields;
    QList<QVariantList> m_rows;
    QList<int> m_view; // indexes into m_rows, in visible order
    int m_pos = -1;    // index into m_view
    bool m_bof = true;
    bool m_eof = true;
    bool m_active = false;

    bool m_editing = false;
    QVariantList m_editBuffer;

    Query *m_query = nullptr;
    QString m_indexFieldNames;
    QPointer<DataSet> m_master;
    QString m_masterFieldNames;
    QString m_detailFieldNames;
    QList<QPointer<DataSet>> m_details;
    QHash<QString, QList<int>> m_linkGroups; // detail rows by link values, in index order
    bool m_linkGroupsValid = false;

    friend class Field;
};

} // namespace db
