/*
 * Checks what a library session may do while SQLite compiles its statements. The authorize
 * callback gets the session as its data pointer and tests each reported action against the grant
 * table, which is turned once into a hash keyed by embedded names. The answer depends on two
 * things in the session: its role and whether a plant routine is running. Because the check
 * happens at compile time, the role must be set before a statement that needs it is prepared. A
 * separate map from handle to session, behind a mutex, serves asOwner.
 */
#include "plantauthorizer.h"

#include "plantdb/dialect/oraclebuiltins.h"
#include "plantsession.h"
#include "sqlitehandle.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <sqlite3.h>

namespace plantdb {

namespace {

// One row of the grant table. Both pointers refer to string literals, which lets the whole table
// be constexpr.
struct Grant
{
    // Schema and name joined by a dot; embeddedGrants turns "ORVEN_PEC.DIA" into "ORVEN_PEC__DIA".
    const char *object;
    const char *privileges; // comma-separated, as the GRANT statement lists them
};

// Kept in step with src/plantdb/oracle/orven_grants.sql by tst_oraclescript.
constexpr Grant RoleGrants[] = {
    {"ORVEN_FIS.EMPRESA", "SELECT"},
    {"ORVEN_VEN.ENTIDADE", "SELECT"},
    {"ORVEN_PCP.LINHA_PRODUCAO", "SELECT"},
    {"ORVEN_MAT.CAMARA", "SELECT"},
    {"ORVEN_MAT.ALMOXARIFADO", "SELECT"},
    {"ORVEN_MAT.ENDERECO_ALMOXARIFADO", "SELECT"},
    {"ORVEN_PEC.PARAMETROS", "SELECT"},
    {"ORVEN_PEC.DESTINO_ABATE", "SELECT"},
    {"ORVEN_PEC.TIPIFICACAO_GADO", "SELECT"},
    {"ORVEN_PEC.MOTIVO_DESCLASSIFICACAO", "SELECT"},
    {"ORVEN_PEC.PONTO_CONTROLE", "SELECT"},
    {"ORVEN_PEC.V_DESCRICAO_PONTO_CONTROLE", "SELECT"},
    {"ORVEN_PEC.PROPRIEDADE_RURAL", "SELECT"},
    {"ORVEN_PEC.ORDEM_COMPRA_GADO", "SELECT"},
    {"ORVEN_PEC.LOTE_ABATE", "SELECT"},
    {"ORVEN_PEC.DIA", "SELECT"},
    {"ORVEN_PEC.REGISTRO_ABATE", "SELECT"},
    {"ORVEN_PEC.HISTORICO_ANOMALIA", "SELECT"},
    {"ORVEN_PEC.CONFORMIDADE_DESTINO", "SELECT"},
    {"ORVEN_PEC.HISTORICO_ABERTURA_CAMARA", "SELECT"},
    {"ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM", "SELECT"},
    {"ORVEN.CLAUSULA_IN", "SELECT, INSERT, DELETE"},
    {"ORVEN.SET_NLS_PARAMETERS", "EXECUTE"},
    {"ORVEN.PKG_ORVEN", "EXECUTE"},
    {"ORVEN.PERMISSAO_EMPRESA", "EXECUTE"},
    {"ORVEN.DIFERENCA_DATA_HORA", "EXECUTE"},
    {"ORVEN.HORAS", "EXECUTE"},
    {"ORVEN.WM_CONCAT", "EXECUTE"},
    {"ORVEN.WM_CONCAT_IMPL", "EXECUTE"},
    {"ORVEN_PEC.PKG_DESTINO_ABATE", "EXECUTE"},
    {"ORVEN_PEC.PKG_HISTORICO_ANOMALIA", "EXECUTE"},
    {"ORVEN_PEC.PKG_ORDEM_COMPRA_GADO", "EXECUTE"},
    {"ORVEN_PEC.PKG_LOTE_ABATE", "EXECUTE"},
};

// The embedded spelling of every granted object ("ORVEN_PEC__DIA") -> its privileges.
const QHash<QString, QSet<QString>> &embeddedGrants()
{
    // Built on the first call and only read afterwards, so sessions on different threads can share
    // it without a lock.
    static const QHash<QString, QSet<QString>> grants = [] {
        QHash<QString, QSet<QString>> all;
        for (const Grant &grant : RoleGrants) {
            // operator[] creates the set on first use, so two rows for the same object would merge
            // their privileges.
            QSet<QString> &privileges =
                all[QString::fromLatin1(grant.object).replace(QLatin1Char('.'), QLatin1String("__"))];
            // Splitting "SELECT, INSERT, DELETE" at the commas leaves " INSERT" with a leading
            // blank; untrimmed it would not match the lookup.
            for (const QString &p : QString::fromLatin1(grant.privileges).split(QLatin1Char(',')))
                privileges.insert(p.trimmed());
        }
        return all;
    }();
    return grants;
}

// The object name is matched in upper case, but privilege must already be spelled as in the table.
// A null name, which SQLite passes when there is no view or trigger, counts as not granted.
bool granted(const char *object, const QString &privilege)
{
    if (!object)
        return false;
    const auto it = embeddedGrants().constFind(QString::fromUtf8(object).toUpper());
    return it != embeddedGrants().constEnd() && it->contains(privilege);
}

// A plant routine is named after its schema ("ORVEN__HORAS", "ORVEN_PEC__PKG_LOTE_ABATE__..."); the
// grant of a package covers each of its routines.
bool isPlantRoutine(const QString &name)
{
    // The comparison is case-sensitive; authorize upper-cases the name before asking.
    return name.startsWith(QLatin1String("ORVEN")) && name.contains(QLatin1String("__"));
}

// Scans the grants because a package grant matches by prefix: "ORVEN_PEC__PKG_LOTE_ABATE" covers
// "ORVEN_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE". The "__" after the key keeps a grant on one
// name from covering a longer name that merely begins with the same letters.
bool executable(const QString &routine)
{
    for (auto it = embeddedGrants().cbegin(); it != embeddedGrants().cend(); ++it) {
        if (it->contains(QStringLiteral("EXECUTE")) &&
            (routine == it.key() || routine.startsWith(it.key() + QLatin1String("__"))))
            return true;
    }
    return false;
}

// Functions of Oracle's SQL that SQLite itself provides with Oracle's meaning, and the ones the
// translator writes for Oracle's (LIKE for the LIKE operator), and WM_CONCAT, registered on the handle. Every
// other function of SQLite (JSON, full-text search, FTS3_TOKENIZER, LOAD_EXTENSION, SQLITE_*...) is no part
// of the plant's Oracle: a statement may not call it.
bool isOracleFunction(const QString &name)
{
    // Names are in upper case, as the caller passes them; a new entry in another case would not be
    // found.
    static const QSet<QString> sqliteNamesakes{
        QStringLiteral("ABS"),          QStringLiteral("AVG"),       QStringLiteral("COALESCE"),
        QStringLiteral("COUNT"),        QStringLiteral("MAX"),       QStringLiteral("MIN"),
        QStringLiteral("NULLIF"),       QStringLiteral("SIGN"),      QStringLiteral("SUM"),
        QStringLiteral("POWER"),        QStringLiteral("SQRT"),      QStringLiteral("EXP"),
        QStringLiteral("LN"),           QStringLiteral("LOG"),       QStringLiteral("SIN"),
        QStringLiteral("COS"),          QStringLiteral("TAN"),       QStringLiteral("ASIN"),
        QStringLiteral("ACOS"),         QStringLiteral("ATAN"),      QStringLiteral("ATAN2"),
        QStringLiteral("SINH"),         QStringLiteral("COSH"),      QStringLiteral("TANH"),
        QStringLiteral("ROW_NUMBER"),   QStringLiteral("RANK"),      QStringLiteral("DENSE_RANK"),
        QStringLiteral("PERCENT_RANK"), QStringLiteral("CUME_DIST"), QStringLiteral("NTILE"),
        QStringLiteral("LAG"),          QStringLiteral("LEAD"),      QStringLiteral("FIRST_VALUE"),
        QStringLiteral("LAST_VALUE"),   QStringLiteral("NTH_VALUE"), QStringLiteral("WM_CONCAT"),
        QStringLiteral("LIKE"),
    };
    return sqliteNamesakes.contains(name) || isOracleBuiltin(name);
}

// SQLite calls this for each action while compiling a statement. What first and second hold
// depends on the action: table and column for a read, the function name in second for a call.
// inner names the innermost view or trigger the access comes from. SQLITE_DENY makes the
// compilation fail, whereas SQLITE_IGNORE would let a refused column read as NULL.
int authorize(void *data, int action, const char *first, const char *second, const char *, const char *inner)
{
    const PlantSession &session = *static_cast<const PlantSession *>(data);
    // Statements compiled inside a routine run with the owner's rights, which is how
    // ORVEN__SET_ROLE reads ORVEN__SENHA_ROLE, a table the role has no grant on.
    if (session.inRoutine())
        return SQLITE_OK;
    const bool role = session.role() == PlantAuthorizer::Role;
    switch (action) {
    // These actions name no table; the columns a SELECT uses are reported in SQLITE_READ calls of
    // their own.
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION: {
        const QString name = QString::fromUtf8(second).toUpper();
        if (!isPlantRoutine(name))
            return isOracleFunction(name) ? SQLITE_OK : SQLITE_DENY;
        // Must pass without a role, since calling it is how a session gets one.
        if (name == QLatin1String("ORVEN__SET_ROLE"))
            return SQLITE_OK;
        return role && executable(name) ? SQLITE_OK : SQLITE_DENY;
    }
    case SQLITE_READ:
        if (qstricmp(first, "DUAL") == 0)
            return SQLITE_OK;
        // A granted view reads its tables with its owner's rights.
        return role && (granted(first, QStringLiteral("SELECT")) || granted(inner, QStringLiteral("SELECT")))
                   ? SQLITE_OK
                   : SQLITE_DENY;
    case SQLITE_INSERT:
        return role && granted(first, QStringLiteral("INSERT")) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DELETE:
        return role && granted(first, QStringLiteral("DELETE")) ? SQLITE_OK : SQLITE_DENY;
    // No row of the table lists UPDATE at present, so outside routines every update is refused.
    case SQLITE_UPDATE:
        return role && granted(first, QStringLiteral("UPDATE")) ? SQLITE_OK : SQLITE_DENY;
    default:
        // Schema changes, PRAGMA, ATTACH and the rest: the library's user owns nothing.
        return SQLITE_DENY;
    }
}

} // namespace

// Keeps the dotted Oracle spelling, unlike embeddedGrants, and sorts each list: "SELECT, INSERT,
// DELETE" comes out as DELETE, INSERT, SELECT.
QMap<QString, QStringList> PlantAuthorizer::roleGrants()
{
    QMap<QString, QStringList> out;
    for (const Grant &grant : RoleGrants) {
        QStringList &privileges = out[QString::fromLatin1(grant.object)];
        for (const QString &p : QString::fromLatin1(grant.privileges).split(QLatin1Char(',')))
            privileges.append(p.trimmed());
        privileges.sort();
    }
    return out;
}

namespace {

// The pointers are not owned; install adds them and forget removes them.
struct Sessions
{
    QMutex mutex;
    QHash<sqlite3 *, PlantSession *> byHandle;
};

Sessions &sessions()
{
    static Sessions s;
    return s;
}

} // namespace

// insert replaces an older entry for the same address, which matters because a new handle may
// reuse the address of a closed one.
void PlantAuthorizer::install(sqlite3 *db, PlantSession *session)
{
    {
        const QMutexLocker lock(&sessions().mutex);
        sessions().byHandle.insert(db, session);
    }
    sqlite3_set_authorizer(db, authorize, session);
}

void PlantAuthorizer::forget(PlantSession *session)
{
    const QMutexLocker lock(&sessions().mutex);
    // Searches by value, so all handles registered for the session go at once.
    sessions().byHandle.removeIf([session](auto it) { return it.value() == session; });
}

void PlantAuthorizer::asOwner(const QSqlDatabase &database, const std::function<void()> &body)
{
    sqlite3 *db = sqliteHandle(database);
    PlantSession *session = nullptr;
    {
        // Held for the lookup only. QMutex is not recursive, so a body that installed another
        // session would deadlock if the lock were still held.
        const QMutexLocker lock(&sessions().mutex);
        session = sessions().byHandle.value(db);
    }
    if (!session)
        throw db::Error(
            QStringLiteral("A conexão não é uma sessão da biblioteca no banco de dados embutido."));
    // Lasts until body returns or throws, so the owner's rights end with it either way.
    const PlantSession::RoutineScope ownerRights(*session);
    body();
}

} // namespace plantdb
