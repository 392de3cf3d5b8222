/*
 * Keeps the named parameters of a session and takes it from open to close. open() picks a backend
 * by the server name, lets it configure and open the Qt database and set up the session, and then
 * runs the after-connect hook. Parameters are read during open(), so one changed while connected
 * counts from the next open.
 */
#include "connection.h"

#include "error.h"
#include "logging.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QStringList>

namespace db {

namespace {

QString nextConnectionName()
{
    // Qt registers connections by name for the whole process, and adding a name in use replaces
    // the earlier connection, so each object needs a name of its own.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("orven-db-%1").arg(++counter);
}

} // namespace

Connection::Connection() : m_connectionName(nextConnectionName()) {}

Connection::~Connection()
{
    close();
}

void Connection::setParam(const QString &name, const QString &value)
{
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        if (m_params.at(i).first.compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty())
                m_params.removeAt(i);
            else
                m_params[i].second = value;
            return;
        }
    }
    if (!value.isEmpty())
        m_params.append({name, value});
}

QString Connection::param(const QString &name) const
{
    for (const auto &p : m_params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return {};
}

// setParam() stores no empty value, so false here and an empty param() mean the same.
bool Connection::hasParam(const QString &name) const
{
    for (const auto &p : m_params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Connection::open()
{
    if (m_open)
        return;
    QString target;
    std::unique_ptr<Backend> backend = backendFor(param(ServerName), &target);
    const QString driver = backend->driverName();
    if (!QCoreApplication::instance()) {
        // Qt finds its SQL driver plug-ins only through the application object.
        throw Error(QStringLiteral(
                        "O driver de banco de dados %1 precisa do objeto de aplicação, que ainda não existe.")
                        .arg(driver));
    }
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw Error(
            QStringLiteral("O driver de banco de dados %1 não está instalado (instalados: %2): instale-o "
                           "junto ao programa ou confira o SERVER NAME.")
                .arg(driver, QSqlDatabase::drivers().join(QLatin1String(", "))));
    }
    m_database = QSqlDatabase::addDatabase(driver, m_connectionName);
    // The name is registered with Qt from here on, so any failure has to take it out again before
    // it is passed on.
    try {
        backend->configure(m_database, target, param(UserName), param(Password));
        if (!m_database.open())
            throw Error(
                backend->openFailure(m_database, m_database.lastError(), param(UserName), param(Password)));
        backend->sessionOpened(m_database);
    } catch (...) {
        dropDatabase();
        throw;
    }
    // The backend and the open flag are set before the hook runs, because the hook works through
    // this connection; a nested open() then returns at once.
    m_backend = std::move(backend);
    m_open = true;
    qCDebug(lcDb) << "connected" << m_connectionName << "with" << driver;
    // The session script may fail half-way; the connection stays open, as the plant's session does.
    if (m_afterConnect) {
        // the session script is not stopped half-way by a run's hook
        const QScopedValueRollback inScript(m_inSessionScript, true);
        m_afterConnect(*this);
    }
}

void Connection::aboutToRunStatement()
{
    // The flag keeps the hook quiet while the session script sends its own statements.
    if (m_beforeStatement && !m_inSessionScript)
        m_beforeStatement();
}

void Connection::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_statements.clear(); // prepared statements belong to the physical connection
    // The database goes before the backend that configured it, and after the statements prepared
    // on it.
    dropDatabase();
    m_backend.reset();
    qCDebug(lcDb) << "closed" << m_connectionName;
}

const Backend &Connection::backend() const
{
    if (!m_backend)
        throw Error(QStringLiteral("A conexão com o banco de dados está fechada."));
    return *m_backend;
}

void Connection::dropDatabase()
{
    m_database.close();
    // Qt wants no handle left when a connection is removed, so the member is emptied first; copies
    // taken through sqlDatabase() should be gone by then too.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

} // namespace db
