/*
 * Links Qt's SQL classes to the SQLite C API: it takes the raw connection or statement pointer out
 * of Qt's handles, runs scripts, and turns SQLite's codes and messages into Portuguese texts. A
 * failure is first tested by its code as one of the database file as a whole. In describeFailure
 * the others are then matched by SQLite's message text, and by code when no text fits, and the
 * original English follows in parentheses.
 */
#include "sqlitehandle.h"

#include "db/systemerror.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace plantdb {

sqlite3 *sqliteHandleOrNull(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    // The type name is checked before the cast because other drivers hand out other handle types.
    // The variant holds the pointer itself, so constData() is the address of a sqlite3* and is
    // dereferenced once. A null pointer inside it is returned as it is, so the caller gets null in
    // both cases.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

sqlite3 *sqliteHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw db::Error(QStringLiteral("A conexão não é um banco de dados SQLite."));
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    // A SQLite driver whose connection is closed passes the type check with a null pointer, hence
    // a message of its own.
    if (!db)
        throw db::Error(QStringLiteral("A conexão com o banco de dados embutido não está aberta."));
    return db;
}

sqlite3_stmt *sqliteStatement(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    // The query's result still owns this statement: callers must not finalise it or keep it beyond
    // the query.
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

namespace {

// The operating system's reason behind a failed read, write or open, as SQLite kept it.
QString systemReason(sqlite3 *db)
{
#ifdef Q_OS_WIN
    Q_UNUSED(db);
    return {};
#else
    // Zero means that no system error was recorded; the empty string it gives makes withReason
    // leave the message without a suffix.
    const int error = db ? sqlite3_system_errno(db) : 0;
    return error ? ::db::SystemError::text(error) : QString();
#endif
}

QString systemOriginal(sqlite3 *db)
{
#ifdef Q_OS_WIN
    Q_UNUSED(db);
    return {};
#else
    const int error = db ? sqlite3_system_errno(db) : 0;
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
#endif
}

QString withReason(const QString &message, sqlite3 *db)
{
    const QString reason = systemReason(db);
    return reason.isEmpty() ? message : message + QStringLiteral(": ") + reason;
}

// Failures of the database file as a whole, whatever statement met them; null for the others.
QString fileFailure(sqlite3 *db, const QString &file, int code)
{
    // SQLite's extended codes keep the primary code in the low byte, so masking lets one case
    // cover the whole family: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("O banco de dados %1 está bloqueado por outro programa que grava nele. "
                              "Espere a gravação terminar e tente de novo.")
            .arg(file);
    case SQLITE_CORRUPT:
        return QStringLiteral("O banco de dados %1 está corrompido (arquivo danificado ou incompleto). "
                              "Restaure-o de uma cópia de segurança.")
            .arg(file);
    case SQLITE_NOTADB:
        return QStringLiteral("O arquivo %1 não é um banco de dados SQLite. Confira o SERVER NAME.")
            .arg(file);
    case SQLITE_FULL:
        return QStringLiteral(
                   "Disco cheio: o banco de dados %1 não pôde ser gravado. Libere espaço no disco.")
            .arg(file);
    case SQLITE_READONLY:
        return withReason(
            QStringLiteral("O banco de dados %1 só pode ser lido: não foi possível gravar nele").arg(file),
            db);
    case SQLITE_CANTOPEN:
        return withReason(QStringLiteral("Não foi possível abrir o banco de dados %1").arg(file), db);
    case SQLITE_IOERR:
        return withReason(QStringLiteral("Erro ao ler ou gravar o banco de dados %1").arg(file), db);
    case SQLITE_PERM:
        return QStringLiteral("Acesso negado ao banco de dados %1.").arg(file);
    case SQLITE_NOMEM:
        return QStringLiteral("Memória insuficiente para o banco de dados embutido.");
    case SQLITE_NOLFS:
        return QStringLiteral("O sistema não lida com arquivos do tamanho do banco de dados %1.").arg(file);
    default:
        // A null string, not merely an empty one, tells the callers to go on to their own wording.
        return {};
    }
}

struct Pattern
{
    const char *english;    // a regular expression over SQLite's text
    const char *portuguese; // %1, %2: the expression's captures
};

// SQLite's texts for a statement it cannot run.
constexpr Pattern StatementTexts[] = {
    {"^no such table: (.+)$", "A tabela %1 não existe no banco de dados embutido"},
    {"^no such column: (.+)$", "A coluna %1 não existe"},
    {"^no such function: (.+)$", "A função %1 não existe no banco de dados embutido"},
    {"^wrong number of arguments to function (.+)\\(\\)$", "Número errado de argumentos para a função %1"},
    {"^near \"(.*)\": syntax error$", "Erro de sintaxe perto de \"%1\""},
    {"^ambiguous column name: (.+)$", "O nome de coluna %1 é ambíguo"},
    {"^table (.+) has no column named (.+)$", "A tabela %1 não tem a coluna %2"},
    {"^not authorized to use function: (.+)$", "A função %1 não existe no Oracle da planta"},
    {"^not authorized$", "O usuário da biblioteca não tem permissão para isto no banco de dados da planta"},
    {"^too many SQL variables$", "Parâmetros demais no comando"},
    {"^(?:UNIQUE|PRIMARY KEY) constraint failed: (.+)$", "Valor repetido em %1"},
    {"^NOT NULL constraint failed: (.+)$", "%1 não pode ficar vazio"},
    {"^FOREIGN KEY constraint failed$", "O valor não existe na tabela a que se refere"},
    {"^CHECK constraint failed: (.+)$", "O valor não passa na verificação %1"},
    {"^interrupted$", "O comando foi interrompido"},
};

// The text is tried before the code because it says more: a missing table and a syntax error share
// SQLITE_ERROR, and only the text names the object. The patterns are anchored at both ends, so
// original must be SQLite's message with nothing added.
QString statementFailure(int code, const QString &original)
{
    for (const Pattern &pattern : StatementTexts) {
        const QRegularExpression expression(QString::fromLatin1(pattern.english));
        const QRegularExpressionMatch match = expression.match(original);
        if (!match.hasMatch())
            continue;
        QString text = QString::fromUtf8(pattern.portuguese);
        // Capture 0 is the whole match, so the placeholders are filled from capture 1 on, in
        // order; a pattern without captures skips the loop.
        for (int i = 1; i <= expression.captureCount(); ++i)
            text = text.arg(match.captured(i));
        // The plant's objects as Oracle spells them: ORVEN_PEC__DIA is ORVEN_PEC.DIA
        static const QRegularExpression embeddedName(QStringLiteral(R"(\b(ORVEN(?:_[A-Z]{3})?)__)"));
        return text.replace(embeddedName, QStringLiteral("\\1."));
    }
    // Reached when no pattern fits, for instance when a trigger or routine supplied its own
    // message; the result is then general but never empty.
    switch (code & 0xff) {
    case SQLITE_AUTH:
        return QStringLiteral(
            "O usuário da biblioteca não tem permissão para isto no banco de dados da planta");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("O comando fere uma restrição do banco de dados");
    case SQLITE_MISMATCH:
        return QStringLiteral("Tipo de dado incompatível");
    case SQLITE_TOOBIG:
        return QStringLiteral("Texto ou valor grande demais");
    case SQLITE_RANGE:
        return QStringLiteral("Parâmetro fora do intervalo");
    case SQLITE_SCHEMA:
        return QStringLiteral("A estrutura do banco de dados mudou durante o comando; tente de novo");
    case SQLITE_INTERRUPT:
        return QStringLiteral("O comando foi interrompido");
    case SQLITE_MISUSE:
        return QStringLiteral("Uso indevido do banco de dados embutido");
    default:
        return QStringLiteral("Erro no banco de dados embutido");
    }
}

} // namespace

db::Error openFailure(sqlite3 *db, int code)
{
    const QString file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const QString text = fileFailure(db, file, code);
    if (!text.isNull())
        return db::Error(text);
    return db::Error(QStringLiteral("Não foi possível ler o banco de dados %1 (%2)")
                         .arg(file, QString::fromUtf8(sqlite3_errstr(code))));
}

// Example: code 1 with "no such table: ORVEN_PEC__DIA" is no file failure, so the result is "A
// tabela ORVEN_PEC.DIA não existe no banco de dados embutido (no such table: ORVEN_PEC__DIA)". The
// parentheses keep SQLite's own spelling.
db::DriverFailure describeFailure(sqlite3 *db, const QString &file, int code, const QString &original)
{
    // The plant routines raise Oracle's own errors, already in the session's language.
    if (original.startsWith(QLatin1String("ORA-")))
        return {original};
    QString english = original;
    // The system's text is added only if SQLite's message does not hold it already, and goes into
    // the copy, leaving original intact for the anchored patterns.
    if (const QString system = systemOriginal(db); !system.isEmpty() && !english.contains(system))
        english += QStringLiteral("; ") + system;
    const QString text = fileFailure(db, file, code);
    if (!text.isNull())
        return {english.isEmpty() ? text : text + QStringLiteral(" (") + english + QLatin1Char(')'), false};
    const QString message = statementFailure(code, original);
    return {english.isEmpty() ? message : message + QStringLiteral(" (") + english + QLatin1Char(')')};
}

// Runs the statements in order and stops at the first failure. Outside a transaction, those that
// ran before it stay in effect; a script that must apply wholly or not at all needs its own BEGIN
// and COMMIT.
void execScript(sqlite3 *db, const QString &script)
{
    char *message = nullptr;
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before its buffer is freed and before the ROLLBACK below, which would
        // replace the connection's last error.
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(message);
        // Autocommit is off while a transaction is open, so one the script began but did not
        // finish is undone here. A transaction that the caller had opened before the script is
        // rolled back too.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw db::Error(text);
    }
}

} // namespace plantdb
