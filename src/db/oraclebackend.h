#pragma once

#include "backend.h"

#include <QSqlField>

namespace db {

// The plant's Oracle through QOCI or through ODBC (QODBC). Statements pass through unchanged, except
// that a date parameter reaches the server as a DATE: Qt's Oracle driver would bind a QDate or
// QDateTime as a timestamp with time zone, and a DATE column compared with one is converted row by
// row (its index unused) in the session's time zone. The parameter travels as text
// "YYYY-MM-DD HH24:MI:SS" (the wall-clock date and time, seconds truncated, as the embedded database
// stores it) inside DateParameter.
//
// The driver: ORVEN_ORACLE_DRIVER (QOCI or QODBC) when set; otherwise ODBC when ORVEN_ODBC_DRIVER
// names the PC's Oracle ODBC driver or the server name already is an ODBC connection string
// ("DSN=PLANTA", "DRIVER={...};DBQ=..."); otherwise ODBC on Windows (the server name is then a data
// source name) and QOCI elsewhere.
class OracleBackend : public Backend
{
public:
    static inline const QString DateMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS");
    static inline const QString DateParameter = QStringLiteral("TO_DATE(?, 'YYYY-MM-DD HH24:MI:SS')");
    // The machine-level setting naming the Oracle ODBC driver, e.g. "Oracle in OraClient19Home1".
    static inline const char *const OdbcDriverVariable = "ORVEN_ODBC_DRIVER";

    OracleBackend() = default;
    explicit OracleBackend(QString serverName) : m_serverName(std::move(serverName)) {}

    QString driverName() const override;
    void configure(QSqlDatabase &database, const QString &serverName, const QString &userName,
                   const QString &password) const override;
    QString openFailure(const QSqlDatabase &database, const QSqlError &error, const QString &userName,
                        const QString &password) const override;
    QString placeholder(const QVariant &value) const override;
    QVariant toDriver(const QVariant &value) const override;
    QMetaType columnType(const QSqlQuery &query, int column) const override;

    // The type of a column QODBC describes (see columnType()).
    static QMetaType odbcColumnType(const QSqlField &field);

    // A QDate or QDateTime value, null or not.
    static bool isDate(const QVariant &value);

    // Whether a server name is an ODBC connection string: it opens with a keyword and "=" ("DSN=x",
    // "Driver={...};..."). An Oracle connect descriptor "(DESCRIPTION=...)" is not one.
    static bool isOdbcConnectionString(const QString &serverName);

    // The ODBC connection string for the settings: a connection string passes through, with UID and
    // PWD added when the settings give them and it has none; with odbcDriver set, a net service name
    // becomes DRIVER={odbcDriver};DBQ=<name>; otherwise the name is a data source (DSN=<name>). Every
    // value that could be read as more than one value is braced, so a name cannot add keywords. The
    // user name and password added are refused (db::Error) when they hold ";", "{", "}", "=" or a line
    // end: not every ODBC driver honours braces in UID and PWD, and one that did not would read the
    // rest of a password as keywords of its own.
    static inline const QString UnsafeUserName = QStringLiteral(
        "O USER NAME tem um caractere que a conexão ODBC não transmite com segurança (; { } = ou quebra de "
        "linha): use um usuário sem esses caracteres.");
    static inline const QString UnsafePassword = QStringLiteral(
        "A PASSWORD tem um caractere que a conexão ODBC não transmite com segurança (; { } = ou quebra de "
        "linha): troque a senha do usuário no banco de dados por uma sem esses caracteres.");
    static QString odbcConnectionString(const QString &serverName, const QString &userName,
                                        const QString &password, const QString &odbcDriver);

    // One value of a connection string, braced ({...}, "}" doubled) when it holds ";", "{", "}", "="
    // or begins or ends with a blank.
    static QString odbcValue(const QString &value);

private:
    bool usesOdbc() const;

    QString m_serverName;
};

} // namespace db
