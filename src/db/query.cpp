#include "query.h"

#include "connection.h"
#include "driverstatement.h"
#include "error.h"
#include "logging.h"
#include "secrets.h"
#include "statementtrace.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace db {

namespace {

QString firstLine(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return withoutSecrets(trimmed);
    }
    return {};
}

// Whether the statement's first word, past blanks and comments, is INSERT.
bool isInsert(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (text.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return QStringView(text).mid(i, 6).compare(QLatin1String("INSERT"), Qt::CaseInsensitive) == 0 &&
           (i + 6 == n || !text.at(i + 6).isLetterOrNumber());
}

Error failure(const Connection &connection, const QSqlError &error, const QString &statementLine)
{
    const DriverFailure described = connection.backend().describeFailure(connection.sqlDatabase(), error);
    return Error(described.aboutStatement ? described.text + QLatin1Char('\n') + statementLine
                                          : described.text);
}

} // namespace

Query::Query(Connection &connection, std::source_location origin)
    : m_connection(&connection), m_origin(origin)
{}

Query::~Query() = default;

QString Query::origin() const
{
    return StatementTrace::originTag(m_origin.file_name(), m_origin.line());
}

void Query::setSql(const QString &text, std::source_location origin)
{
    m_origin = origin;
    m_sql.clear();
    if (text.isEmpty())
        return;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        m_sql.append(line);
    }
}

void Query::bindFloat(const QString &name, double value)
{
    m_bindings.insert(name.toUpper(), QVariant(value));
}

void Query::bindInteger(const QString &name, qint64 value)
{
    m_bindings.insert(name.toUpper(), QVariant(qlonglong(value)));
}

void Query::bindString(const QString &name, const QString &value)
{
    // A null QString would bind as NULL; an empty text is still a text here.
    m_bindings.insert(name.toUpper(), QVariant(value.isNull() ? QString(QLatin1String("")) : value));
}

void Query::bindDate(const QString &name, QDate value)
{
    m_bindings.insert(name.toUpper(),
                      value.isValid() ? QVariant(value) : QVariant(QMetaType::fromType<QDate>()));
}

void Query::bindDateTime(const QString &name, const QDateTime &value)
{
    m_bindings.insert(name.toUpper(),
                      value.isValid() ? QVariant(value) : QVariant(QMetaType::fromType<QDateTime>()));
}

void Query::bindNull(const QString &name, QMetaType type)
{
    m_bindings.insert(name.toUpper(), QVariant(type));
}

void Query::bindValue(const QString &name, const QVariant &value)
{
    if (!value.metaType().isValid())
        throw Error(QStringLiteral("O parâmetro %1 precisa de um valor com tipo.").arg(name));
    m_bindings.insert(name.toUpper(), value);
}

bool Query::isBound(const QString &name) const
{
    return m_bindings.contains(name.toUpper());
}

QVariant Query::boundValue(const QString &name) const
{
    return m_bindings.value(name.toUpper());
}

namespace {

// Runs every driver statement the backend made of ours; the returned lease holds the last one,
// executed and positioned before its first row. Translations and prepared statements are the
// connection's, kept from earlier runs of the same text.
std::optional<StatementCache::Lease> runStatements(Connection &connection, const QStringList &lines,
                                                   const QHash<QString, QVariant> &bindings,
                                                   const Query &origin)
{
    connection.aboutToRunStatement();
    connection.open();
    const Backend &backend = connection.backend();
    const QString statementLine = firstLine(lines);
    qCDebug(lcDb) << "running" << statementLine;
    const QString text = lines.join(QLatin1Char('\n'));
    if (StatementTrace::isEnabled())
        StatementTrace::record(text, bindings, origin.origin());

    StatementCache &cache = connection.statements();
    // a statement carrying the role password is not kept past its run
    const bool keep = !text.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive);
    const std::shared_ptr<const StatementCache::Translation> translation =
        cache.translation(backend, text, keep);
    if (!keep)
        cache.clearPrepared(); // a role being set: statements prepared before it are checked again
    const bool insert = isInsert(text);
    std::optional<StatementCache::Lease> last;
    for (qsizetype index = 0; index < translation->size(); ++index) {
        const StatementCache::DriverStatement &statement = translation->at(index);
        last.reset(); // an earlier statement of a block is done once the next one runs
        // A backend that writes some parameters its own way (Oracle reads a date through TO_DATE)
        // gets the driver text built for these values.
        QString driverText = statement.text;
        for (const QString &name : statement.names) {
            const auto it = bindings.constFind(name.toUpper());
            if (it != bindings.constEnd() && backend.placeholder(*it) != QLatin1String("?")) {
                try {
                    driverText = driverStatement(backend, backend.translate(text).at(index), bindings).text;
                } catch (const Error &e) {
                    throw Error(e.message() + QLatin1Char('\n') + statementLine);
                }
                break;
            }
        }
        StatementCache::Lease lease = cache.lease(connection.sqlDatabase(), driverText, keep);
        QSqlQuery &query = lease.query();
        if (!lease.prepared()) {
            if (!query.prepare(driverText))
                throw failure(connection, query.lastError(), statementLine);
            lease.setPrepared();
        }
        for (qsizetype i = 0; i < statement.names.size(); ++i) {
            const QString &name = statement.names.at(i);
            const auto it = bindings.constFind(name.toUpper());
            if (it == bindings.constEnd())
                throw Error(QStringLiteral("O parâmetro %1 não tem valor.\n%2").arg(name, statementLine));
            query.bindValue(int(i), backend.toDriver(*it));
        }
        if (index == 0)
            connection.countStatement(insert); // it reaches the database, whether it succeeds or not
        if (!query.exec())
            throw failure(connection, query.lastError(), statementLine);
        if (insert)
            connection.countRowsSent(query.numRowsAffected());
        last = std::move(lease);
    }
    return last;
}

// An expression column has no declared type and takes the type of its values. On the embedded
// database one column may hold whole numbers on some rows and decimals on others (NVL(PH, 0)):
// the column becomes wide enough for all of them instead of failing on the first decimal.
void widenColumn(QueryResult &result, int column, QMetaType incoming)
{
    FieldDef &field = result.fields[column];
    QMetaType wider;
    if (!field.type.isValid())
        wider = incoming;
    else if (isIntegralType(field.type) && isIntegralType(incoming))
        wider = QMetaType::fromType<qint64>();
    else if (isNumericType(field.type) && isNumericType(incoming))
        wider = QMetaType::fromType<double>();
    else
        wider = QMetaType::fromType<QString>();
    if (wider == field.type)
        return;
    const bool hadType = field.type.isValid();
    field.type = wider;
    if (!hadType)
        return; // earlier rows of this column are all null
    for (QVariantList &row : result.rows)
        row[column] = convertToType(row.at(column), wider, field.name);
}

} // namespace

int Query::exec()
{
    std::optional<StatementCache::Lease> lease = runStatements(*m_connection, m_sql, m_bindings, *this);
    return lease ? lease->query().numRowsAffected() : 0;
}

QueryResult Query::open()
{
    QueryResult result;
    std::optional<StatementCache::Lease> lease = runStatements(*m_connection, m_sql, m_bindings, *this);
    if (!lease || !lease->query().isSelect())
        return result;
    QSqlQuery *query = &lease->query();

    const Backend &backend = m_connection->backend();
    const QSqlRecord record = query->record();
    const int columns = record.count();
    QList<QMetaType> declared;
    for (int i = 0; i < columns; ++i) {
        declared.append(backend.columnType(*query, i));
        result.fields.append(FieldDef{record.fieldName(i), declared.at(i)});
    }

    while (query->next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            FieldDef &field = result.fields[i];
            QVariant value = query->value(i);
            if (!value.isNull())
                value = backend.fromDriver(value, declared.at(i));
            if (value.isNull()) {
                row.append(field.type.isValid() ? QVariant(field.type) : QVariant());
                continue;
            }
            if (!declared.at(i).isValid() && value.metaType() != field.type)
                widenColumn(result, i, value.metaType());
            row.append(convertToType(value, field.type, field.name));
        }
        result.rows.append(std::move(row));
    }
    // A failure while stepping (a routine raising an error on a later row) ends next() quietly.
    if (query->lastError().isValid())
        throw failure(*m_connection, query->lastError(), firstLine(m_sql));
    return result;
}

} // namespace db
