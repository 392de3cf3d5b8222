#pragma once

#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

// What the user is told about a failure the driver reported.
struct DriverFailure
{
    QString text;
    // False for a failure of the database as a whole (a lock, a damaged file, a full disk), which the
    // statement that met it does not explain.
    bool aboutStatement = true;
};

// What a connection needs from the database behind it. The plant's Oracle uses a thin pass-through
// backend; the embedded plant database (plantdb) plugs in its own for "SERVER NAME" values starting
// with "sqlite:". Every method may throw db::Error.
class Backend
{
public:
    virtual ~Backend() = default;

    // Qt SQL driver name, e.g. "QOCI", "QODBC", "QSQLITE".
    virtual QString driverName() const = 0;

    // Fills database name, user, password and options before the physical open.
    virtual void configure(QSqlDatabase &database, const QString &serverName, const QString &userName,
                           const QString &password) const = 0;

    // The message a failed physical open gives the user; the password never appears in it.
    virtual QString openFailure(const QSqlDatabase &database, const QSqlError &error, const QString &userName,
                                const QString &password) const;

    // Runs right after the physical open, before the connection's after-connect hook
    // (the embedded database registers its routines and session tables here).
    virtual void sessionOpened(QSqlDatabase &database) const { Q_UNUSED(database); }

    // Turns one statement written in the plant's Oracle dialect into the statements the driver runs,
    // in order. Oracle returns it unchanged.
    virtual QStringList translate(const QString &oracleSql) const { return {oracleSql}; }

    // The text that stands for a parameter holding value in the statement the driver gets; its '?'
    // is the parameter itself (Oracle reads a date parameter through TO_DATE).
    virtual QString placeholder(const QVariant &value) const
    {
        Q_UNUSED(value);
        return QStringLiteral("?");
    }

    // Value to bind for a parameter (the embedded database normalises dates to its stored form).
    virtual QVariant toDriver(const QVariant &value) const { return value; }

    // Type of a result column as data sets see it, known before any row is read: precision and scale
    // decide it as the session's type mapping says (whole NUMBER of up to 2/4/8 digits: qint8/qint16/
    // qint32; NUMBER with decimals: double; DATE: QDateTime). An invalid QMetaType means "not known
    // from the statement" (an expression column on the embedded database): the data set then takes
    // the type of the first non-null value that fromDriver() returns.
    virtual QMetaType columnType(const QSqlQuery &query, int column) const = 0;

    // Value read from a result column. The embedded database turns its stored date text back into a
    // QDateTime here, also in expression columns.
    virtual QVariant fromDriver(const QVariant &value, QMetaType columnType) const
    {
        Q_UNUSED(columnType);
        return value;
    }

    // A failure of the driver on database, as the user reads it. The plant's Oracle speaks the
    // session's language and is passed through; the embedded database turns SQLite's English into
    // Portuguese.
    virtual DriverFailure describeFailure(const QSqlDatabase &database, const QSqlError &error) const
    {
        Q_UNUSED(database);
        const QString text = error.databaseText().trimmed();
        return {text.isEmpty() ? error.text().trimmed() : text};
    }
};

using BackendFactory = std::function<std::unique_ptr<Backend>()>;

// Registers a backend for every "SERVER NAME" that starts with prefix (case-sensitive). A name that
// no prefix matches goes to the Oracle backend.
void registerBackend(const QString &prefix, BackendFactory factory);

// The backend for a "SERVER NAME" value, with the prefix already stripped into strippedName.
std::unique_ptr<Backend> backendFor(const QString &serverName, QString *strippedName);

} // namespace db
