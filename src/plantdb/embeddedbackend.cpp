/*
 * Opens an existing SQLite file as a plant session and carries statements, values and errors
 * between the Oracle-minded program and SQLite. A connection goes through configure, which checks
 * the file and builds its URI, and then sessionOpened, which verifies the file, learns the column
 * types and sets up the session. After that translate and toDriver serve the way in, columnType
 * and fromDriver the way out. The translator is shared state: it gets its column types in
 * sessionOpened, so statements that depend on them must be translated after the connect. Failed
 * checks throw db::Error or what openFailure makes of the SQLite code.
 */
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
    // A name of 250 characters comes out as its first 200 followed by "... (250 caracteres)".
    return name.left(Limit) + QStringLiteral("... (%1 caracteres)").arg(name.size());
}

// Reads the number kept in the database header; a database that never set it gives 0. This is the
// first read of the file's content after the open, so a file that is not SQLite at all fails here.
int schemaVersionOf(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    // Stays -1 unless a row was read, which is how the failure is told from a stored 0.
    int version = -1;
    int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
    }
    // The code is taken before sqlite3_finalize, as a later call on the same connection may
    // replace it.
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
    // With 100 pages of 4096 bytes the file must hold at least 409600 bytes; 400000 on disk is
    // refused as corrupt, while a longer file passes.
    if (sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size", -1,
                           &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        bytes = sqlite3_column_int64(stmt, 0);
    const int code = bytes < 0 ? sqlite3_extended_errcode(db) : SQLITE_OK;
    sqlite3_finalize(stmt);
    if (bytes < 0)
        throw openFailure(db, code);
    // SQLite itself is asked for the path of the open file, since the connection's database name
    // is a URI.
    const QFileInfo file(QString::fromUtf8(sqlite3_db_filename(db, "main")));
    if (file.size() < bytes)
        throw openFailure(db, SQLITE_CORRUPT);
}

// The declared type of every column of the plant's tables and views, as the translator compares them.
std::shared_ptr<const OracleTranslator::ColumnTypes> columnTypesOf(sqlite3 *db)
{
    auto types = std::make_shared<OracleTranslator::ColumnTypes>();
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "SELECT m.name, p.name, p.type FROM sqlite_schema m, pragma_table_info(m.name) p "
                      "WHERE m.type IN ('table', 'view')";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db);
        sqlite3_finalize(stmt);
        throw openFailure(db, code);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto text = [stmt](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
        };
        // The same mapping that types result columns decides here, so the translator and
        // fromDriver agree on what a date is. A BLOB or an undeclared view column ends as Other.
        const QMetaType type = EmbeddedBackend::typeOfDeclaration(text(2));
        OracleTranslator::ColumnType kind = OracleTranslator::ColumnType::Other;
        switch (type.id()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::LongLong:
            kind = OracleTranslator::ColumnType::Number;
            break;
        case QMetaType::QDateTime:
            kind = OracleTranslator::ColumnType::Date;
            break;
        case QMetaType::QString:
            kind = OracleTranslator::ColumnType::Text;
            break;
        default:
            break;
        }
        (*types)[text(0).toUpper()].insert(text(1).toUpper(), kind);
    }
    sqlite3_finalize(stmt);
    return types;
}

} // namespace

// An unset or blank variable keeps the default: no shuffling and a server clock equal to the local
// one.
EmbeddedBackend::EmbeddedBackend()
{
    const QString seed = qEnvironmentVariable(ShuffleOrderVariable.toLatin1().constData()).trimmed();
    if (!seed.isEmpty()) {
        bool ok = false;
        // A seed of 0 is valid and still turns shuffling on, because the switch is setShuffleOrder
        // and not the seed's value. Text such as "12a" is refused.
        m_shuffleSeed = seed.toULongLong(&ok);
        if (!ok)
            throw db::Error(QStringLiteral("%1 deve ser um número inteiro sem sinal (a semente da ordem "
                                           "embaralhada), não \"%2\".")
                                .arg(ShuffleOrderVariable, shown(seed)));
        m_translator.setShuffleOrder(true);
    }
    const QString offset = qEnvironmentVariable(ServerClockVariable.toLatin1().constData()).trimmed();
    if (!offset.isEmpty())
        m_serverClockOffsetSecs = parseClockOffset(offset);
}

// The sign is mandatory, hours take one to three digits and minutes stop at 59, so "3:00" and
// "+03:75" are both refused.
qint64 EmbeddedBackend::parseClockOffset(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-])(\\d{1,3}):([0-5]\\d)$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        throw db::Error(QStringLiteral("%1 deve ser a diferença do relógio do servidor no formato +HH:MM ou "
                                       "-HH:MM (por exemplo +03:00), não \"%2\".")
                            .arg(ServerClockVariable, shown(text)));
    // "-03:30" gives 3 * 3600 + 30 * 60 = 12600, returned as -12600.
    const qint64 seconds = match.captured(2).toLongLong() * 3600 + match.captured(3).toLongLong() * 60;
    return match.captured(1) == QLatin1String("-") ? -seconds : seconds;
}

QString EmbeddedBackend::driverName() const
{
    return QStringLiteral("QSQLITE");
}

// Only fills in the connection settings; the file is opened afterwards. The checks run first so
// that a wrong SERVER NAME gets its own message instead of a general SQLite error.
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
    // The path went through QUrl first, so a '?' or '#' in a file name is encoded and cannot be
    // taken for the start of the query.
    uri.setQuery(QStringLiteral("mode=rw"));
    database.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    // Without QSQLITE_OPEN_URI the whole URI would be taken as a plain file name and mode=rw would
    // have no effect.
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    // SQLite has no users; the name is kept here so that sessionOpened can read it back for the
    // session.
    database.setUserName(userName);
}

// The order matters: the file is checked before its content is relied on, and the authorizer comes
// last because the setup itself creates and reads things a plant user may not be allowed to.
void EmbeddedBackend::sessionOpened(QSqlDatabase &database) const
{
    sqlite3 *db = sqliteHandle(database);
    const int version = schemaVersionOf(db);
    checkNotTruncated(db);
    IntegrityCheck::verify(db);
    const QString fileName = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    // Another program's SQLite file usually has user_version 0, so it is told apart from a plant
    // database here. Versions from 1 up to SchemaVersion pass.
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
    // These settings belong to the connection and are not saved in the file, so they are applied
    // on each open.
    execScript(db, QStringLiteral("PRAGMA case_sensitive_like = ON; PRAGMA foreign_keys = ON;"));

    m_translator.setColumnTypes(columnTypesOf(db));

    // The built-ins and the authorizer get plain pointers into this object, and the local
    // shared_ptr ends on return, so the session's life rests on what registerPlantRoutines is
    // given. User, clock and seed are set before the routines that use the session are registered.
    auto session = std::make_shared<PlantSession>(db);
    session->oracle().setUserName(database.userName().toUpper());
    session->oracle().setServerClockOffsetSecs(m_serverClockOffsetSecs);
    session->oracle().setShuffleSeed(m_shuffleSeed);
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

// Dates are bound as canonical text, the form in which the file stores them, so comparisons in SQL
// work on equal forms. An invalid date becomes a NULL of text type.
QVariant EmbeddedBackend::toDriver(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QString:
        // Oracle has no empty text: a bound '' is NULL there, so it is here.
        return value.toString().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : value;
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
    // Captures the name, precision and scale: "NUMBER(8,2)" gives NUMBER, 8 and 2. A declaration
    // of two words does not match and gets no type.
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
        // NUMBER(8) means scale 0, so it is mapped exactly like NUMBER(8,0).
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
    // SQLite gives a declared type only for a result column taken straight from a table column;
    // for an expression it returns null and the type stays invalid, which fromDriver handles
    // separately.
    const char *declared = sqlite3_column_decltype(stmt, column);
    return declared ? typeOfDeclaration(QString::fromUtf8(declared)) : QMetaType();
}

// Columns known not to be dates pass untouched, so a VARCHAR2 whose text looks like a date stays
// text. Date columns are parsed, and columns of unknown type are tried as dates.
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
    // Text that does not parse is handed on as it is, even from a date column, so the value is not
    // lost.
    return dateTime.isValid() ? QVariant(dateTime) : value;
}

db::DriverFailure EmbeddedBackend::describeFailure(const QSqlDatabase &database, const QSqlError &error) const
{
    sqlite3 *db = sqliteHandleOrNull(database);
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    // When no open file can be asked, the path is recovered from the URI that configure set,
    // without its "mode=rw" part.
    const QString file = name && *name
                             ? QString::fromUtf8(name)
                             : QUrl(database.databaseName()).adjusted(QUrl::RemoveQuery).toLocalFile();
    QString original = error.databaseText().trimmed();
    if (original.isEmpty())
        original = error.driverText().trimmed();
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    // The qualification is needed: inside the class the plain name would find this method and not
    // the namespace function.
    return plantdb::describeFailure(db, file, known ? code : SQLITE_ERROR, original);
}

void registerEmbeddedBackend()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The factory constructs the backend when it is called, so the environment variables are
        // read then and not at registration.
        db::registerBackend(EmbeddedBackend::Prefix, [] { return std::make_unique<EmbeddedBackend>(); });
    });
}

} // namespace plantdb
