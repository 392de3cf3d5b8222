#pragma once

#include "backend.h"
#include "statementcache.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

namespace db {

// A database session: named connection parameters ("SERVER NAME", "USER NAME", "PASSWORD",
// "DEFAULT COMPANY", ...), the backend chosen from "SERVER NAME", and a hook that runs after every
// physical connect. Statements run in auto-commit mode; no transaction is ever started.
class Connection
{
public:
    using AfterConnect = std::function<void(Connection &)>;

    static inline const QString ServerName = QStringLiteral("SERVER NAME");
    static inline const QString UserName = QStringLiteral("USER NAME");
    static inline const QString Password = QStringLiteral("PASSWORD");

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Parameters keep their order of first setting; names match ignoring case. Setting an empty
    // value removes the parameter.
    void setParam(const QString &name, const QString &value);
    QString param(const QString &name) const;
    bool hasParam(const QString &name) const;
    QList<QPair<QString, QString>> params() const { return m_params; }
    void clearParams() { m_params.clear(); }

    QString database() const { return param(ServerName); }
    void setDatabase(const QString &serverName) { setParam(ServerName, serverName); }
    QString userName() const { return param(UserName); }
    void setUserName(const QString &userName) { setParam(UserName, userName); }
    void setPassword(const QString &password) { setParam(Password, password); }

    // Runs on every physical connect, after the backend's session set-up.
    void setAfterConnect(AfterConnect hook) { m_afterConnect = std::move(hook); }

    // Runs before each statement of this session starts, except those of the session script, so that
    // a window can show it is busy and stop a run between two statements (the hook throws; the
    // statement then does not run). An empty hook removes it.
    using BeforeStatement = std::function<void()>;
    void setBeforeStatement(BeforeStatement hook) { m_beforeStatement = std::move(hook); }
    const BeforeStatement &beforeStatement() const { return m_beforeStatement; }
    // Called by the queries as a statement is about to run.
    void aboutToRunStatement();

    // Connects unless already open. A driver failure throws db::Error with the driver's text and
    // leaves the connection closed; a failure of the after-connect hook propagates with the
    // connection left open.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    // Valid while open.
    QSqlDatabase sqlDatabase() const { return m_database; }
    const Backend &backend() const;
    QString connectionName() const { return m_connectionName; }
    // Translations and prepared statements of this session; emptied when it closes.
    StatementCache &statements() { return m_statements; }

    // What this session has sent to the database since the connection object was made: each of the
    // library's statements counts once (one round trip on the plant's Oracle, whatever the embedded
    // database makes of it), failed ones included; INSERT statements also count the rows they wrote.
    struct Traffic
    {
        qint64 statements = 0;
        qint64 insertStatements = 0;
        qint64 rowsSent = 0; // rows written by INSERT statements
    };
    const Traffic &traffic() const { return m_traffic; }
    // Called by Query for every statement it hands the driver, and for the rows an INSERT wrote.
    void countStatement(bool insert)
    {
        ++m_traffic.statements;
        m_traffic.insertStatements += insert;
    }
    void countRowsSent(qint64 rows) { m_traffic.rowsSent += qMax<qint64>(0, rows); }

private:
    void dropDatabase();

    QList<QPair<QString, QString>> m_params;
    AfterConnect m_afterConnect;
    BeforeStatement m_beforeStatement;
    bool m_inSessionScript = false;
    QString m_connectionName;
    QSqlDatabase m_database;
    std::unique_ptr<Backend> m_backend;
    StatementCache m_statements;
    Traffic m_traffic;
    bool m_open = false;
};

} // namespace db
