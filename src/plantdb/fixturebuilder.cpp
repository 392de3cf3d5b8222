/*
 * Builds a throwaway plant database for tests, one fact at a time. The constructor creates the
 * file and opens its own SQLite connection; the factory methods then insert a row with default
 * values and return a small handle with its id, and the handle's chained setters update that row
 * at once. Rows are made from the outside in: company, line, order, lot, carcass, with chambers,
 * destinations and openings beside them, since later calls take the earlier handles. Writes go
 * through exec, which converts dates and throws db::Error on failure. Ids come from counters held
 * in the builder, so equal call sequences give equal ids.
 */
#include "fixturebuilder.h"

#include "db/connection.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "embeddedbackend.h"
#include "plantdatetext.h"
#include "plantschema.h"
#include "rolepassword.h"

#include <QBuffer>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace plantdb {

namespace {

// Values as the embedded database stores them: dates as canonical text.
QVariant stored(const QVariant &value)
{
    // An invalid date becomes a null value, which is stored as NULL. Text passes through
    // unchanged, so applying this twice to a value does no harm.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? QVariant(canonicalDateText(value.toDate())) : QVariant();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? QVariant(canonicalDateText(value.toDateTime())) : QVariant();
    return value;
}

} // namespace

// The schema must exist before the connection below is opened on it. The random part of the
// connection name lets several builders live in one process, as Qt keeps connections by name and
// would replace an equal one.
FixtureBuilder::FixtureBuilder(const QString &path)
    : m_path(path), m_connectionName(QStringLiteral("plantdb-fixture-") + QUuid::createUuid().toString())
{
    createDatabase(path);
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // A plain path is used here and not the "sqlite:" name, so the fixture works on raw SQLite
    // without the translator, the plant routines or the authorizer.
    m_database.setDatabaseName(path);
    if (!m_database.open())
        throw db::Error(
            QStringLiteral("Não foi possível abrir %1: %2").arg(path, m_database.lastError().text()));
    // SQLite leaves foreign keys off on a new connection. With them on, a fact that breaks a
    // reference declared in the schema fails at the insert and not later in the test.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A scenario database is thrown away after the test: no need to wait for the disk on every fact.
    exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // Stores the password that enableRoleOnConnect later sends, so the two must stay the same
    // constant.
    setRolePassword(QStringLiteral("ORVEN_USER"), RolePassword);
}

// The member has to let go of the connection before removeDatabase, otherwise Qt warns that the
// connection is still in use and its queries stop working.
FixtureBuilder::~FixtureBuilder()
{
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Makes the program's connection take the plant role right after it connects, through the same db
// layer and dialect the program uses. The password is part of the statement text, as SET ROLE has
// it, and is not bound.
void FixtureBuilder::enableRoleOnConnect(db::Connection &connection)
{
    connection.setAfterConnect([](db::Connection &opened) {
        db::TempQuery query(opened);
        query.setSql(QStringLiteral("SET ROLE ORVEN_USER IDENTIFIED BY ") + RolePassword);
        query.exec();
    });
}

// The prefix is what makes the db layer choose the embedded backend; the rest is the path given to
// the constructor.
QString FixtureBuilder::serverName() const
{
    return EmbeddedBackend::Prefix + m_path;
}

// Runs one SQLite statement with its values bound by position to the question marks. A failure to
// prepare or to run throws with the SQL in the message, so a wrong column name in a fixture shows
// up at once.
void FixtureBuilder::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_database);
    if (!query.prepare(sql))
        throw db::Error(QStringLiteral("Fixture: %1 (%2)").arg(query.lastError().text(), sql));
    // Dates are converted here for all callers, so they can pass QDate and QDateTime values as
    // they are.
    for (const QVariant &value : values)
        query.addBindValue(stored(value));
    if (!query.exec())
        throw db::Error(QStringLiteral("Fixture: %1 (%2)").arg(query.lastError().text(), sql));
}

// Columns A and B of table T become "INSERT INTO T (A,B) VALUES (?,?)". The table and column names
// are pasted into the SQL and so must be fixed identifiers; only the values are bound. Columns
// left out get the table's default or NULL.
void FixtureBuilder::insert(const QString &table, const Columns &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto &[name, value] : columns) {
        names.append(name);
        marks.append(QStringLiteral("?"));
        values.append(value);
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')),
         values);
}

// Changes one column of the rows whose key matches. A key that matches nothing is not an error:
// the statement runs and changes no row.
void FixtureBuilder::update(const QString &table, const QString &keyColumn, const QVariant &key,
                            const QString &column, const QVariant &value)
{
    // The value comes before the key because the SET mark stands before the WHERE mark.
    exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, keyColumn), {value, key});
}

// Gives base on the first call for a name and then counts up: with base 11 the results are 11, 12,
// 13. The name is only a label for the counter and need not be a table's name.
qint64 FixtureBuilder::nextId(const QString &table, qint64 base)
{
    // A name not seen before starts at 0, which here means unused. The base must therefore be
    // positive, and it matters only on the first call.
    qint64 &last = m_lastIds[table];
    last = last == 0 ? base : last + 1;
    return last;
}

// Makes a single-coloured picture in memory as BMP file bytes, for instance for Company::logo.
QByteArray FixtureBuilder::bitmap(const QColor &color, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the finished file once save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Companies, users, role -----------------------------------------------------------------------------

void FixtureBuilder::setRolePassword(const QString &role, const QString &password)
{
    // The qualified name is needed because inside this class RolePassword means the fixture's own
    // password constant. Only the salt and the hash go into the table, not the password.
    const plantdb::RolePassword hashed = plantdb::RolePassword::fromPassword(password);
    // OR REPLACE lets a test give a role a new password after the constructor has set the first.
    // The role is stored in upper case.
    exec(QStringLiteral("INSERT OR REPLACE INTO ORVEN__SENHA_ROLE (ROLE, SALT, HASH_SENHA) VALUES (?, ?, ?)"),
         {role.toUpper(), hashed.salt(), hashed.hash()});
}

// Creates the company with its parameter row and permits the default user on it. A test of a user
// without access must take that back with forbid.
FixtureBuilder::Company FixtureBuilder::company(int code)
{
    insert(QStringLiteral("ORVEN_FIS__EMPRESA"),
           {{QStringLiteral("CODIGO_EMPRESA"), code},
            {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Empresa %1").arg(code)},
            {QStringLiteral("SIF"), QStringLiteral("SIF %1").arg(code)},
            {QStringLiteral("CIDADE"), QStringLiteral("Campo Grande")},
            {QStringLiteral("UF"), QStringLiteral("MS")}});
    // Both switches start at 0; issueDate and halfCarcass turn them on.
    insert(QStringLiteral("ORVEN_PEC__PARAMETROS"), {{QStringLiteral("CODIGO_EMPRESA"), code},
                                                     {QStringLiteral("DATA_EMISSAO_RELATORIO"), 0},
                                                     {QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA"), 0}});
    Company company(this, code);
    permit(User, company);
    return company;
}

// The user is stored in upper case, matching the session, which upper-cases the login name on
// connect. OR IGNORE skips a pair that the table's key already holds.
void FixtureBuilder::permit(const QString &user, const Company &company)
{
    exec(QStringLiteral(
             "INSERT OR IGNORE INTO ORVEN__USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, ?)"),
         {user.toUpper(), company.code()});
}

// Removing a permission that was never given changes nothing and does not fail.
void FixtureBuilder::forbid(const QString &user, const Company &company)
{
    exec(QStringLiteral("DELETE FROM ORVEN__USUARIO_EMPRESA WHERE USUARIO = ? AND CODIGO_EMPRESA = ?"),
         {user.toUpper(), company.code()});
}

// As with the other handles' setters, the change is written at once and the handle is returned for
// chaining. Handles hold a pointer to the builder, so they must not be used after it is destroyed.
FixtureBuilder::Company &FixtureBuilder::Company::name(const QString &razaoSocial)
{
    m_builder->update(QStringLiteral("ORVEN_FIS__EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), m_code,
                      QStringLiteral("RAZAO_SOCIAL"), razaoSocial);
    return *this;
}

FixtureBuilder::Company &FixtureBuilder::Company::sif(const QString &sif)
{
    m_builder->update(QStringLiteral("ORVEN_FIS__EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), m_code,
                      QStringLiteral("SIF"), sif);
    return *this;
}

// City and state are written by two statements, as update changes one column at a time.
FixtureBuilder::Company &FixtureBuilder::Company::city(const QString &cidade, const QString &uf)
{
    m_builder->update(QStringLiteral("ORVEN_FIS__EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), m_code,
                      QStringLiteral("CIDADE"), cidade);
    m_builder->update(QStringLiteral("ORVEN_FIS__EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), m_code,
                      QStringLiteral("UF"), uf);
    return *this;
}

// The bytes are bound as a QByteArray and so are stored as a BLOB, without being checked to be a
// picture.
FixtureBuilder::Company &FixtureBuilder::Company::logo(const QByteArray &bitmap)
{
    m_builder->update(QStringLiteral("ORVEN_FIS__EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), m_code,
                      QStringLiteral("LOGOTIPO"), bitmap);
    return *this;
}

// Flags are written as 1 or 0, since SQLite has no boolean type of its own.
FixtureBuilder::Company &FixtureBuilder::Company::halfCarcass(bool on)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__PARAMETROS"), QStringLiteral("CODIGO_EMPRESA"), m_code,
                      QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA"), on ? 1 : 0);
    return *this;
}

FixtureBuilder::Company &FixtureBuilder::Company::issueDate(bool printed)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__PARAMETROS"), QStringLiteral("CODIGO_EMPRESA"), m_code,
                      QStringLiteral("DATA_EMISSAO_RELATORIO"), printed ? 1 : 0);
    return *this;
}

// The note starts as whatever the table gives by default, because company() does not set this
// column.
FixtureBuilder::Company &FixtureBuilder::Company::phNote(const QString &observacao)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__PARAMETROS"), QStringLiteral("CODIGO_EMPRESA"), m_code,
                      QStringLiteral("OBSERVACAO_CHECAGEM_PH"), observacao);
    return *this;
}

// Leaves the company without its parameter row. After this halfCarcass, issueDate and phNote find
// no row to update and have no effect, so they should not follow it in a chain.
FixtureBuilder::Company &FixtureBuilder::Company::withoutParameters()
{
    m_builder->exec(QStringLiteral("DELETE FROM ORVEN_PEC__PARAMETROS WHERE CODIGO_EMPRESA = ?"), {m_code});
    return *this;
}

// Lines, chambers --------------------------------------------------------------------------------------

FixtureBuilder::Line FixtureBuilder::line(const Company &company, const QString &description)
{
    // Lines are numbered 11, 12, 13 across all companies, as the counter is not kept per company.
    const int id = int(nextId(QStringLiteral("LINHA"), 11));
    insert(QStringLiteral("ORVEN_PCP__LINHA_PRODUCAO"),
           {{QStringLiteral("ID_LINHA_PRODUCAO"), id},
            {QStringLiteral("CODIGO_EMPRESA"), company.code()},
            {QStringLiteral("DESCRICAO"), description},
            {QStringLiteral("TIPO_PROCESSO"), QStringLiteral("M")},
            {QStringLiteral("ATIVA"), 1}});
    // The handle carries the company code so that order() can take it from the line.
    return Line(this, id, company.code());
}

FixtureBuilder::Line &FixtureBuilder::Line::sif(const QString &sif)
{
    m_builder->update(QStringLiteral("ORVEN_PCP__LINHA_PRODUCAO"), QStringLiteral("ID_LINHA_PRODUCAO"), m_id,
                      QStringLiteral("SIF"), sif);
    return *this;
}

FixtureBuilder::Line &FixtureBuilder::Line::local(const QString &localProducao)
{
    m_builder->update(QStringLiteral("ORVEN_PCP__LINHA_PRODUCAO"), QStringLiteral("ID_LINHA_PRODUCAO"), m_id,
                      QStringLiteral("LOCAL_PRODUCAO"), localProducao);
    return *this;
}

// Only the flag changes; the row stays, so orders and openings that refer to the line remain
// valid.
FixtureBuilder::Line &FixtureBuilder::Line::inactive()
{
    m_builder->update(QStringLiteral("ORVEN_PCP__LINHA_PRODUCAO"), QStringLiteral("ID_LINHA_PRODUCAO"), m_id,
                      QStringLiteral("ATIVA"), 0);
    return *this;
}

FixtureBuilder::Line &FixtureBuilder::Line::processType(const QString &tipoProcesso)
{
    m_builder->update(QStringLiteral("ORVEN_PCP__LINHA_PRODUCAO"), QStringLiteral("ID_LINHA_PRODUCAO"), m_id,
                      QStringLiteral("TIPO_PROCESSO"), tipoProcesso);
    return *this;
}

// Creates up to three linked rows: the company's warehouse if it has none yet, the chamber and one
// address in it. The chamber row names no company; that link runs from the address to the
// warehouse. The first chamber gets warehouse 51, chamber 101 and address 1001, and a second one
// for the same company gets 102 and 1002 in warehouse 51.
FixtureBuilder::Chamber FixtureBuilder::chamber(const Company &company, int code, const QString &description)
{
    // One warehouse serves all chambers of a company, so it is created on first need and
    // remembered.
    if (!m_warehouseOfCompany.contains(company.code())) {
        const int warehouse = int(nextId(QStringLiteral("ALMOXARIFADO"), 51));
        insert(QStringLiteral("ORVEN_MAT__ALMOXARIFADO"),
               {{QStringLiteral("CODIGO_ALMOXARIFADO"), warehouse},
                {QStringLiteral("CODIGO_EMPRESA"), company.code()},
                {QStringLiteral("DESCRICAO"),
                 QStringLiteral("Câmaras de Resfriamento %1").arg(company.code())}});
        m_warehouseOfCompany.insert(company.code(), warehouse);
    }
    const int id = int(nextId(QStringLiteral("CAMARA"), 101));
    // The code fills both CODIGO_CAMARA and NUMERO_CAMARA. A test that must tell the two columns
    // apart calls number() afterwards.
    insert(QStringLiteral("ORVEN_MAT__CAMARA"), {{QStringLiteral("ID_CAMARA"), id},
                                                 {QStringLiteral("CODIGO_CAMARA"), code},
                                                 {QStringLiteral("NUMERO_CAMARA"), code},
                                                 {QStringLiteral("DESCRICAO"), description},
                                                 {QStringLiteral("TIPO_CAMARA"), QStringLiteral("C")},
                                                 {QStringLiteral("ATIVO"), 1}});
    // Carcasses are placed by address and not by chamber id, so the handle has to carry this id as
    // well.
    const qint64 address = nextId(QStringLiteral("ENDERECO"), 1001);
    insert(QStringLiteral("ORVEN_MAT__ENDERECO_ALMOXARIFADO"),
           {{QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), address},
            {QStringLiteral("CODIGO_ALMOXARIFADO"), m_warehouseOfCompany.value(company.code())},
            {QStringLiteral("ID_CAMARA"), id},
            {QStringLiteral("DESCRICAO"), QStringLiteral("%1 - Trilho 1").arg(description)}});
    return Chamber(this, id, code, address);
}

// Changes only NUMERO_CAMARA; CODIGO_CAMARA and the code kept in the handle stay as they were.
FixtureBuilder::Chamber &FixtureBuilder::Chamber::number(int numeroCamara)
{
    m_builder->update(QStringLiteral("ORVEN_MAT__CAMARA"), QStringLiteral("ID_CAMARA"), m_id,
                      QStringLiteral("NUMERO_CAMARA"), numeroCamara);
    return *this;
}

// The address row is left alone, so carcasses already placed in the chamber keep their place.
FixtureBuilder::Chamber &FixtureBuilder::Chamber::inactive()
{
    m_builder->update(QStringLiteral("ORVEN_MAT__CAMARA"), QStringLiteral("ID_CAMARA"), m_id,
                      QStringLiteral("ATIVO"), 0);
    return *this;
}

FixtureBuilder::Chamber &FixtureBuilder::Chamber::type(const QString &tipoCamara)
{
    m_builder->update(QStringLiteral("ORVEN_MAT__CAMARA"), QStringLiteral("ID_CAMARA"), m_id,
                      QStringLiteral("TIPO_CAMARA"), tipoCamara);
    return *this;
}

// Destinations, typifications, reasons ---------------------------------------------------------------

FixtureBuilder::Destination FixtureBuilder::destination(const QString &sigla, const QString &description)
{
    const int id = int(nextId(QStringLiteral("DESTINO"), 21));
    // The priority is a running count, so destinations rank 1, 2, 3 in the order they are created.
    insert(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"),
           {{QStringLiteral("ID_DESTINO_ABATE"), id},
            {QStringLiteral("SIGLA"), sigla},
            {QStringLiteral("DESCRICAO"), description},
            {QStringLiteral("TIPO_DESTINO"), QStringLiteral("P")},
            {QStringLiteral("ATIVO"), 1},
            {QStringLiteral("PRIORIDADE"), ++m_destinations},
            {QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), sigla}});
    return Destination(this, id, sigla);
}

// Does not move the running count: giving the first destination priority 3 makes it share that
// value with the third one created.
FixtureBuilder::Destination &FixtureBuilder::Destination::priority(int prioridade)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"), QStringLiteral("ID_DESTINO_ABATE"), m_id,
                      QStringLiteral("PRIORIDADE"), prioridade);
    return *this;
}

// Both limits are written on each call. An empty QVariant stores NULL, which leaves that side
// without a value.
FixtureBuilder::Destination &FixtureBuilder::Destination::ph(const QVariant &minimum, const QVariant &limit)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"), QStringLiteral("ID_DESTINO_ABATE"), m_id,
                      QStringLiteral("MINIMO_PH"), minimum);
    m_builder->update(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"), QStringLiteral("ID_DESTINO_ABATE"), m_id,
                      QStringLiteral("LIMITE_PH"), limit);
    return *this;
}

// Works like ph() but on the separate pair of columns for matured meat, so setting one pair leaves
// the other unchanged.
FixtureBuilder::Destination &FixtureBuilder::Destination::phMatured(const QVariant &minimum,
                                                                    const QVariant &limit)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"), QStringLiteral("ID_DESTINO_ABATE"), m_id,
                      QStringLiteral("MINIMO_PH_MATURADO"), minimum);
    m_builder->update(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"), QStringLiteral("ID_DESTINO_ABATE"), m_id,
                      QStringLiteral("LIMITE_PH_MATURADO"), limit);
    return *this;
}

FixtureBuilder::Destination &FixtureBuilder::Destination::type(const QString &tipoDestino)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"), QStringLiteral("ID_DESTINO_ABATE"), m_id,
                      QStringLiteral("TIPO_DESTINO"), tipoDestino);
    return *this;
}

// Takes a QVariant so that a test can clear the class to NULL, in place of the short name set by
// destination().
FixtureBuilder::Destination &
FixtureBuilder::Destination::traceClass(const QVariant &classificacaoRastreabilidade)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"), QStringLiteral("ID_DESTINO_ABATE"), m_id,
                      QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), classificacaoRastreabilidade);
    return *this;
}

// The row remains, so lots and carcasses that already point to this destination still find it.
FixtureBuilder::Destination &FixtureBuilder::Destination::inactive()
{
    m_builder->update(QStringLiteral("ORVEN_PEC__DESTINO_ABATE"), QStringLiteral("ID_DESTINO_ABATE"), m_id,
                      QStringLiteral("ATIVO"), 0);
    return *this;
}

// Starts with GRAXARIA at 0; rendering() is what sets it.
FixtureBuilder::Typification FixtureBuilder::typification(const QString &sigla, const QString &description)
{
    const int id = int(nextId(QStringLiteral("TIPIFICACAO"), 31));
    insert(QStringLiteral("ORVEN_PEC__TIPIFICACAO_GADO"), {{QStringLiteral("ID_TIPIFICACAO_GADO"), id},
                                                           {QStringLiteral("SIGLA"), sigla},
                                                           {QStringLiteral("DESCRICAO"), description},
                                                           {QStringLiteral("GRAXARIA"), 0}});
    return Typification(this, id);
}

// Sets the flag and the reason together, so a typification made through this method has both.
FixtureBuilder::Typification &FixtureBuilder::Typification::rendering(const QString &motivo)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__TIPIFICACAO_GADO"), QStringLiteral("ID_TIPIFICACAO_GADO"),
                      m_id, QStringLiteral("GRAXARIA"), 1);
    m_builder->update(QStringLiteral("ORVEN_PEC__TIPIFICACAO_GADO"), QStringLiteral("ID_TIPIFICACAO_GADO"),
                      m_id, QStringLiteral("MOTIVO_DESCLASSIFICACAO"), motivo);
    return *this;
}

// Returns no handle: callers refer to a reason by the values they passed in, with the code going
// to Carcass::anomaly and the short name to Carcass::reason.
void FixtureBuilder::reason(int code, const QString &sigla, const QString &description)
{
    insert(QStringLiteral("ORVEN_PEC__MOTIVO_DESCLASSIFICACAO"),
           {{QStringLiteral("CODIGO"), code},
            {QStringLiteral("SIGLA"), sigla},
            {QStringLiteral("DESCRICAO"), description}});
}

// Farmers, orders, lots ------------------------------------------------------------------------------

qint64 FixtureBuilder::farmer(const QString &name)
{
    const qint64 id = nextId(QStringLiteral("ENTIDADE"), 301);
    // The visible code is kept different from the id, 90301 for id 301, so a query that confuses
    // the two columns shows a wrong number.
    insert(QStringLiteral("ORVEN_VEN__ENTIDADE"), {{QStringLiteral("ID_ENTIDADE"), id},
                                                   {QStringLiteral("CODIGO_ENTIDADE"), id + 90000},
                                                   {QStringLiteral("NOME"), name}});
    return id;
}

// The owner is an id as returned by farmer(), not the entity's visible code.
int FixtureBuilder::farm(qint64 owner, const QString &name)
{
    const int id = int(nextId(QStringLiteral("PROPRIEDADE"), 401));
    insert(QStringLiteral("ORVEN_PEC__PROPRIEDADE_RURAL"),
           {{QStringLiteral("ID_PROPRIEDADE_RURAL"), id},
            {QStringLiteral("ID_ENTIDADE_PROPRIETARIO"), owner},
            {QStringLiteral("NOME"), name}});
    return id;
}

// The company is taken from the line, so an order cannot end up with a line of another company. It
// starts untraced and without a farmer.
FixtureBuilder::Order FixtureBuilder::order(const Line &line)
{
    const qint64 id = nextId(QStringLiteral("ORDEM"), 501);
    insert(QStringLiteral("ORVEN_PEC__ORDEM_COMPRA_GADO"),
           {{QStringLiteral("ID_ORDEM_COMPRA_GADO"), id},
            {QStringLiteral("CODIGO_EMPRESA"), line.companyCode()},
            {QStringLiteral("ID_LINHA_PRODUCAO"), line.id()},
            {QStringLiteral("RASTREADO"), 0}});
    return Order(this, id, line.companyCode());
}

FixtureBuilder::Order &FixtureBuilder::Order::traced(bool rastreado)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__ORDEM_COMPRA_GADO"), QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                      m_id, QStringLiteral("RASTREADO"), rastreado ? 1 : 0);
    return *this;
}

// Expects the id returned by farmer(); until this is called the order's farmer column is not set.
FixtureBuilder::Order &FixtureBuilder::Order::farmer(qint64 entidade)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__ORDEM_COMPRA_GADO"), QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                      m_id, QStringLiteral("ID_ENTIDADE_PECUARISTA"), entidade);
    return *this;
}

// Links the lot to its order; destination and farm are left unset for the setters below. The date
// may be a plain QDate, as exec turns it into stored text.
FixtureBuilder::Lot FixtureBuilder::lot(const Order &order, int sequence, QDate date)
{
    const qint64 id = nextId(QStringLiteral("LOTE"), 701);
    insert(QStringLiteral("ORVEN_PEC__LOTE_ABATE"), {{QStringLiteral("ID_LOTE_ABATE"), id},
                                                     {QStringLiteral("ID_ORDEM_COMPRA_GADO"), order.id()},
                                                     {QStringLiteral("SEQUENCIA"), sequence},
                                                     {QStringLiteral("DATA"), date}});
    // The handle keeps the date and the company, because carcass() copies both into its own row.
    return Lot(this, id, sequence, date, order.companyCode());
}

// Sets the destination of the lot only; a carcass has its own destination columns and they are not
// touched.
FixtureBuilder::Lot &FixtureBuilder::Lot::destination(const Destination &destination)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__LOTE_ABATE"), QStringLiteral("ID_LOTE_ABATE"), m_id,
                      QStringLiteral("ID_DESTINO_ABATE"), destination.id());
    return *this;
}

// Expects the id returned by farm().
FixtureBuilder::Lot &FixtureBuilder::Lot::farm(int propriedadeRural)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__LOTE_ABATE"), QStringLiteral("ID_LOTE_ABATE"), m_id,
                      QStringLiteral("ID_PROPRIEDADE_RURAL"), propriedadeRural);
    return *this;
}

// Carcasses ------------------------------------------------------------------------------------------

FixtureBuilder::Carcass FixtureBuilder::carcass(const Lot &lot, int sequence)
{
    const qint64 id = nextId(QStringLiteral("REGISTRO"), 5001);
    insert(QStringLiteral("ORVEN_PEC__REGISTRO_ABATE"), {{QStringLiteral("ID_REGISTRO_ABATE"), id},
                                                         {QStringLiteral("CODIGO_EMPRESA"), lot.m_company},
                                                         {QStringLiteral("ID_LOTE_ABATE"), lot.id()},
                                                         {QStringLiteral("DATA_ABATE"), lot.date()},
                                                         {QStringLiteral("SEQUENCIA_ABATE"), sequence}});
    return Carcass(this, id);
}

// The shared path of the one-column setters below. The column name goes into the SQL as text and
// must be a fixed Latin-1 literal; the value is bound.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::set(const char *column, const QVariant &value)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__REGISTRO_ABATE"), QStringLiteral("ID_REGISTRO_ABATE"), m_id,
                      QLatin1String(column), value);
    return *this;
}

FixtureBuilder::Carcass &FixtureBuilder::Carcass::typification(const Typification &t)
{
    return set("ID_TIPIFICACAO", t.id());
}

// The setters ending in B write a column of their own. Nothing is copied from the first half to
// the second, so a test that needs both must call both.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::typificationB(const Typification &t)
{
    return set("ID_TIPIFICACAO_B", t.id());
}

FixtureBuilder::Carcass &FixtureBuilder::Carcass::chamber(const Chamber &c)
{
    // The column refers to the address row and not to the chamber, so the chamber's id here would
    // point to the wrong place.
    return set("ID_ENDERECO_ALMOXARIFADO", c.address());
}

FixtureBuilder::Carcass &FixtureBuilder::Carcass::chamberB(const Chamber &c)
{
    return set("ID_ENDERECO_ALMOXARIFADO_B", c.address());
}

// The chamber, final and pH destinations are separate columns, so a carcass can have a different
// one at each stage, and setting one does not fill the others.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::chamberDestination(const Destination &d)
{
    return set("PROCEDENCIA_CAMARA", d.id());
}

FixtureBuilder::Carcass &FixtureBuilder::Carcass::chamberDestinationB(const Destination &d)
{
    return set("PROCEDENCIA_CAMARA_B", d.id());
}

// Does not add conformity rows; those come only from conforms().
FixtureBuilder::Carcass &FixtureBuilder::Carcass::finalDestination(const Destination &d)
{
    return set("PROCEDENCIA_CLASSFINAL", d.id());
}

FixtureBuilder::Carcass &FixtureBuilder::Carcass::finalDestinationB(const Destination &d)
{
    return set("PROCEDENCIA_CLASSFINAL_B", d.id());
}

// Independent of Opening::reading, which records a destination in the history but leaves this
// column alone.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::phDestination(const Destination &d)
{
    return set("PROCEDENCIA_PH", d.id());
}

FixtureBuilder::Carcass &FixtureBuilder::Carcass::phDestinationB(const Destination &d)
{
    return set("PROCEDENCIA_PH_B", d.id());
}

// A QVariant, so that an empty one can stand for a carcass with no result yet, stored as NULL.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::result(const QVariant &resultado)
{
    return set("RESULTADO_CLASSIFICACAO", resultado);
}

// Stores the reason's short name, whereas anomaly() stores its numeric code.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::reason(const QString &siglaMotivo)
{
    return set("MOTIVO_DESCLASSIFICACAO", siglaMotivo);
}

FixtureBuilder::Carcass &FixtureBuilder::Carcass::earTag(const QString &numeroBrinco)
{
    return set("NUMERO_BRINCO", numeroBrinco);
}

// Inserts a new row and points the carcass to it. A second call points the carcass to a second row
// and leaves the first in the table.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::dia(const QString &numeroDia, bool desclassificado)
{
    const qint64 id = m_builder->nextId(QStringLiteral("DIA"), 8001);
    m_builder->insert(QStringLiteral("ORVEN_PEC__DIA"),
                      {{QStringLiteral("ID_DIA"), id},
                       {QStringLiteral("NUMERO_DIA"), numeroDia},
                       {QStringLiteral("DESCLASSIFICADO"), desclassificado ? 1 : 0}});
    return set("ID_DIA", id);
}

// Adds one row per destination for the given stage and band, so three destinations make three rows
// and an empty list makes none. Rows from earlier calls are kept.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::conforms(const QString &stage, const QString &band,
                                                           const QList<Destination> &destinations)
{
    for (const Destination &d : destinations) {
        m_builder->insert(QStringLiteral("ORVEN_PEC__CONFORMIDADE_DESTINO"),
                          {{QStringLiteral("ID_REGISTRO_ABATE"), m_id},
                           {QStringLiteral("BANDA"), band},
                           {QStringLiteral("ETAPA"), stage},
                           {QStringLiteral("ID_DESTINO_ABATE"), d.id()}});
    }
    return *this;
}

// Adds one history entry, so calls accumulate. The carcass's own reason and result columns do not
// change; a test that needs them to match sets them too.
FixtureBuilder::Carcass &FixtureBuilder::Carcass::anomaly(const QString &band, const QString &point, int code,
                                                          const QVariant &result)
{
    // The builder's counter is shared by all carcasses, which keeps these ids unique and rising in
    // the order of the calls.
    const qint64 id = m_builder->nextId(QStringLiteral("ANOMALIA"), 30001);
    m_builder->insert(QStringLiteral("ORVEN_PEC__HISTORICO_ANOMALIA"),
                      {{QStringLiteral("ID_HISTORICO_ANOMALIA"), id},
                       {QStringLiteral("ID_REGISTRO_ABATE"), m_id},
                       {QStringLiteral("BANDA"), band},
                       {QStringLiteral("PONTO_CONTROLE"), point},
                       {QStringLiteral("CODIGO_MOTIVO"), code},
                       {QStringLiteral("RESULTADO_CLASSIFICACAO"), result}});
    return *this;
}

// Chamber openings and pH readings -------------------------------------------------------------------

FixtureBuilder::Opening FixtureBuilder::opening(const Chamber &chamber, const Line &line, QDate slaughterDate)
{
    const qint64 id = nextId(QStringLiteral("ABERTURA"), 901);
    insert(QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA"),
           {{QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), id},
            {QStringLiteral("ID_CAMARA"), chamber.id()},
            {QStringLiteral("ID_LINHA_PRODUCAO"), line.id()},
            {QStringLiteral("DATA_ABATE"), slaughterDate},
            {QStringLiteral("MATURACAO"), 0}});
    return Opening(this, id);
}

// An invalid date-time clears the column to NULL. The value reaches exec already as text and
// passes through it unchanged.
FixtureBuilder::Opening &FixtureBuilder::Opening::opened(const QDateTime &abertura)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA"),
                      QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), m_id,
                      QStringLiteral("DATA_ABERTURA_CAMARA"), stored(abertura));
    return *this;
}

// Without this call the opening has no closing time. The order of the two times is not checked
// here.
FixtureBuilder::Opening &FixtureBuilder::Opening::closed(const QDateTime &fechamento)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA"),
                      QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), m_id,
                      QStringLiteral("DATA_FECHAMENTO_CAMARA"), stored(fechamento));
    return *this;
}

// Writes the start and the end each time; an invalid end stores NULL, which gives a collection
// that has begun but not finished.
FixtureBuilder::Opening &FixtureBuilder::Opening::collection(const QDateTime &inicio, const QDateTime &fim)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA"),
                      QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), m_id,
                      QStringLiteral("DATA_INICIO_COLETA"), stored(inicio));
    m_builder->update(QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA"),
                      QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), m_id, QStringLiteral("DATA_FIM_COLETA"),
                      stored(fim));
    return *this;
}

// A QVariant allows NULL as well as 0 and 1, so a test can cover a row where the column was never
// filled.
FixtureBuilder::Opening &FixtureBuilder::Opening::maturation(const QVariant &maturacao)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA"),
                      QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), m_id, QStringLiteral("MATURACAO"),
                      maturacao);
    return *this;
}

// Expects an entity id, the same kind of id that farmer() returns.
FixtureBuilder::Opening &FixtureBuilder::Opening::employee(qint64 entidade)
{
    m_builder->update(QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA"),
                      QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), m_id,
                      QStringLiteral("ID_ENTIDADE_FUNCIONARIO"), entidade);
    return *this;
}

// Adds one pH reading of a carcass to this opening. The band is a number here, while conforms()
// and anomaly() take it as text. Reading the same band again adds another row and does not replace
// the earlier one.
FixtureBuilder::Opening &FixtureBuilder::Opening::reading(const Carcass &carcass, int band,
                                                          const QVariant &ph, const QVariant &result,
                                                          const Destination *destination)
{
    const qint64 id = m_builder->nextId(QStringLiteral("LEITURA"), 20001);
    // A null destination pointer is stored as NULL. Only the id is read during the call, so the
    // pointed-to handle need not live on.
    m_builder->insert(
        QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM"),
        {{QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA_ITEM"), id},
         {QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), m_id},
         {QStringLiteral("ID_REGISTRO_ABATE"), carcass.id()},
         {QStringLiteral("BANDA"), band},
         {QStringLiteral("VALOR_PH"), ph},
         {QStringLiteral("RESULTADO_CLASSIFICACAO"), result},
         {QStringLiteral("ID_DESTINO_ABATE"), destination ? QVariant(destination->id()) : QVariant()}});
    return *this;
}

} // namespace plantdb
