/*
 * Runs library sessions against an embedded SQLite plant database and checks what they refuse,
 * what they may do and which values they return. initTestCase builds one plant.db in a temporary
 * folder, and later slots read that same file through connect, row and exec, so its few rows are
 * shared state. Slots that damage a file work on a copy, and a slot that changes a lot puts the
 * value back. Failures arrive as db::Error, whose Portuguese message is what the tests compare.
 * Some checks go past the library, with the sqlite3 functions or a QSqlQuery, to play the file's
 * owner or another program.
 */
#include "db/connection.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "plantdb/embeddedbackend.h"
#include "plantdb/fixturebuilder.h"
#include "plantdb/integritycheck.h"
#include "plantdb/plantauthorizer.h"
#include "plantdb/plantschema.h"
#include "plantdb/plantsession.h"
#include "plantdb/sqlitehandle.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <thread>

using plantdb::FixtureBuilder;

// The "sqlite:" sessions: opening, the role, per-connection state, the staging table and the types
// the data sets see.
class tst_EmbeddedBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesFileThatIsNoPlantDatabase_data();
    void refusesFileThatIsNoPlantDatabase();
    void lockedDatabase();
    void damagedDatabaseIsRefused_data();
    void damagedDatabaseIsRefused();
    void sqliteFailuresInPortuguese_data();
    void sqliteFailuresInPortuguese();
    void statementFailuresInPortuguese_data();
    void statementFailuresInPortuguese();
    void rolePassword_data();
    void rolePassword();
    void rolePasswordIsNotStoredInClear();
    void withoutTheRoleOnlyTheSessionSetUp_data();
    void withoutTheRoleOnlyTheSessionSetUp();
    void theRoleGrantsExactlyItsGrants();
    void companyBelongsToTheConnection();
    void stagingListsArePrivateToTheConnection();
    void columnTypes_data();
    void columnTypes();
    void datesBindInTheStoredForm();
    void boundTextAsOracleTakesIt_data();
    void boundTextAsOracleTakesIt();
    void badSettingOfTheEmbeddedServer_data();
    void badSettingOfTheEmbeddedServer();
    void sessionSettings();
    void onlyOracleFunctions_data();
    void onlyOracleFunctions();
    void sessionIsFreedWhenTheConnectionCloses();
    void createDatabaseRefusesExistingFile();

private:
    // A library session; with the role enabled unless told otherwise.
    std::unique_ptr<db::Connection> connect(const QString &serverName = {}, bool withRole = true);
    // Returns the first row only, or an empty list when there is none. On an empty list value(0)
    // gives an invalid QVariant, which reads as 0, whereas first() must not be called; use first()
    // where a row is certain.
    QVariantList row(db::Connection &connection, const QString &sql, const QVariantMap &bindings = {});
    // Runs a statement and drops what it returns. A failure comes out as db::Error, which the
    // permission tests rely on.
    void exec(db::Connection &connection, const QString &sql, const QVariantMap &bindings = {});

    // Holds plant.db, the damaged copies and the cache folder; QTemporaryDir deletes them all when
    // the test object goes.
    QTemporaryDir m_dir;
    // What connect opens when it is given no name. It is set at the end of initTestCase, so
    // connect() without a name works only after that.
    QString m_serverName;
};

void tst_EmbeddedBackend::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The list in a folder of its own: writing it is no change beside the databases.
    QVERIFY(QDir(m_dir.path()).mkpath("cache"));
    // Set before the first session opens, so that the list lands in the temporary folder and goes
    // away with it.
    plantdb::IntegrityCheck::setMemoryFile(m_dir.filePath("cache/sound-versions"));
    plantdb::registerEmbeddedBackend();
    plantdb::registerEmbeddedBackend(); // a second registration changes nothing
    // One company, one line, one lot numbered 7 and one destination: other slots count on exactly
    // these. A second line, lot or destination here would change the COUNT(*) results and multiply
    // the rows of the join in columnTypes.
    FixtureBuilder fb(m_dir.filePath("plant.db"));
    auto co = fb.company(12).halfCarcass(true).logo(FixtureBuilder::bitmap(Qt::darkGreen));
    auto line = fb.line(co, "2026-03-02 00:00:00"); // a date-like text that must stay text
    fb.lot(fb.order(line), 7, QDate(2026, 3, 2));
    fb.destination("UE", "União Européia").ph(5.4, 5.8);
    m_serverName = fb.serverName();
}

std::unique_ptr<db::Connection> tst_EmbeddedBackend::connect(const QString &serverName, bool withRole)
{
    // Throws db::Error when the open or the SET ROLE fails; the unique_ptr then frees the
    // half-made connection, so a caller's catch has nothing to clean up.
    auto connection = std::make_unique<db::Connection>();
    connection->setDatabase(serverName.isEmpty() ? m_serverName : serverName);
    connection->setUserName(FixtureBuilder::User);
    connection->setPassword("not used by the embedded database");
    connection->open();
    // The role belongs to the session, not to the file, so it is enabled again for each new
    // connection. Tests of the role itself pass false and send SET ROLE on their own.
    if (withRole)
        exec(*connection, "SET ROLE ORVEN_USER IDENTIFIED BY " + FixtureBuilder::RolePassword);
    return connection;
}

QVariantList tst_EmbeddedBackend::row(db::Connection &connection, const QString &sql,
                                      const QVariantMap &bindings)
{
    db::TempQuery query(connection);
    query.setSql(sql);
    // The keys are parameter names without the colon: {"data", ...} fills :data.
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        query.bindValue(it.key(), it.value());
    const db::QueryResult result = query.open();
    return result.rows.isEmpty() ? QVariantList() : result.rows.first();
}

void tst_EmbeddedBackend::exec(db::Connection &connection, const QString &sql, const QVariantMap &bindings)
{
    db::TempQuery query(connection);
    query.setSql(sql);
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        query.bindValue(it.key(), it.value());
    query.exec();
}

void tst_EmbeddedBackend::refusesFileThatIsNoPlantDatabase_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents"); // null: do not create the file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file is not created")
        << "missing.db" << QByteArray() << "Banco de dados embutido não encontrado";
    // QByteArray("") is empty but not null, so this row does create a file, of zero bytes. The
    // null QByteArray() of the other rows leaves the file out.
    QTest::newRow("empty file") << "empty.db" << QByteArray("") << "não é um banco de dados da planta";
    QTest::newRow("text file") << "notes.txt" << QByteArray(4096, 'x') << "não é um banco de dados SQLite";
    QTest::newRow("nothing after the prefix") << "" << QByteArray() << "Informe o arquivo";
    // The first half of the real plant.db keeps a valid SQLite header, so the file passes for a
    // database and must be refused as damaged, not as a foreign format.
    QFile plant(m_dir.filePath("plant.db"));
    QVERIFY(plant.open(QIODevice::ReadOnly));
    QTest::newRow("plant database cut short")
        << "cut.db" << plant.read(plant.size() / 2) << "está corrompido";
    // The message must not carry the whole 100000 characters: the name ends in three dots, and the
    // parenthesis with the system's text still follows.
    QTest::newRow("huge name is cut in the message")
        << QString(100000, QLatin1Char('x')) << QByteArray() << "... (";
}

void tst_EmbeddedBackend::refusesFileThatIsNoPlantDatabase()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    // An empty name stays empty instead of becoming the folder's path, so the server name is then
    // the bare prefix.
    const QString path = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    // The block closes the file before the connection opens it; otherwise the bytes could still
    // sit in QFile's buffer.
    if (!contents.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    db::Connection connection;
    connection.setDatabase(plantdb::EmbeddedBackend::Prefix + path);
    try {
        connection.open();
        // QFAIL records the failure and returns from the slot. It does not throw, so the catch
        // below does not see it.
        QFAIL("opened");
    } catch (const db::Error &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    QVERIFY(!connection.isOpen());
    // Opening with SQLite's defaults creates a file that is not there, which would leave an empty
    // database behind a mistyped name. The refusal must leave the folder as it was.
    if (contents.isNull() && !path.isEmpty())
        QVERIFY(!QFile::exists(path));
}

// Another program writing the file holds it locked: a connect waits a while for it, and says "locked"
// (not "no database") when the lock outlasts the wait.
void tst_EmbeddedBackend::lockedDatabase()
{
    const QString path = m_dir.filePath("plant.db");
    sqlite3 *writer = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading as well as from writing, so
    // even a session that only wants to look at the file has to wait.
    QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        connect();
        QFAIL("opened a locked database");
    } catch (const db::Error &error) {
        QVERIFY2(error.message().contains("está bloqueado por outro programa"), qPrintable(error.message()));
    }

    // A write that ends within the wait: the connect goes through.
    std::thread release([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    });
    std::unique_ptr<db::Connection> connection;
    try {
        connection = connect();
    } catch (const db::Error &error) {
        // Join before QFAIL returns: destroying a std::thread that is still joinable ends the
        // whole program, and the other slots would not run.
        release.join();
        sqlite3_close(writer);
        QFAIL(qPrintable(error.message()));
    }
    release.join();
    QVERIFY(connection->isOpen());

    // Another program starts writing while the session runs: the same message as at the connect,
    // not SQLite's text with a piece of the statement.
    QString atConnect;
    // The lock is taken again while connection is open. A second connect gives the message to
    // compare with, then the open session runs into the same lock with a query.
    QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        connect();
    } catch (const db::Error &error) {
        atConnect = error.message();
    }
    QString midRun;
    try {
        row(*connection, "SELECT COUNT(*) FROM ORVEN_PEC.LOTE_ABATE");
    } catch (const db::Error &error) {
        midRun = error.message();
    }
    // The lock is released before the checks, since a failing QVERIFY2 returns at once and would
    // leave plant.db locked for the slots that follow.
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    QVERIFY2(atConnect.contains("está bloqueado por outro programa"), qPrintable(atConnect));
    // Only the beginning has to agree, so the message of a running statement may go on after it,
    // but without naming the table from the statement.
    QVERIFY2(midRun.startsWith(atConnect), qPrintable(midRun));
    QVERIFY2(!midRun.contains("LOTE_ABATE"), qPrintable(midRun));
    // The session outlives the failed read: the same query on the same connection now finds the
    // one lot.
    QCOMPARE(row(*connection, "SELECT COUNT(*) FROM ORVEN_PEC.LOTE_ABATE").value(0).toInt(), 1);
}

// What SQLite says, as the user reads it: Portuguese first, SQLite's own text after it in parentheses.
// Bits flipped on the disk, at fixed places of the lots' table page: the session refuses the file
// instead of reading it, whether the flip breaks the page's structure or only a stored value of a
// file it has read before. A change SQLite itself writes is no damage.
void tst_EmbeddedBackend::damagedDatabaseIsRefused_data()
{
    QTest::addColumn<QString>("place"); // "type", "cell", "value", "none"
    QTest::addColumn<bool>("readBefore");
    QTest::addColumn<bool>("ownerWrites"); // a sound change through SQLite after the flip
    QTest::addColumn<bool>("refused");
    // Damage to the page's structure has to be noticed without an earlier reading to compare with,
    // hence readBefore is false here and in the next row.
    QTest::newRow("page type of the table page") << "type" << false << false << true;
    QTest::newRow("cell pointer of the table page") << "cell" << false << false << true;
    QTest::newRow("cell pointer, file read before") << "cell" << true << false << true;
    // One changed letter leaves the page well formed, so this row needs the earlier, sound
    // reading: the difference shows only against that.
    QTest::newRow("stored value of a file read before") << "value" << true << false << true;
    // The counterpart of the value row: the contents differ from the earlier reading here too, but
    // SQLite made the change, and the session must open.
    QTest::newRow("a write by SQLite alone") << "none" << true << true << false;
}

void tst_EmbeddedBackend::damagedDatabaseIsRefused()
{
    QFETCH(QString, place);
    QFETCH(bool, readBefore);
    QFETCH(bool, ownerWrites);
    QFETCH(bool, refused);
    // A copy for each row, named after its tag with blanks turned to dashes, keeps the damage away
    // from plant.db, which the later slots need intact.
    const QString path =
        m_dir.filePath(QStringLiteral("damaged-%1.db").arg(QTest::currentDataTag()).replace(' ', '-'));
    // QFile::copy does not overwrite, so an old copy would make it fail.
    QFile::remove(path);
    QVERIFY(QFile::copy(m_dir.filePath("plant.db"), path));
    const QString serverName = plantdb::EmbeddedBackend::Prefix + path;
    // The file is still sound at this point. The session is closed again so that nothing holds the
    // file while its bytes are changed.
    if (readBefore)
        connect(serverName)->close();

    qint64 offset = -1;
    {
        sqlite3 *owner = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &owner), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        // SQLite numbers pages from 1, so the root page starts at (ROOTPAGE - 1) * PAGE_SIZE: page
        // 3 of 4096 bytes starts at byte 8192. While the table fits in one page, that root is also
        // the leaf that holds its rows.
        QCOMPARE(sqlite3_prepare_v2(
                     owner,
                     "SELECT (M.ROOTPAGE - 1) * P.PAGE_SIZE FROM sqlite_master M, pragma_page_size P "
                     "WHERE M.NAME = 'ORVEN_PEC__DESTINO_ABATE'",
                     -1, &stmt, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        const qint64 page = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        // Closed before the file is read and changed as plain bytes, so that no SQLite handle is
        // open on it meanwhile.
        sqlite3_close(owner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (place == "type")
            offset = page; // 0x0D, a table leaf: 0x0C is no page type
        else if (place == "cell")
            offset = page + 8; // high byte of the first cell's offset
        else if (place == "value")
            offset = bytes.indexOf(QStringLiteral("União Européia").toUtf8(), page) + 1;
        // A text that was not found gives -1 + 1 = 0, which fails here instead of damaging the
        // file's first byte. For "none" the offset stays -1 and the flip is skipped.
        QVERIFY(place == "none" || (offset > 0 && offset >= page));
    }
    if (offset >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(offset));
        char byte = 0;
        QVERIFY(file.getChar(&byte));
        // Reading the byte moved the position on by one, so it is set back to write over the same
        // byte.
        QVERIFY(file.seek(offset));
        // The bit 0x40 in the high byte shifts the cell pointer by 64 * 256 = 16384 bytes; 0x01 is
        // enough for the page type and the letter.
        QVERIFY(file.putChar(char(byte ^ (place == "cell" ? 0x40 : 0x01))));
    }
    // The owner's change goes through SQLite itself and uses the table's name inside the file,
    // with two underscores where the library's SQL has a dot.
    if (ownerWrites) {
        sqlite3 *owner = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &owner), SQLITE_OK);
        QCOMPARE(sqlite3_exec(owner, "UPDATE ORVEN_FIS__EMPRESA SET RAZAO_SOCIAL = 'Frigorífico'", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(owner);
    }

    QString failure;
    // The refusal may come at the connect or at the first read of the damaged table; both end up
    // in failure. An empty failure means that the session read the table.
    try {
        auto connection = connect(serverName);
        row(*connection, "SELECT COUNT(*) FROM ORVEN_PEC.DESTINO_ABATE");
    } catch (const db::Error &error) {
        failure = error.message();
    }
    if (refused)
        QVERIFY2(failure.contains("está corrompido"),
                 qPrintable(failure.isEmpty() ? "read as sound" : failure));
    else
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_EmbeddedBackend::sqliteFailuresInPortuguese_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("message");
    // False for the rows in which the file itself is the trouble (locked, read-only, damaged),
    // true where the fault lies with the statement or its values.
    QTest::addColumn<bool>("aboutStatement");
    // The table's name is turned back into the form the user writes: ORVEN_PEC__NADA in SQLite's
    // text becomes ORVEN_PEC.NADA, while the text in parentheses keeps the original.
    QTest::newRow("no such table") << SQLITE_ERROR << "no such table: ORVEN_PEC__NADA"
                                   << "A tabela ORVEN_PEC.NADA não existe no banco de dados embutido "
                                      "(no such table: ORVEN_PEC__NADA)"
                                   << true;
    QTest::newRow("no such column") << SQLITE_ERROR << "no such column: X"
                                    << "A coluna X não existe (no such column: X)" << true;
    QTest::newRow("not authorized") << SQLITE_AUTH << "not authorized"
                                    << "O usuário da biblioteca não tem permissão para isto no banco de "
                                       "dados da planta (not authorized)"
                                    << true;
    QTest::newRow("syntax error") << SQLITE_ERROR << "near \"FROM\": syntax error"
                                  << "Erro de sintaxe perto de \"FROM\" (near \"FROM\": syntax error)"
                                  << true;
    QTest::newRow("database is locked")
        << SQLITE_BUSY << "database is locked"
        << "O banco de dados /p.db está bloqueado por outro programa que grava "
           "nele. Espere a gravação terminar e tente de novo. (database is locked)"
        << false;
    QTest::newRow("readonly database")
        << SQLITE_READONLY << "attempt to write a readonly database"
        << "O banco de dados /p.db só pode ser lido: não foi possível gravar nele "
           "(attempt to write a readonly database)"
        << false;
    QTest::newRow("damaged file")
        << SQLITE_CORRUPT << "database disk image is malformed"
        << "O banco de dados /p.db está corrompido (arquivo danificado ou incompleto). "
           "Restaure-o de uma cópia de segurança. (database disk image is malformed)"
        << false;
    QTest::newRow("datatype mismatch") << SQLITE_MISMATCH << "datatype mismatch"
                                       << "Tipo de dado incompatível (datatype mismatch)" << true;
    // A text without a translation still gets a Portuguese opening, and the original in
    // parentheses keeps the cause readable.
    QTest::newRow("unknown text keeps the original")
        << SQLITE_ERROR << "something new"
        << "Erro no banco de dados embutido (something new)" << true;
    // A text that already starts with an ORA- number is passed on as it is, with nothing put
    // before it and no parentheses after it.
    QTest::newRow("Oracle's errors pass") << SQLITE_ERROR << "ORA-01476: o divisor é igual a zero"
                                          << "ORA-01476: o divisor é igual a zero" << true;
}

void tst_EmbeddedBackend::sqliteFailuresInPortuguese()
{
    QFETCH(int, code);
    QFETCH(QString, original);
    QFETCH(QString, message);
    QFETCH(bool, aboutStatement);
    // With no SQLite handle, the message has to come from the code, the text and the file name
    // alone.
    const db::DriverFailure failure = plantdb::describeFailure(nullptr, "/p.db", code, original);
    QCOMPARE(failure.text, message);
    QCOMPARE(failure.aboutStatement, aboutStatement);
}

// The same through a session: statements that fail, a file the system cannot open.
void tst_EmbeddedBackend::statementFailuresInPortuguese_data()
{
    QTest::addColumn<QString>("sql");
    // True for updates that the role does not allow: they run inside PlantAuthorizer::asOwner, so
    // that the value fails and not the permission.
    QTest::addColumn<bool>("asOwner");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such table") << "SELECT * FROM ORVEN_PEC.NADA" << false
                                   << "A tabela ORVEN_PEC.NADA não existe no banco de dados embutido";
    QTest::newRow("no such column") << "SELECT NADA FROM DUAL" << false << "A coluna NADA não existe";
    QTest::newRow("not authorized") << "UPDATE ORVEN_FIS.EMPRESA SET RAZAO_SOCIAL = 'X'" << false
                                    << "não tem permissão";
    QTest::newRow("Oracle's error") << "SELECT 1 / 0 FROM DUAL" << false
                                    << "ORA-01476: o divisor é igual a zero";
    // A text literal set to a NUMBER column is ORA-01722, as on Oracle; a function's text reaches the
    // file and fails when it is read.
    QTest::newRow("text set to a NUMBER column")
        << "UPDATE ORVEN_PEC.LOTE_ABATE SET SEQUENCIA = 'sete'" << true << "ORA-01722: número inválido";
    QTest::newRow("value that does not fit its type")
        << "UPDATE ORVEN_PEC.LOTE_ABATE SET SEQUENCIA = UPPER('sete')" << true << "não cabe no tipo";
}

void tst_EmbeddedBackend::statementFailuresInPortuguese()
{
    QFETCH(QString, sql);
    QFETCH(bool, asOwner);
    QFETCH(QString, message);
    auto connection = connect();
    QString failure;
    try {
        if (asOwner) {
            plantdb::PlantAuthorizer::asOwner(connection->sqlDatabase(), [&] { exec(*connection, sql); });
            // The read is part of the test: UPPER('sete') gets into the file without an error, and
            // the failure comes only when the column is read. With the literal 'sete' the update
            // itself throws and this line is not reached.
            row(*connection, "SELECT SEQUENCIA FROM ORVEN_PEC.LOTE_ABATE");
        } else {
            row(*connection, sql);
        }
    } catch (const db::Error &error) {
        failure = error.message();
    }
    // Puts the lot's number back to 7, which columnTypes, datesBindInTheStoredForm and
    // boundTextAsOracleTakesIt expect. It stands before the QVERIFY2, so a failed check does not
    // leave the text in the file.
    if (asOwner)
        plantdb::PlantAuthorizer::asOwner(connection->sqlDatabase(), [&] {
            exec(*connection, "UPDATE ORVEN_PEC.LOTE_ABATE SET SEQUENCIA = 7");
        });
    QVERIFY2(failure.contains(message), qPrintable(failure));

    // A file the system will not open: its reason in Portuguese, the system's own text after it.
    sqlite3 *db = nullptr;
    // The folder does not exist, so the open fails whatever the user's rights on the temporary
    // folder are.
    const QByteArray missing = QFile::encodeName(m_dir.filePath("no folder/plant.db"));
    const int rc = sqlite3_open_v2(missing.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QString opened =
        plantdb::describeFailure(db, "x.db", rc, QString::fromUtf8(sqlite3_errmsg(db))).text;
    // sqlite3_open_v2 hands out a handle even when it fails, and it must be closed. That comes
    // after describeFailure, because sqlite3_errmsg reads its text from the handle.
    sqlite3_close(db);
    QVERIFY2(
        opened.startsWith("Não foi possível abrir o banco de dados x.db: arquivo ou pasta inexistente ("),
        qPrintable(opened));
}

void tst_EmbeddedBackend::rolePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString refused = "ORA-01979: senha inexistente ou inválida para a atribuição 'ORVEN_USER'";
    QTest::newRow("right password") << FixtureBuilder::RolePassword << QString();
    // Same length, only the first character differs. This row and the next need a RolePassword
    // that does not begin with X and has a capital letter; otherwise they would send the right
    // password and expect a refusal.
    QTest::newRow("wrong password") << "X" + FixtureBuilder::RolePassword.mid(1) << refused;
    QTest::newRow("passwords tell case apart") << FixtureBuilder::RolePassword.toLower() << refused;
}

void tst_EmbeddedBackend::rolePassword()
{
    QFETCH(QString, password);
    QFETCH(QString, message);
    auto connection = connect({}, false);
    try {
        exec(*connection, "SET ROLE ORVEN_USER IDENTIFIED BY " + password);
        QVERIFY2(message.isEmpty(), "the role accepted a wrong password");
    } catch (const db::Error &error) {
        // Only the first line is compared, as the message may go on after it. For the right
        // password the expected text is empty, so an unexpected error fails here too.
        QCOMPARE(error.message().section(QLatin1Char('\n'), 0, 0), message);
    }
}

void tst_EmbeddedBackend::rolePasswordIsNotStoredInClear()
{
    // Only the database's owner reads the role's password table.
    QVariantList stored;
    {
        QSqlDatabase owner = QSqlDatabase::addDatabase("QSQLITE", "owner");
        owner.setDatabaseName(m_dir.filePath("plant.db"));
        QVERIFY(owner.open());
        QSqlQuery query(owner);
        QVERIFY(query.exec("SELECT ROLE, SALT, HASH_SENHA FROM ORVEN__SENHA_ROLE") && query.next());
        for (int i = 0; i < 3; ++i)
            stored.append(query.value(i));
    }
    QSqlDatabase::removeDatabase("owner");
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[0].toString(), QString("ORVEN_USER"));
    // The search ignores case, so a password stored in capitals or small letters would be found as
    // well.
    for (const QVariant &v : stored)
        QVERIFY(!v.toString().contains(FixtureBuilder::RolePassword, Qt::CaseInsensitive));
    QCOMPARE(stored[2].toString().size(), 64);
}

void tst_EmbeddedBackend::withoutTheRoleOnlyTheSessionSetUp_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("reading carcasses") << "SELECT COUNT(*) AS N FROM ORVEN_PEC.REGISTRO_ABATE";
    QTest::newRow("reading through the granted view") << "SELECT * FROM ORVEN_PEC.V_DESCRICAO_PONTO_CONTROLE";
    // The one row that stays refused after the role is enabled; the slot recognises it by its
    // first word, UPDATE.
    QTest::newRow("changing a company") << "UPDATE ORVEN_FIS.EMPRESA SET RAZAO_SOCIAL = 'X'";
    QTest::newRow("staging a list") << "INSERT INTO ORVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)";
    QTest::newRow("reading the staging lists") << "SELECT COUNT(*) AS N FROM ORVEN.CLAUSULA_IN";
    QTest::newRow("a package routine") << "SELECT ORVEN.PKG_ORVEN.GET_EMPRESA AS E FROM DUAL";
    QTest::newRow("the session's settings") << "BEGIN ORVEN.SET_NLS_PARAMETERS; END;";
}

// Before SET ROLE succeeds a session may do nothing but enable the role (and read the clock from
// DUAL); a wrong password leaves it so. With the role, the same statements run.
void tst_EmbeddedBackend::withoutTheRoleOnlyTheSessionSetUp()
{
    QFETCH(QString, sql);
    auto connection = connect({}, false);
    // The order matters: refused without the role, refused again after a wrong password, and only
    // then run with the right one, all in the same session. So a failed SET ROLE is shown neither
    // to open anything nor to block the next try.
    QVERIFY_THROWS_EXCEPTION(db::Error, exec(*connection, sql));
    QVERIFY(row(*connection, "SELECT SYSDATE AS AGORA FROM DUAL").first().isValid());
    QVERIFY_THROWS_EXCEPTION(db::Error, exec(*connection, "SET ROLE ORVEN_USER IDENTIFIED BY X" +
                                                              FixtureBuilder::RolePassword.mid(1)));
    QVERIFY_THROWS_EXCEPTION(db::Error, exec(*connection, sql));
    exec(*connection, "SET ROLE ORVEN_USER IDENTIFIED BY " + FixtureBuilder::RolePassword);
    if (sql.startsWith("UPDATE"))
        QVERIFY_THROWS_EXCEPTION(db::Error, exec(*connection, sql)); // not granted, not even with the role
    else
        exec(*connection, sql);
}

// Every table and view of the plant, every kind of statement: with the role a session may do exactly
// what the role's grants say (tst_oraclescript keeps them in step with the plant's grant script).
void tst_EmbeddedBackend::theRoleGrantsExactlyItsGrants()
{
    // The tables come from the file itself, so one added to the plant's schema is tested without a
    // change here. The owner reads them because the list must also hold what the role may not see.
    QMap<QString, QString> firstColumns; // embedded name -> a column
    {
        QSqlDatabase owner = QSqlDatabase::addDatabase("QSQLITE", "owner");
        owner.setDatabaseName(m_dir.filePath("plant.db"));
        QVERIFY(owner.open());
        QSqlQuery query(owner);
        // CID = 0 keeps the first column of each table or view; one is enough for the UPDATE to
        // have something to set.
        QVERIFY(query.exec("SELECT M.NAME, P.NAME FROM sqlite_master M, pragma_table_info(M.NAME) P "
                           "WHERE M.TYPE IN ('table', 'view') AND P.CID = 0"));
        while (query.next())
            firstColumns.insert(query.value(0).toString(), query.value(1).toString());
    }
    QSqlDatabase::removeDatabase("owner");
    firstColumns.insert("ORVEN__CLAUSULA_IN", "CHAVE"); // the session's own table
    // Guards against an empty or cut-short list, with which the loop would find nothing wrong and
    // the test would pass.
    QVERIFY(firstColumns.size() > 20);

    const QMap<QString, QStringList> grants = plantdb::PlantAuthorizer::roleGrants();
    auto connection = connect();
    QStringList wrong;
    for (auto it = firstColumns.cbegin(); it != firstColumns.cend(); ++it) {
        QString oracle = it.key();
        // Turns the name inside the file into the one the library's SQL uses:
        // ORVEN_PEC__LOTE_ABATE becomes ORVEN_PEC.LOTE_ABATE and ORVEN__CLAUSULA_IN becomes
        // ORVEN.CLAUSULA_IN. DUAL has no such prefix and stays.
        oracle.replace(QRegularExpression("^(ORVEN(?:_[A-Z]{3})?)__"), "\\1.");
        // A table that the grants do not name gives an empty list, so all four statements are
        // expected to be refused.
        const QStringList granted =
            oracle == "DUAL" ? QStringList{"SELECT"} : grants.value(oracle); // DUAL is everybody's
        const QString column = it.value();
        // WHERE 1 = 0 matches no row, so an allowed statement changes nothing in the shared file,
        // and only the permission decides whether it runs.
        const QList<std::pair<QString, QString>> statements = {
            {"SELECT", "SELECT COUNT(*) AS N FROM " + oracle},
            {"INSERT", "INSERT INTO " + oracle + " SELECT * FROM " + oracle + " WHERE 1 = 0"},
            {"UPDATE", "UPDATE " + oracle + " SET " + column + " = " + column + " WHERE 1 = 0"},
            {"DELETE", "DELETE FROM " + oracle + " WHERE 1 = 0"},
        };
        for (const auto &[privilege, sql] : statements) {
            // The INSERT takes its rows from the same table, so it needs SELECT as well; a table
            // granted INSERT alone must refuse this statement.
            const bool expected =
                granted.contains(privilege) && (privilege != "INSERT" || granted.contains("SELECT"));
            bool ran = true;
            try {
                exec(*connection, sql);
            } catch (const db::Error &) {
                ran = false;
            }
            // Differences are collected, not failed one by one, so that a single run lists every
            // wrong grant with its statement.
            if (ran != expected)
                wrong.append(QStringLiteral("%1 %2").arg(ran ? "allowed" : "refused", sql));
        }
    }
    QCOMPARE(wrong, QStringList());
}

void tst_EmbeddedBackend::companyBelongsToTheConnection()
{
    const QString get = "SELECT ORVEN.PKG_ORVEN.GET_EMPRESA AS EMPRESA FROM DUAL";
    const QString set = "BEGIN ORVEN.PKG_ORVEN.SET_EMPRESA(:empresa); END;";
    // Both sessions are open at the same time on the same file; a company kept in the file or in a
    // global would show 13 in the first one.
    auto first = connect();
    auto second = connect();
    QVERIFY(row(*first, get).first().isNull());
    exec(*first, set, {{"empresa", 12.0}});
    exec(*second, set, {{"empresa", 13.0}});
    QCOMPARE(row(*first, get).first().toDouble(), 12.0);
    QCOMPARE(row(*second, get).first().toDouble(), 13.0);

    // A company that is no number is refused and the session keeps the one it had.
    QVERIFY_THROWS_EXCEPTION(db::Error, exec(*first, "BEGIN ORVEN.PKG_ORVEN.SET_EMPRESA('doze'); END;"));
    QCOMPARE(row(*first, get).first().toDouble(), 12.0);

    // The same Connection object is opened again, so the NULL shows that the company went with the
    // session and is not kept by the object. The role is gone too and has to be enabled again.
    first->close();
    first->open();
    exec(*first, "SET ROLE ORVEN_USER IDENTIFIED BY " + FixtureBuilder::RolePassword);
    QVERIFY2(row(*first, get).first().isNull(), "a new session starts without company");
}

void tst_EmbeddedBackend::stagingListsArePrivateToTheConnection()
{
    // The blanks and line breaks are part of the test: the statement must be understood in this
    // uneven layout.
    const QString insert = "INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )";
    const QString count = "SELECT COUNT(*) AS N, SUM(NUMERO) AS S FROM ORVEN.CLAUSULA_IN WHERE CHAVE = 1";
    auto first = connect();
    auto second = connect();
    exec(*first, insert, {{"CHAVE", 1}, {"DADOS", 5}});
    exec(*first, insert, {{"CHAVE", 1}, {"DADOS", 7}});
    exec(*second, insert, {{"CHAVE", 1}, {"DADOS", 100}});

    // Same key, different lists: the first session sees 5 + 7 = 12 in two rows, the second only
    // its own 100. A shared table would give three rows and 112.
    QCOMPARE(row(*first, count).value(0).toInt(), 2);
    QCOMPARE(row(*first, count).value(1).toDouble(), 12.0);
    QCOMPARE(row(*second, count).value(0).toInt(), 1);
    QCOMPARE(row(*second, count).value(1).toDouble(), 100.0);

    // DELETE without FROM, as Oracle allows. The parameter is spelled :Chave here and bound under
    // that same spelling.
    exec(*first, "DELETE ORVEN.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", 1}});
    QCOMPARE(row(*first, count).first().toInt(), 0);
    QCOMPARE(row(*second, count).first().toInt(), 1);

    // A date staged in one statement reads back as a date in the next.
    exec(*second, "INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )",
         {{"CHAVE", 2}, {"DADOS", QDateTime(QDate(2026, 3, 2), QTime(6, 30))}});
    QCOMPARE(row(*second, "SELECT DATA FROM ORVEN.CLAUSULA_IN WHERE CHAVE = 2").first(),
             QVariant(QDateTime(QDate(2026, 3, 2), QTime(6, 30))));
}

void tst_EmbeddedBackend::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QMetaType>("type");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("NUMBER(8,0) is qint32")
        << "LP.ID_LINHA_PRODUCAO" << QMetaType::fromType<qint32>() << QVariant(11);
    QTest::newRow("NUMBER(4,0) is qint16")
        << "LP.CODIGO_EMPRESA" << QMetaType::fromType<qint16>() << QVariant(12);
    QTest::newRow("NUMBER(1,0) is qint8") << "LP.ATIVA" << QMetaType::fromType<qint8>() << QVariant(1);
    // A number with decimals comes as double, while the whole-number columns above take the
    // smallest integer type that holds their digits: 8 digits need 32 bits, 4 digits 16 and 1
    // digit 8.
    QTest::newRow("NUMBER(4,2) is double") << "D.LIMITE_PH" << QMetaType::fromType<double>() << QVariant(5.8);
    QTest::newRow("DATE is a date-time") << "L.DATA" << QMetaType::fromType<QDateTime>()
                                         << QVariant(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    // The fixture gave the line a description that looks just like a stored date. The type must
    // follow the column's declaration and not the look of the value.
    QTest::newRow("date text in VARCHAR2 stays text")
        << "LP.DESCRICAO" << QMetaType::fromType<QString>() << QVariant("2026-03-02 00:00:00");
    QTest::newRow("date expression is a date-time")
        << "TO_DATE('03/03/2026', 'DD/MM/YYYY')" << QMetaType::fromType<QDateTime>()
        << QVariant(QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
    QTest::newRow("text expression stays text")
        << "'Lote ' || L.SEQUENCIA" << QMetaType::fromType<QString>() << QVariant("Lote 7");
    QTest::newRow("BLOB is bytes") << "E.LOGOTIPO" << QMetaType::fromType<QByteArray>()
                                   << QVariant(FixtureBuilder::bitmap(Qt::darkGreen));
}

void tst_EmbeddedBackend::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(QMetaType, type);
    QFETCH(QVariant, expected);
    auto connection = connect();
    db::TempQuery query(*connection);
    // The lot and the destination are joined without a condition, so the single result row depends
    // on the fixture having one of each: 1 * 1 * 1 * 1.
    query.setSql("SELECT " + column +
                 " AS C FROM ORVEN_PCP.LINHA_PRODUCAO LP, ORVEN_PEC.LOTE_ABATE L, ORVEN_PEC.DESTINO_ABATE D, "
                 "ORVEN_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = LP.CODIGO_EMPRESA");
    const db::QueryResult result = query.open();
    QCOMPARE(result.rows.size(), 1);
    const QVariant actual = result.rows.first().first();
    // The type is compared first and by itself, because a comparison of converted values would let
    // an int pass for a qint8.
    QCOMPARE(actual.metaType(), type);
    QVariant converted = expected;
    // The table writes plain values such as QVariant(11), an int; they are converted to the
    // column's type so that QCOMPARE compares like with like.
    QVERIFY(converted.convert(type));
    QCOMPARE(actual, converted);

    // A column of a table has its type before any row is read, also when there is none.
    if (QTest::currentDataTag() == QLatin1String("date expression is a date-time") ||
        QTest::currentDataTag() == QLatin1String("text expression stays text"))
        return;
    // Added as a further line, which works because the WHERE clause ends the statement.
    query.sql().append(QStringLiteral("AND 1 = 0"));
    const db::QueryResult empty = query.open();
    QVERIFY(empty.rows.isEmpty());
    QCOMPARE(empty.fields.first().type, type);
}

void tst_EmbeddedBackend::datesBindInTheStoredForm()
{
    auto connection = connect();
    const QString sql = "SELECT SEQUENCIA FROM ORVEN_PEC.LOTE_ABATE WHERE DATA = :data";
    // A bare QDate must match the stored midnight, so it cannot be bound as the date text alone;
    // the QDateTime at 0:00 has to give the same lot.
    QCOMPARE(row(*connection, sql, {{"data", QDate(2026, 3, 2)}}).value(0).toInt(), 7);
    QCOMPARE(row(*connection, sql, {{"data", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}}).value(0).toInt(),
             7);
    QVERIFY(row(*connection, sql, {{"data", QDate(2026, 3, 3)}}).isEmpty());
}

void tst_EmbeddedBackend::boundTextAsOracleTakesIt_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("value");
    // The count is that of the rows found, 1 or 0 with the fixture's single lot and line.
    QTest::addColumn<int>("count"); // -1: ORA-01722
    const QString lots = "SELECT COUNT(*) FROM ORVEN_PEC.LOTE_ABATE L WHERE ";
    QTest::newRow("empty text is NULL") << lots + ":V IS NULL"
                                        << "" << 1;
    // A comparison with NULL is not true for any row, so the line with its description is not
    // counted, although its text does differ from an empty one.
    QTest::newRow("nothing differs from an empty text")
        << "SELECT COUNT(*) FROM ORVEN_PCP.LINHA_PRODUCAO LP WHERE LP.DESCRICAO <> :V"
        << "" << 0;
    QTest::newRow("blank text is no NULL") << lots + ":V IS NULL"
                                           << " " << 0;
    QTest::newRow("number typed as text") << lots + "L.SEQUENCIA = :V"
                                          << "7" << 1;
    QTest::newRow("number typed with the decimal comma") << lots + "L.SEQUENCIA = :V"
                                                         << "7,0" << 1;
    QTest::newRow("text that is no number") << lots + "L.SEQUENCIA = :V"
                                            << "abc" << -1;
    // The bound text meets the column only through the inner query's alias, so its NUMBER type has
    // to be followed through the subquery for the error to come.
    QTest::newRow("through the column's name in a lookup")
        << "SELECT COUNT(*) FROM (SELECT L.SEQUENCIA \"Sequência\" FROM ORVEN_PEC.LOTE_ABATE L) "
           "WHERE \"Sequência\" >= :V"
        << "abc" << -1;
}

// What a bound text does on the plant's Oracle: '' is NULL, and against a NUMBER column it is read
// as a number with the session's decimal comma or fails with ORA-01722.
void tst_EmbeddedBackend::boundTextAsOracleTakesIt()
{
    QFETCH(QString, sql);
    QFETCH(QString, value);
    QFETCH(int, count);
    auto connection = connect();
    // Done before the query, as the row with 7,0 counts on the session reading the comma as the
    // decimal sign.
    exec(*connection, "BEGIN ORVEN.SET_NLS_PARAMETERS; END;");
    try {
        const QVariantList read = row(*connection, sql, {{"V", value}});
        // A row that expects -1 fails here when no error is thrown, since a count is not negative.
        QCOMPARE(count, read.value(0).toInt());
    } catch (const db::Error &error) {
        QVERIFY2(count < 0, qPrintable(error.message()));
        QVERIFY2(error.message().contains("ORA-01722"), qPrintable(error.message()));
    }
}

void tst_EmbeddedBackend::badSettingOfTheEmbeddedServer_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("seed that is no number") << plantdb::EmbeddedBackend::ShuffleOrderVariable << "abc";
    QTest::newRow("clock offset without sign") << plantdb::EmbeddedBackend::ServerClockVariable << "03:00";
    QTest::newRow("clock offset in hours only") << plantdb::EmbeddedBackend::ServerClockVariable << "+3";
}

// A setting of the embedded server that cannot be read stops the connection with its name.
void tst_EmbeddedBackend::badSettingOfTheEmbeddedServer()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    const QByteArray name = variable.toLatin1();
    qputenv(name.constData(), value.toUtf8());
    // The environment belongs to the whole process, so the variable must be gone before the next
    // slot connects. The guard also runs when QFAIL or QVERIFY2 returns early.
    const auto restore = qScopeGuard([&] { qunsetenv(name.constData()); });
    try {
        connect();
        QFAIL("the connection opened");
    } catch (const db::Error &error) {
        // The message has to name both the variable and its value, so that the user knows which
        // setting to correct.
        QVERIFY2(error.message().contains(variable) && error.message().contains(value),
                 qPrintable(error.message()));
    }
}

void tst_EmbeddedBackend::sessionSettings()
{
    auto connection = connect();
    // SQLite's LIKE ignores the case of ASCII letters by default and would count 1 here; on Oracle
    // 'abc' does not match 'A%'.
    QCOMPARE(row(*connection, "SELECT COUNT(*) FROM DUAL WHERE 'abc' LIKE 'A%'").first().toInt(), 0);
    QCOMPARE(row(*connection, "SELECT USER AS U FROM DUAL").first().toString(), FixtureBuilder::User);

    QSqlQuery raw(connection->sqlDatabase());
    // By default SQLite may read a double-quoted word that names no column as a string, so a
    // misspelled column would quietly return its own name. The statement must fail, also on the
    // raw connection.
    QVERIFY2(!raw.exec("SELECT \"not a column\" FROM DUAL"), "a double-quoted word was taken as a string");
    QVERIFY2(
        !raw.exec("INSERT INTO ORVEN_PEC__LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA, DATA) "
                  "VALUES (1, 424242, 1, '2026-03-02 00:00:00')"),
        "a lot of an unknown order was accepted");
}

// A session offers the functions of the plant's Oracle and nothing of SQLite's own, whether the
// statement goes through the library's translator or straight to the driver.
void tst_EmbeddedBackend::onlyOracleFunctions_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("straight"); // past the translator, as a driver statement
    QTest::addColumn<bool>("allowed");
    QTest::newRow("aggregates and NVL")
        << "SELECT COUNT(*), SUM(NVL(NULL, 1)), MAX(ABS(-2)) FROM DUAL" << false << true;
    QTest::newRow("LIKE and WM_CONCAT") << "SELECT WM_CONCAT(SIGLA) FROM ORVEN_PEC.DESTINO_ABATE "
                                           "WHERE SIGLA LIKE 'U%'"
                                        << false << true;
    // Routines of the plant's packages are functions to SQLite as well, so the limit on functions
    // must let them through.
    QTest::newRow("a granted plant routine")
        << "SELECT ORVEN.PKG_ORVEN.GET_EMPRESA FROM DUAL" << false << true;
    QTest::newRow("window function") << "SELECT ROW_NUMBER() OVER (ORDER BY 1) FROM DUAL" << false << true;
    QTest::newRow("fts3_tokenizer hands out a pointer")
        << "SELECT FTS3_TOKENIZER('simple') FROM DUAL" << false << false;
    QTest::newRow("json") << "SELECT JSON('{}') FROM DUAL" << false << false;
    QTest::newRow("json_extract") << "SELECT JSON_EXTRACT('{\"a\":1}', '$.a') FROM DUAL" << false << false;
    QTest::newRow("fts5") << "SELECT FTS5(NULL) FROM DUAL" << false << false;
    QTest::newRow("soundex") << "SELECT SOUNDEX('boi') FROM DUAL" << false << false;
    QTest::newRow("load_extension straight") << "SELECT load_extension('libc.so.6')" << true << false;
    QTest::newRow("sqlite_version straight") << "SELECT sqlite_version()" << true << false;
    QTest::newRow("typeof straight") << "SELECT typeof(1)" << true << false;
    QTest::newRow("printf straight") << "SELECT printf('%p', 1)" << true << false;
    // SQLite carries out the -> operator as a function, so it falls under the same rule although
    // no function name is written.
    QTest::newRow("json operator straight") << "SELECT '{\"a\":1}' -> '$.a'" << true << false;
    // Shows that the straight route itself works; without it the refusals above could come from a
    // driver that runs nothing.
    QTest::newRow("count straight") << "SELECT count(*) FROM DUAL" << true << true;
}

void tst_EmbeddedBackend::onlyOracleFunctions()
{
    QFETCH(QString, sql);
    QFETCH(bool, straight);
    QFETCH(bool, allowed);
    auto connection = connect();
    QString failure;
    if (straight) {
        QSqlQuery raw(connection->sqlDatabase());
        if (!raw.exec(sql))
            failure = raw.lastError().text();
    } else {
        try {
            row(*connection, sql);
        } catch (const db::Error &error) {
            failure = error.message();
        }
    }
    QVERIFY2(failure.isEmpty() == allowed, qPrintable(failure.isEmpty() ? QStringLiteral("ran") : failure));
    if (!allowed)
        QVERIFY2(failure.contains("not authorized"), qPrintable(failure));
}

void tst_EmbeddedBackend::sessionIsFreedWhenTheConnectionCloses()
{
    // Compared with the count at the start and not with zero, so the test does not depend on what
    // else is alive.
    const int before = plantdb::PlantSession::liveCount();
    {
        auto connection = connect();
        // Calls a plant routine first, so that the session counted here is one that has been used.
        row(*connection, "SELECT ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(1, 'A') AS X FROM DUAL");
        QCOMPARE(plantdb::PlantSession::liveCount(), before + 1);
        connection->close();
        QCOMPARE(plantdb::PlantSession::liveCount(), before);
        connection->open();
        QCOMPARE(plantdb::PlantSession::liveCount(), before + 1);
    }
    // The connection was open when the block ended: destroying it must free the session just as
    // close() does.
    QCOMPARE(plantdb::PlantSession::liveCount(), before);
}

void tst_EmbeddedBackend::createDatabaseRefusesExistingFile()
{
    const QString path = m_dir.filePath("plant.db");
    // The size and the later query show that the refused call neither emptied nor rebuilt the
    // file.
    const qint64 size = QFileInfo(path).size();
    QVERIFY_THROWS_EXCEPTION(db::Error, plantdb::createDatabase(path));
    QCOMPARE(QFileInfo(path).size(), size);
    auto connection = connect();
    QCOMPARE(row(*connection, "SELECT COUNT(*) FROM ORVEN_PCP.LINHA_PRODUCAO").first().toInt(), 1);
}

// Creates the application object, which QSqlDatabase needs to load its drivers.
QTEST_MAIN(tst_EmbeddedBackend)
#include "tst_embeddedbackend.moc"
