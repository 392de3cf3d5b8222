#include "sqlitehandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <sqlite3.h>

namespace plantdb {

sqlite3 *sqliteHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw db::Error(QStringLiteral("A conexão não é um banco de dados SQLite."));
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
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
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

db::Error openFailure(sqlite3 *db, int code)
{
    const QString file = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return db::Error(
            QStringLiteral("O banco de dados %1 está bloqueado por outro programa que grava nele. "
                           "Espere a gravação terminar e tente de novo.")
                .arg(file));
    case SQLITE_CORRUPT:
        return db::Error(
            QStringLiteral("O banco de dados %1 está corrompido (arquivo danificado ou incompleto). "
                           "Restaure-o de uma cópia de segurança.")
                .arg(file));
    case SQLITE_NOTADB:
        return db::Error(
            QStringLiteral("O arquivo %1 não é um banco de dados SQLite. Confira o SERVER NAME.").arg(file));
    case SQLITE_FULL:
        return db::Error(
            QStringLiteral("Disco cheio: o banco de dados %1 não pôde ser gravado. Libere espaço no disco.")
                .arg(file));
    default:
        return db::Error(QStringLiteral("Não foi possível ler o banco de dados %1: %2")
                             .arg(file, QString::fromUtf8(sqlite3_errstr(code))));
    }
}

void execScript(sqlite3 *db, const QString &script)
{
    char *message = nullptr;
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(message);
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw db::Error(text);
    }
}

} // namespace plantdb
