/*
 * Loads the SQL scripts compiled into the program as Qt resources and runs the schema one on a
 * SQLite connection, either one the caller has open or one opened here for a new file.
 */
#include "plantschema.h"

#include "db/error.h"
#include "sqlitehandle.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace plantdb {

namespace {

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Recurso %1 ausente do programa.").arg(path));
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString schemaScript()
{
    return resourceText(QStringLiteral(":/plantdb/schema.sql"));
}

QString sessionTablesScript()
{
    return resourceText(QStringLiteral(":/plantdb/clausula_in.sql"));
}

void createSchema(QSqlDatabase &database)
{
    execScript(sqliteHandle(database), schemaScript());
}

void createDatabase(const QString &path)
{
    if (QFileInfo::exists(path))
        throw db::Error(QStringLiteral("O arquivo %1 já existe; o banco de dados não foi criado.").arg(path));
    // A random connection name keeps this temporary connection from replacing another one in Qt's
    // global registry.
    const QString connectionName = QStringLiteral("plantdb-create-") + QUuid::createUuid().toString();
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        database.setDatabaseName(path);
        try {
            if (!database.open())
                throw db::Error(QStringLiteral("Não foi possível criar o banco de dados %1: %2")
                                    .arg(path, database.lastError().text()));
            createSchema(database);
        } catch (...) {
            database.close();
            // removeDatabase needs every QSqlDatabase copy gone, so the local one is emptied
            // first; on success the end of the block does this. The file is deleted only after
            // closing, so a failed creation leaves no half-built database to block a retry.
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            QFile::remove(path);
            throw;
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace plantdb
