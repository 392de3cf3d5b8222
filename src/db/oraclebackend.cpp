/*
 * Connects the database layer to Oracle through Qt's QODBC or QOCI driver and evens out their
 * differences. usesOdbc() chooses from environment variables, the form of the server name and the
 * platform; driverName() and columnType() follow that choice. For ODBC, configure() has one
 * connection string built with user and password inside, then reshapes it so that the prefix Qt
 * adds restores it. When opening fails, openFailure() turns the driver's text into a message the
 * user can act on. placeholder() and toDriver() must agree on each value: dates travel as text
 * under their own placeholder, other values unchanged.
 */
#include "oraclebackend.h"

#include "error.h"
#include "logging.h"
#include "typemapping.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace db {

namespace {

const QString kOdbc = QStringLiteral("QODBC");
const QString kOci = QStringLiteral("QOCI");

QString odbcDriverSetting()
{
    // Read from the environment on each call; a value of only spaces counts as not set.
    return qEnvironmentVariable(OracleBackend::OdbcDriverVariable).trimmed();
}

// The keywords of a connection string, upper case: "DSN=A;PWD={x;y}" gives DSN and PWD.
QStringList odbcKeywords(const QString &connection)
{
    QStringList keys;
    qsizetype i = 0;
    const qsizetype n = connection.size();
    while (i < n) {
        const qsizetype eq = connection.indexOf(QLatin1Char('='), i);
        const qsizetype semi = connection.indexOf(QLatin1Char(';'), i);
        // A piece without "=" is skipped: in "abc;UID=x" the ";" at 3 comes before the "=" at 7,
        // so the scan restarts at 4 and finds UID.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        keys.append(connection.mid(i, eq - i).trimmed().toUpper());
        i = eq + 1;
        if (i < n && connection.at(i) == QLatin1Char('{')) {
            // A braced value ends at a "}" that is not doubled.
            ++i;
            while (i < n) {
                if (connection.at(i) == QLatin1Char('}')) {
                    // In "PWD={a}}b;c};UID=x" the doubled brace is stepped over as part of the
                    // value, so the ";" after b does not end it and the next keyword found is UID.
                    if (i + 1 < n && connection.at(i + 1) == QLatin1Char('}')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        }
        const qsizetype end = connection.indexOf(QLatin1Char(';'), i);
        if (end < 0)
            break;
        i = end + 1;
    }
    return keys;
}

// The value of one keyword of a connection string as written (braces kept), empty when absent.
QString odbcKeywordValue(const QString &connection, const QString &keyword)
{
    // The keyword must follow the start or a ";", so a search for DSN does not match inside
    // FILEDSN. Escaping makes the keyword literal text in the pattern.
    const QRegularExpression pattern(
        QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*(\\{[^}]*\\}|[^;]*)").arg(QRegularExpression::escape(keyword)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(connection);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Undoes the bracing of odbcValue(): "{a}}b}" becomes "a}b"; a value without both outer braces is
// returned as it is.
QString unbraced(const QString &value)
{
    if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        return value.mid(1, value.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
    return value;
}

bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    // Needles are read as Latin-1, so they should stay ASCII: an accented letter stored as UTF-8
    // would not match.
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Qt's ODBC driver prefixes what it is given with "DSN=" (or "FILEDSN=" when it mentions ".dsn")
// unless it mentions "DRIVER=" or "SERVER=": the name handed to it is the one that turns back into
// the connection string.
QString qtOdbcDatabaseName(const QString &connection)
{
    // This test comes first because Qt also looks for ".dsn" before the other keywords, anywhere
    // in the string, user and password included. Only a string that starts with "FILEDSN=" can get
    // that prefix back, so the 8 characters are cut off; any other throws.
    if (connection.contains(QLatin1String(".dsn"), Qt::CaseInsensitive)) {
        if (connection.startsWith(QLatin1String("FILEDSN="), Qt::CaseInsensitive))
            return connection.mid(8);
        throw Error(
            QStringLiteral("A conexão ODBC não aceita \".dsn\" no SERVER NAME, no usuário ou na senha "
                           "fora de um FILEDSN=: confira as configurações de conexão."));
    }
    if (containsAny(connection, {"DRIVER=", "SERVER="}))
        return connection;
    // "DSN=ORCL;UID=APP" is handed over as "ORCL;UID=APP", and Qt puts the 4 characters back.
    if (connection.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return connection.mid(4);
    return connection;
}

} // namespace

bool OracleBackend::isOdbcConnectionString(const QString &serverName)
{
    // Matches a leading keyword with "=": "DSN=ORCL" is a connection string, while "ORCL" and
    // "(DESCRIPTION=...)" are not, the last because it starts with a parenthesis.
    static const QRegularExpression keyword(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9_ ]*="));
    return keyword.match(serverName).hasMatch();
}

bool OracleBackend::usesOdbc() const
{
    // The variable outranks everything below, but only when it names one of the two drivers;
    // another value is ignored and the choice goes on.
    const QString forced = qEnvironmentVariable("ORVEN_ORACLE_DRIVER").trimmed();
    if (forced.compare(kOdbc, Qt::CaseInsensitive) == 0)
        return true;
    if (forced.compare(kOci, Qt::CaseInsensitive) == 0)
        return false;
    if (!odbcDriverSetting().isEmpty() || isOdbcConnectionString(m_serverName))
        return true;
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QString OracleBackend::driverName() const
{
    return usesOdbc() ? kOdbc : kOci;
}

QString OracleBackend::odbcValue(const QString &value)
{
    // A value needs braces when it holds a delimiter or has outer spaces. Inside them only "}" is
    // doubled, since it alone could end the value: "a;b}" becomes "{a;b}}}".
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                       !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')) &&
                       value.trimmed().size() == value.size();
    if (plain)
        return value;
    QString braced = value;
    braced.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

QString OracleBackend::odbcConnectionString(const QString &serverName, const QString &userName,
                                            const QString &password, const QString &odbcDriver)
{
    QString connection;
    if (isOdbcConnectionString(serverName)) {
        connection = serverName.trimmed();
        // The trailing ";" is dropped because the parts added below bring their own.
        while (connection.endsWith(QLatin1Char(';')))
            connection.chop(1);
    } else if (!odbcDriver.isEmpty()) {
        QString driver = odbcDriver;
        driver.replace(QLatin1String("}"), QLatin1String("}}"));
        connection = QStringLiteral("DRIVER={%1};DBQ=%2").arg(driver, odbcValue(serverName));
    } else {
        connection = QStringLiteral("DSN=") + odbcValue(serverName);
    }
    // Taken before anything is added, so a UID or PWD already in the server name wins over the
    // arguments. Text inside braces is not mistaken for a keyword: "PWD={a;UID=b}" gives only PWD.
    const QStringList keys = odbcKeywords(connection);
    // These characters could end the value or begin another pair, so such a user name or password
    // is refused instead of quoted. After this check odbcValue() adds braces only for outer
    // spaces.
    const auto unsafe = [](const QString &value) {
        for (const QChar c : value) {
            if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') ||
                c == QLatin1Char('=') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                return true;
        }
        return false;
    };
    // An empty user name adds no UID at all, rather than an empty one; the password is treated
    // likewise.
    if (!userName.isEmpty() && !keys.contains(QLatin1String("UID"))) {
        if (unsafe(userName))
            throw Error(UnsafeUserName);
        connection += QStringLiteral(";UID=") + odbcValue(userName);
    }
    if (!password.isEmpty() && !keys.contains(QLatin1String("PWD"))) {
        if (unsafe(password))
            throw Error(UnsafePassword);
        connection += QStringLiteral(";PWD=") + odbcValue(password);
    }
    return connection;
}

void OracleBackend::configure(QSqlDatabase &database, const QString &serverName, const QString &userName,
                              const QString &password) const
{
    // Asks the connection which driver it was created with, rather than usesOdbc(), so the
    // settings fit that driver even if the environment has changed since.
    if (database.driverName() == kOdbc) {
        // User and password go inside the string, escaped: Qt would append them as they are.
        database.setDatabaseName(
            qtOdbcDatabaseName(odbcConnectionString(serverName, userName, password, odbcDriverSetting())));
        // The connection string itself stays out of the log because it can carry the password.
        // lcDb starts at warning level, so this line is hidden by default.
        qCDebug(lcDb) << "ODBC connection" << (isOdbcConnectionString(serverName) ? "string" : "to")
                      << (odbcDriverSetting().isEmpty() ? QStringLiteral("data source")
                                                        : odbcDriverSetting());
        return;
    }
    database.setDatabaseName(serverName);
    database.setUserName(userName);
    database.setPassword(password);
}

QString OracleBackend::openFailure(const QSqlDatabase &database, const QSqlError &error,
                                   const QString &userName, const QString &password) const
{
    QString text = Backend::openFailure(database, error, userName, password);
    if (driverName() != kOdbc)
        return text;
    text = text.trimmed();
    const QString setting = odbcDriverSetting();
    const bool connectionString = isOdbcConnectionString(m_serverName);
    // What the connection named: the driver (from the setting or a DRIVER= keyword) or the data source.
    QString driver =
        connectionString ? unbraced(odbcKeywordValue(m_serverName, QStringLiteral("DRIVER"))) : setting;
    QString source =
        connectionString ? unbraced(odbcKeywordValue(m_serverName, QStringLiteral("DSN"))) : m_serverName;
    // Checked in order, and the first group that matches decides. A missing driver and a missing
    // data source can share the code IM002, so the message depends on whether the connection named
    // a driver.
    if (containsAny(text, {"IM002", "Data source name not found", "fonte de dados n", "IM003",
                           "could not be loaded", "Can't open lib", "file not found"})) {
        if (!driver.isEmpty()) {
            return QStringLiteral("O driver ODBC \"%1\" não está instalado neste computador (%2): instale o "
                                  "cliente Oracle com o seu driver ODBC ou corrija o nome do driver. (%3)")
                .arg(driver,
                     connectionString ? QStringLiteral("SERVER NAME")
                                      : QString::fromLatin1(OdbcDriverVariable),
                     text);
        }
        return QStringLiteral(
                   "A fonte de dados ODBC \"%1\" não existe neste computador: crie-a no "
                   "Administrador de Fonte de Dados ODBC de 32 bits, confira o SERVER NAME ou defina "
                   "%2 com o nome do driver ODBC do Oracle. (%3)")
            .arg(source, QString::fromLatin1(OdbcDriverVariable), text);
    }
    if (containsAny(text, {"ORA-01017", "ORA-01005", "invalid username", "logon denied"})) {
        return QStringLiteral("O banco de dados recusou o usuário \"%1\" ou a sua senha: confira USER NAME e "
                              "PASSWORD. (%2)")
            .arg(userName, text);
    }
    if (containsAny(text, {"ORA-12154", "ORA-12514", "ORA-12541", "ORA-12170", "ORA-12545"})) {
        return QStringLiteral(
                   "O servidor Oracle \"%1\" não foi encontrado ou não respondeu: confira o SERVER NAME "
                   "e o tnsnames.ora do cliente Oracle. (%2)")
            .arg(connectionString ? source : m_serverName, text);
    }
    return QStringLiteral("Não foi possível conectar ao banco de dados pelo ODBC: %1").arg(text);
}

bool OracleBackend::isDate(const QVariant &value)
{
    // Goes by type alone, so a null or invalid date is still a date and gets the date placeholder.
    const int type = value.typeId();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

QString OracleBackend::placeholder(const QVariant &value) const
{
    return isDate(value) ? DateParameter : QStringLiteral("?");
}

QVariant OracleBackend::toDriver(const QVariant &value) const
{
    // The cases must cover the same types as isDate(), or a value would reach the driver in a form
    // its placeholder does not expect. Fractions of a second are dropped, and an invalid date
    // becomes a null of text type, like the text a valid one is sent as.
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                              : QVariant(QMetaType::fromType<QString>());
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? QVariant(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                  : QVariant(QMetaType::fromType<QString>());
    }
    default:
        return value;
    }
}

QMetaType OracleBackend::columnType(const QSqlQuery &query, int column) const
{
    // QOCI reports a NUMBER's precision as the field's length (38 when undeclared) and its scale as
    // the field's precision.
    const QSqlField field = query.record().field(column);
    // The two drivers give length and precision different meanings, so the field must be read by
    // the rules of the driver in use.
    if (usesOdbc())
        return odbcColumnType(field);
    return mapColumnType(field.length(), field.precision(), field.metaType());
}

QMetaType OracleBackend::odbcColumnType(const QSqlField &field)
{
    // QODBC reports the column size as the length and the decimal digits as the precision, except
    // that it turns 0 digits (and a size of 0) into -1; the field's type id is the ODBC type. A
    // DECIMAL or NUMERIC (a NUMBER(p,s) column) has exact digits; FLOAT, REAL and DOUBLE have none to
    // speak of.
    enum OdbcType
    {
        Float = 6,
        Real = 7,
        Double = 8
    };
    switch (field.typeID()) {
    case Float:
    case Real:
    case Double:
        // The reported sizes are withheld as -1, so that they are not taken for exact digits.
        return mapColumnType(-1, -1, field.metaType());
    default:
        // Turns the -1 back into 0 digits: a NUMBER(10,0) arrives as 10 and -1 and is passed on as
        // 10 and 0, while a NUMBER(10,2) keeps its 2. The length is passed on as reported.
        return mapColumnType(field.length(), qMax(field.precision(), 0), field.metaType());
    }
}

} // namespace db
