#include "embeddedbackend.h"

#include "db/error.h"
#include "db/typemapping.h"
#include "integritycheck.h"
#include "plantauthorizer.h"
#include "plantdatetext.h"
#include "plantdb/dialect/oraclebuiltins.h"
#include "plantdblogging.h"
#include "plantroutines.h"
#include "plantschema.h"
#include "plantsession.h"
#include "sqlitehandle.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>
#include <mutex>
#include <sqlite3.h>

namespace plantdb {

namespace {

// How long a connect waits for another program's write to finish before it reports the lock.
constexpr int BusyTimeoutMs = 5000;

// A name the user typed, as a message shows it: a huge one is cut.
QString shown(const QString &name)
{
    constexpr qsizetype Limit = 200;
    if (name.size() <= Limit)
        return name;
    return name.left(Limit) + QStringLiteral("... (%1 caracteres)").arg(name.size());
}

int schemaVersionOf(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int version = -1;
    int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
    }
    const int code = rc == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    if (version < 0)
        throw openFailure(db, code);
    return version;
}

// A file whose pages end before the length its header gives was cut short (a copy interrupted, a
// full disk): every query would read zeros as pages.
void checkNotTruncated(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 bytes = -1;
    if (sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1,
                           &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        bytes = sqlite3_column_int64(stmt, 0);
    const int code = bytes < 0 ? sqlite3_extended_errcode(db) : SQLITE_OK;
    sqlite3_finalize(stmt);
    if (bytes < 0)
        throw openFailure(db, code);
    const QFileInfo file(QString::fromUtf8(sqlite3_db_filename(db, "main")));
    if (file.size() < bytes)
        throw openFailure(db, SQLITE_CORRUPT);
}

} // namespace

QString EmbeddedBackend::driverName() const
{
    return QStringLiteral("QSQLITE");
}

void EmbeddedBackend::configure(QSqlDatabase &database, const QString &serverName, const QString &userName,
                                const QString &password) const
{
    Q_UNUSED(password);
    if (serverName.isEmpty())
        throw db::Error(
            QStringLiteral("Informe o arquivo do banco de dados embutido depois de \"%1\".").arg(Prefix));
    const QFileInfo file(serverName);
    if (!file.exists())
        throw db::Error(QStringLiteral("Banco de dados embutido não encontrado: %1. Confira o SERVER NAME.")
                            .arg(shown(serverName)));
    if (!file.isFile())
        throw db::Error(
            QStringLiteral("O banco de dados embutido %1 não é um arquivo. Confira o SERVER NAME.")
                .arg(shown(serverName)));
    // mode=rw: SQLite must never create an empty database in place of a missing one.
    QUrl uri = QUrl::fromLocalFile(file.absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=rw"));
    database.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    database.setUserName(userName);
}

void EmbeddedBackend::sessionOpened(QSqlDatabase &database) const
{
    sqlite3 *db = sqliteHandle(database);
    const int version = schemaVersionOf(db);
    checkNotTruncated(db);
    IntegrityCheck::verify(db);
    const QString fileName = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    if (version == 0)
        throw db::Error(QStringLiteral("O arquivo %1 não é um banco de dados da planta.").arg(fileName));
    if (version > SchemaVersion)
        throw db::Error(
            QStringLiteral("O banco de dados %1 é de uma versão mais nova (%2) que este programa (%3).")
                .arg(fileName)
                .arg(version)
                .arg(SchemaVersion));

    // As on Oracle: a double-quoted word is a name, never a string; LIKE tells case apart.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, nullptr);
    execScript(db, QStringLiteral("PRAGMA case_sensitive_like = ON; PRAGMA foreign_keys = ON;"));

    auto session = std::make_shared<PlantSession>(db);
    session->oracle().setUserName(database.userName().toUpper());
    registerOracleBuiltins(db, &session->oracle());
    registerPlantRoutines(db, session);
    execScript(db, sessionTablesScript());
    // From here on the session may do what the plant's role grants, and only once it is set.
    PlantAuthorizer::install(db, session.get());
    qCDebug(lcPlantDb) << "embedded plant database" << fileName << "open for" << session->oracle().userName();
}

QStringList EmbeddedBackend::translate(const QString &oracleSql) const
{
    return m_translator.translate(oracleSql);
}

QVariant EmbeddedBackend::toDriver(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? QVariant(canonicalDateText(date)) : QVariant(QMetaType::fromType<QString>());
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? QVariant(canonicalDateText(dateTime))
                                  : QVariant(QMetaType::fromType<QString>());
    }
    default:
        return value;
    }
}

QMetaType EmbeddedBackend::typeOfDeclaration(const QString &declaredType)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([A-Z0-9_]+)\s*(?:\(\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(declaredType);
    if (!match.hasMatch())
        return {};
    const QString name = match.captured(1).toUpper();
    if (name == QLatin1String("NUMBER") || name == QLatin1String("NUMERIC") ||
        name == QLatin1String("DECIMAL")) {
        if (match.captured(2).isEmpty())
            return db::mapColumnType(0, -127, QMetaType::fromType<double>());
        const int scale = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
        return db::mapColumnType(match.captured(2).toInt(), scale, QMetaType::fromType<double>());
    }
    if (name == QLatin1String("INTEGER"))
        return QMetaType::fromType<qint64>();
    if (name == QLatin1String("DATE"))
        return QMetaType::fromType<QDateTime>();
    if (name == QLatin1String("VARCHAR2") || name == QLatin1String("NVARCHAR2") ||
        name == QLatin1String("CHAR") || name == QLatin1String("VARCHAR") || name == QLatin1String("CLOB") ||
        name == QLatin1String("TEXT"))
        return QMetaType::fromType<QString>();
    if (name == QLatin1String("BLOB"))
        return QMetaType::fromType<QByteArray>();
    return {};
}

QMetaType EmbeddedBackend::columnType(const QSqlQuery &query, int column) const
{
    sqlite3_stmt *stmt = sqliteStatement(query);
    if (!stmt || column < 0 || column >= sqlite3_column_count(stmt))
        return {};
    const char *declared = sqlite3_column_decltype(stmt, column);
    return declared ? typeOfDeclaration(QString::fromUtf8(declared)) : QMetaType();
}

QVariant EmbeddedBackend::fromDriver(const QVariant &value, QMetaType columnType) const
{
    const bool dateColumn = columnType.id() == QMetaType::QDateTime;
    if (!dateColumn && columnType.isValid())
        return value;
    if (dateColumn && value.isNull())
        return QVariant(QMetaType::fromType<QDateTime>());
    if (value.typeId() != QMetaType::QString)
        return value;
    // An expression column is a date only when its text has exactly the stored form.
    const QDateTime dateTime = parseDateText(value.toString(), Qt::LocalTime, dateColumn);
    return dateTime.isValid() ? QVariant(dateTime) : value;
}

db::DriverFailure EmbeddedBackend::describeFailure(const QSqlDatabase &database, const QSqlError &error) const
{
    sqlite3 *db = sqliteHandleOrNull(database);
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString file = name && *name
                             ? QString::fromUtf8(name)
                             : QUrl(database.databaseName()).adjusted(QUrl::RemoveQuery).toLocalFile();
    QString original = error.databaseText().trimmed();
    if (original.isEmpty())
        original = error.driverText().trimmed();
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return plantdb::describeFailure(db, file, known ? code : SQLITE_ERROR, original);
}

void registerEmbeddedBackend()
{
    static std::once_flag once;
    std::call_once(once, [] {
        db::registerBackend(EmbeddedBackend::Prefix, [] { return std::make_unique<EmbeddedBackend>(); });
    });
}

} // namespace plantdb
