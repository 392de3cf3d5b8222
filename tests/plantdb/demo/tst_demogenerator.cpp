/*
 * Generates a small plant database from fixed options and checks it with SQL along two paths. Look
 * opens the SQLite file itself, where a table has a name such as ORVEN_PEC__REGISTRO_ABATE;
 * embedded() goes through the db::Connection, where the same table is ORVEN_PEC.REGISTRO_ABATE and
 * the plant's routines can be called. Many checks are data rows holding one counting statement,
 * run by a short test function that judges the count. initTestCase() writes the shared file and
 * opens the shared connection before the tests, which read them without changing them; tests that
 * generate again use paths of their own in the same temporary directory.
 */
#include "db/connection.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"
#include "plantdb/embeddedbackend.h"
#include "plantdb/rolepassword.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using plantdb::DemoGenerator;

namespace {

// Has 29 characters, begins with a letter and holds upper-case letters and digits, the form
// rolePasswordForm_data() lists as well formed. The malformed variants further down are derived
// from it by cutting it to 28 characters, lower-casing it or adding a character.
const QString Password = QStringLiteral("DESE4MARRMPVA9URM4DHLUA835397");

// Valid options for two days ending on 10 March 2026, so the first day is 9 March. Several
// statements below have these dates written out as text, such as '2026-03-10 00:00:00', and must
// change together with lastDay. Tests that need a bad option alter a copy of this result.
DemoGenerator::Options smallPlant(std::uint64_t seed = 7)
{
    DemoGenerator::Options o;
    o.days = 2;
    o.headsPerDay = 240;
    o.seed = seed;
    o.lastDay = QDate(2026, 3, 10);
    o.rolePassword = Password;
    return o;
}

// A read-only look into a generated file with plain SQLite.
class Look
{
public:
    // The connection name contains the path, so Looks on different files can live side by side.
    // Two on the same path at once would share one name, and Qt replaces an existing connection
    // when a name is added again.
    explicit Look(const QString &path) : m_name(QStringLiteral("look-") + path)
    {
        auto database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        database.setDatabaseName(path);
        // Has to be set before open() to take effect. Besides preventing writes, it makes SQLite
        // fail on a missing file instead of creating an empty database there.
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!database.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Look()
    {
        // The handle from database() is a temporary that is gone at the end of this statement.
        // removeDatabase() must come after that, because Qt warns and leaves queries unusable when
        // a connection is removed while a handle to it still exists. The false keeps the lookup
        // from reopening the connection.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Copies the complete result into plain values, so it stays usable after the query, and even
    // the Look itself, is gone. logosAreWindowsBitmaps() relies on this when it reads from a
    // temporary Look.
    QList<QVariantList> rows(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // A statement that fails ends the whole run. If it gave an empty result instead, value()
        // would return an invalid QVariant, toInt() would make that 0, and a misspelt statement in
        // invariants_data() would pass as "no violations".
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        QList<QVariantList> out;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            out << row;
        }
        return out;
    }
    // Gives the first column of the first row, or an invalid QVariant when there is no row.
    // Callers convert with toInt(), which turns both an invalid value and SQL NULL into 0, so a
    // statement that checks for violations should be a COUNT(*), which yields a row even when
    // nothing matches.
    QVariant value(const QString &sql) const
    {
        const auto r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    // Every table's rows in key order, as text (the role's salt is random on purpose).
    QString dump() const
    {
        QString text;
        // Sorting tables by name and rows by rowid makes the text depend on content and insertion
        // order, not on the order in which tables were created. Each table needs a rowid for this;
        // one declared WITHOUT ROWID would make the inner statement fail and end the run.
        for (const auto &t : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                 "AND name <> 'ORVEN__SENHA_ROLE' ORDER BY name"))) {
            text += t.first().toString() + QLatin1Char('\n');
            for (const auto &row :
                 rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.first().toString()))) {
                QStringList fields;
                // NULL gets a marker of its own because toString() would give an empty string for
                // it, and a column that changed from NULL to '' would then go unnoticed.
                for (const auto &v : row)
                    fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                text += fields.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        }
        return text;
    }

private:
    QString m_name;
};

} // namespace

// Qt Test calls initTestCase() first and cleanupTestCase() last, and runs the other slots in
// between. A slot whose name ends in _data fills a table, and the slot of the same name without
// the suffix then runs once per row, so the two names must stay paired and the column names must
// match those given to QFETCH.
class tst_DemoGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameSeedSamePlant();
    void invariants_data();
    void invariants();
    void everyReportHasSomethingToShow_data();
    void everyReportHasSomethingToShow();
    void showcaseDay_data();
    void showcaseDay();
    void everyLineDayGivesThePhRegisterWork_data();
    void everyLineDayGivesThePhRegisterWork();
    void reportsReadReasonsAndHours_data();
    void reportsReadReasonsAndHours();
    void printedHoursArePositive();
    void logosAreWindowsBitmaps();
    void roleKeepsOnlyTheHash();
    void badOptionsWriteNothing_data();
    void badOptionsWriteNothing();
    void refusesAnExistingFile();
    void rolePasswordForm_data();
    void rolePasswordForm();
    void envFileIsPrivate();

private:
    QVariant embedded(const QString &sql);
    // Removed with its contents when the test object is destroyed. Being declared before
    // m_connection, it is also destroyed after it, so the file does not vanish under an open
    // connection.
    QTemporaryDir m_dir;
    QString m_path;
    // Optional because the connection can be made only at run time, after the file is generated
    // and the backend registered, and has to be dropped at a chosen moment in cleanupTestCase().
    std::optional<db::Connection> m_connection;
};

// The steps depend on each other: the file must exist and the backend be registered before a
// connection with the backend's prefix is opened, and the role and session settings belong to that
// open connection. A failure here makes Qt Test skip the test functions.
void tst_DemoGenerator::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("plant.db"));
    DemoGenerator(smallPlant()).generate(m_path);
    // The plant's routines as the reports call them, on the demo.
    plantdb::registerEmbeddedBackend();
    m_connection.emplace();
    m_connection->setDatabase(plantdb::EmbeddedBackend::Prefix + m_path);
    m_connection->setUserName(QStringLiteral("ORVEN"));
    m_connection->open();
    db::TempQuery role(*m_connection);
    // The password is put into the statement as a bare word, without quotes, so it has to be the
    // one smallPlant() passed to the generator and must contain no blank or punctuation.
    role.setSql(QStringLiteral("SET ROLE ORVEN_USER IDENTIFIED BY ") + Password);
    role.exec();
    db::TempQuery nls(*m_connection);
    // Session formatting matters to printedHoursArePositive(), whose TO_CHAR pattern prints the
    // session's decimal character.
    nls.setSql(QStringLiteral("BEGIN ORVEN.SET_NLS_PARAMETERS; END;"));
    nls.exec();
}

void tst_DemoGenerator::cleanupTestCase()
{
    // Drops the connection explicitly while the Qt application and the temporary directory still
    // exist, rather than leaving it to the destruction of the test object.
    m_connection.reset();
}

// Counterpart of Look::value() for statements that use schema-qualified names, NVL or the plant's
// packages, which plain SQLite does not know. An empty result becomes an invalid QVariant here
// too, so callers pass COUNT(*) statements.
QVariant tst_DemoGenerator::embedded(const QString &sql)
{
    db::TempQuery query(*m_connection);
    query.setSql(sql);
    const db::QueryResult result = query.open();
    return result.rows.isEmpty() ? QVariant() : result.rows.first().first();
}

// Compares the shared file, made with seed 7, with a second run of the same options and with a run
// of seed 8. A value in the dumped tables that came from the clock or an unseeded random source
// could break the first comparison; a generator that ignored its seed would break the second.
void tst_DemoGenerator::sameSeedSamePlant()
{
    const QString again = m_dir.filePath(QStringLiteral("again.db"));
    const QString other = m_dir.filePath(QStringLiteral("other.db"));
    DemoGenerator(smallPlant()).generate(again);
    DemoGenerator(smallPlant(8)).generate(other);
    const QString first = Look(m_path).dump();
    QCOMPARE(Look(again).dump(), first);
    QVERIFY(Look(other).dump() != first);
}

void tst_DemoGenerator::invariants_data()
{
    // Each statement counts the rows that break a rule the reports rely on.
    QTest::addColumn<QString>("violations");
    // Template for three rows: %1 is the address to follow, %2 the condition choosing the
    // carcasses. The LEFT JOINs keep a carcass whose address or chamber is missing, so that
    // C.ID_CAMARA IS NULL counts it; inner joins would drop the very rows that are wrong.
    const QString sideChamber =
        QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R "
                       "JOIN ORVEN_PEC__PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
                       "LEFT JOIN ORVEN_MAT__ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = %1 "
                       "LEFT JOIN ORVEN_MAT__CAMARA C ON C.ID_CAMARA = E.ID_CAMARA "
                       "LEFT JOIN ORVEN_MAT__ALMOXARIFADO W ON W.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO "
                       "WHERE %2 AND (C.ID_CAMARA IS NULL OR C.ATIVO <> 1 OR C.TIPO_CAMARA <> 'C' "
                       "OR W.CODIGO_EMPRESA <> R.CODIGO_EMPRESA)");
    QTest::newRow("primary side hangs in an active cooling chamber of its company")
        << sideChamber.arg(QStringLiteral("R.ID_ENDERECO_ALMOXARIFADO"), QStringLiteral("1 = 1"));
    // In a half-carcass company a B side without an address of its own hangs where the primary
    // side does, hence the COALESCE. The chamber check is then applied to the address that really
    // counts for that side.
    QTest::newRow("B side hangs in an active cooling chamber of its company") << sideChamber.arg(
        QStringLiteral("COALESCE(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO)"),
        QStringLiteral("P.UTILIZA_DESCLASSIFICACAO_BANDA = 1"));
    // A whole carcass may have no B-side address at all. Without the IS NOT NULL condition, the
    // LEFT JOINs would find no chamber for those carcasses and count them as violations.
    QTest::newRow("a whole carcass's B-side address, when left, is in a cooling chamber of its company")
        << sideChamber.arg(QStringLiteral("R.ID_ENDERECO_ALMOXARIFADO_B"),
                           QStringLiteral("P.UTILIZA_DESCLASSIFICACAO_BANDA <> 1 AND "
                                          "R.ID_ENDERECO_ALMOXARIFADO_B IS NOT NULL"));
    // COALESCE returns the first of the four columns that is set, so the result is non-NULL as
    // soon as one of them holds a value. All four must be empty for a whole carcass to pass.
    QTest::newRow("B-side typification and destinations only in half-carcass companies") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__PARAMETROS P "
        "ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA WHERE P.UTILIZA_DESCLASSIFICACAO_BANDA <> 1 AND "
        "COALESCE(R.ID_TIPIFICACAO_B, R.PROCEDENCIA_CAMARA_B, R.PROCEDENCIA_CLASSFINAL_B, "
        "R.PROCEDENCIA_PH_B) IS NOT NULL");
    // Both comparisons give 0 or 1 in SQLite, and a row is counted when they disagree. With
    // half-carcass mode on, 'AB' gives 1 <> 0 and is counted, while 'A' gives 1 <> 1 and is not.
    // With the mode off, 'A' gives 0 <> 1 and is counted. %1 is the table to check.
    const QString bands =
        QStringLiteral("SELECT COUNT(*) FROM %1 X JOIN ORVEN_PEC__REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = "
                       "X.ID_REGISTRO_ABATE "
                       "JOIN ORVEN_PEC__PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA WHERE "
                       "(P.UTILIZA_DESCLASSIFICACAO_BANDA = 1) <> (X.BANDA IN ('A', 'B'))");
    QTest::newRow("anomalies name the sides of the company's mode")
        << bands.arg(QStringLiteral("ORVEN_PEC__HISTORICO_ANOMALIA"));
    QTest::newRow("conformity names the sides of the company's mode")
        << bands.arg(QStringLiteral("ORVEN_PEC__CONFORMIDADE_DESTINO"));
    // Only 'B' selects the B-side typification; 'A' and the whole-carcass 'AB' both use the
    // primary one.
    QTest::newRow("rendering sides conform to no destination") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__CONFORMIDADE_DESTINO X JOIN ORVEN_PEC__REGISTRO_ABATE R "
        "ON R.ID_REGISTRO_ABATE = X.ID_REGISTRO_ABATE JOIN ORVEN_PEC__TIPIFICACAO_GADO T ON "
        "T.ID_TIPIFICACAO_GADO = CASE WHEN X.BANDA = 'B' THEN R.ID_TIPIFICACAO_B ELSE "
        "R.ID_TIPIFICACAO END WHERE T.GRAXARIA = 1");
    // The NULL test is needed separately: comparing NULL with a bound gives NULL, not true, so a
    // missing reading would otherwise not be counted.
    QTest::newRow("every reading lies between 5.4 and 7.0")
        << QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM "
                          "WHERE VALOR_PH IS NULL OR VALOR_PH < 5.4 OR VALOR_PH > 7.0");
    // Readings number their side 1 or 2, while anomalies and conformity rows use letters. Side 2
    // is looked up at the B-side address only in half-carcass companies. In the others both
    // readings belong to the primary address, even if the carcass still has a B-side address.
    QTest::newRow("a reading is taken in the opening of its side's chamber, date and line") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I "
        "JOIN ORVEN_PEC__HISTORICO_ABERTURA_CAMARA H ON H.ID_HISTORICO_ABERTURA_CAMARA = "
        "I.ID_HISTORICO_ABERTURA_CAMARA JOIN ORVEN_PEC__REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = "
        "I.ID_REGISTRO_ABATE JOIN ORVEN_PEC__LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
        "JOIN ORVEN_PEC__ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
        "JOIN ORVEN_PEC__PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
        "JOIN ORVEN_MAT__ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = CASE WHEN I.BANDA = 2 "
        "AND P.UTILIZA_DESCLASSIFICACAO_BANDA = 1 THEN COALESCE(R.ID_ENDERECO_ALMOXARIFADO_B, "
        "R.ID_ENDERECO_ALMOXARIFADO) ELSE R.ID_ENDERECO_ALMOXARIFADO END "
        "WHERE I.BANDA NOT IN (1, 2) OR H.ID_CAMARA <> E.ID_CAMARA OR H.DATA_ABATE <> R.DATA_ABATE "
        "OR H.ID_LINHA_PRODUCAO <> OC.ID_LINHA_PRODUCAO");
    // The dates are text of the form '2026-03-10 00:00:00', which sorts in time order, so plain <
    // works. The comparisons are strict: two steps at the same moment count as a violation.
    QTest::newRow("a chamber closes, then opens, then its readings are collected") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA WHERE NOT "
        "(DATA_ABATE < DATA_FECHAMENTO_CAMARA AND DATA_FECHAMENTO_CAMARA < DATA_ABERTURA_CAMARA "
        "AND DATA_ABERTURA_CAMARA < DATA_INICIO_COLETA AND DATA_INICIO_COLETA < DATA_FIM_COLETA) "
        "OR MATURACAO NOT IN (0, 1)");
    // The inner query keeps the chamber-days that break the rule and the outer one counts them.
    // Two openings for one line pass; a third opening, or two openings for different lines, makes
    // the group count.
    QTest::newRow("a chamber is opened at most twice a slaughter day, for one line") << QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT ID_CAMARA, DATA_ABATE FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA "
        "GROUP BY 1, 2 HAVING COUNT(*) > 2 OR COUNT(DISTINCT ID_LINHA_PRODUCAO) > 1)");
    QTest::newRow("every opening releases carcasses") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA H WHERE NOT EXISTS (SELECT 1 FROM "
        "ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I WHERE I.ID_HISTORICO_ABERTURA_CAMARA = "
        "H.ID_HISTORICO_ABERTURA_CAMARA)");
    // Both dates are at midnight, so the difference is a whole number of days. A lot of 9 March
    // with a carcass of 10 March gives 1 and passes; a difference of 2, or of -1 for a carcass
    // older than its lot, is counted.
    QTest::newRow("a carcass belongs to its line's company, on its lot's date or the day after")
        << QStringLiteral(
               "SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__LOTE_ABATE L ON "
               "L.ID_LOTE_ABATE = R.ID_LOTE_ABATE JOIN ORVEN_PEC__ORDEM_COMPRA_GADO OC ON "
               "OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO JOIN ORVEN_PCP__LINHA_PRODUCAO LP ON "
               "LP.ID_LINHA_PRODUCAO = OC.ID_LINHA_PRODUCAO WHERE LP.CODIGO_EMPRESA <> R.CODIGO_EMPRESA "
               "OR julianday(R.DATA_ABATE) - julianday(L.DATA) NOT IN (0, 1) "
               "OR LP.ATIVA <> 1 OR LP.TIPO_PROCESSO <> 'M'");
    // The chamber map reads the band mode of the order's company.
    QTest::newRow("an order of another company counts sides as the carcass's company does")
        << QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__LOTE_ABATE L ON "
                          "L.ID_LOTE_ABATE = R.ID_LOTE_ABATE JOIN ORVEN_PEC__ORDEM_COMPRA_GADO OC ON "
                          "OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO JOIN ORVEN_PEC__PARAMETROS PR ON "
                          "PR.CODIGO_EMPRESA = R.CODIGO_EMPRESA JOIN ORVEN_PEC__PARAMETROS PO ON "
                          "PO.CODIGO_EMPRESA = OC.CODIGO_EMPRESA "
                          "WHERE PR.UTILIZA_DESCLASSIFICACAO_BANDA <> PO.UTILIZA_DESCLASSIFICACAO_BANDA");
    // The company comes from the production line, not from the purchase order, because an order
    // can belong to another company than the line it is slaughtered on. Grouping by the order's
    // company would miss two lots with the same number on one company's lines.
    QTest::newRow("lot numbers are unique per slaughtering company and day") << QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT LP.CODIGO_EMPRESA, L.DATA, L.SEQUENCIA FROM "
        "ORVEN_PEC__LOTE_ABATE L JOIN ORVEN_PEC__ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = "
        "L.ID_ORDEM_COMPRA_GADO JOIN ORVEN_PCP__LINHA_PRODUCAO LP ON "
        "LP.ID_LINHA_PRODUCAO = OC.ID_LINHA_PRODUCAO GROUP BY 1, 2, 3 HAVING COUNT(*) > 1)");
    // Whatever refuses a carcass is on record for it: condemnation, line anomaly or documents.
    QTest::newRow("a refused carcass carries the anomaly it was refused for") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R WHERE R.RESULTADO_CLASSIFICACAO IN ('NR', 'NE') "
        "AND NOT EXISTS (SELECT 1 FROM ORVEN_PEC__HISTORICO_ANOMALIA A JOIN "
        "ORVEN_PEC__MOTIVO_DESCLASSIFICACAO M ON M.CODIGO = A.CODIGO_MOTIVO JOIN "
        "ORVEN_PEC__V_DESCRICAO_PONTO_CONTROLE V ON V.PONTO_CONTROLE = A.PONTO_CONTROLE "
        "WHERE A.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND M.SIGLA = R.MOTIVO_DESCLASSIFICACAO "
        "AND A.RESULTADO_CLASSIFICACAO = R.RESULTADO_CLASSIFICACAO AND V.ORDEM < 7)");
    // S turns each carcass into two candidate rows, A and B. A side without a typification finds
    // no match in T and drops out, which is what happens to B in whole-carcass companies. The
    // anomaly must then name the side itself, or 'AB' where sides are not told apart.
    QTest::newRow("a side sent to rendering carries its condemnation") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__PARAMETROS P ON "
        "P.CODIGO_EMPRESA = R.CODIGO_EMPRESA JOIN (SELECT 'A' SIDE UNION ALL SELECT 'B') S "
        "JOIN ORVEN_PEC__TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = CASE WHEN S.SIDE = 'B' THEN "
        "R.ID_TIPIFICACAO_B ELSE R.ID_TIPIFICACAO END WHERE T.GRAXARIA = 1 AND NOT EXISTS (SELECT 1 "
        "FROM ORVEN_PEC__HISTORICO_ANOMALIA A WHERE A.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND "
        "A.CODIGO_MOTIVO = 50 AND A.RESULTADO_CLASSIFICACAO = 'NR' AND A.BANDA = CASE WHEN "
        "P.UTILIZA_DESCLASSIFICACAO_BANDA = 1 THEN S.SIDE ELSE 'AB' END)");
    // Translates the reading's side into the anomaly's letters: 'AB' for a whole-carcass company
    // whatever the number, otherwise 1 to 'A' and 2 to 'B'. The pH statements in
    // reportsReadReasonsAndHours_data() use the same mapping and must stay in step.
    QTest::newRow("a refused reading is a pH anomaly of its side") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I JOIN ORVEN_PEC__REGISTRO_ABATE R "
        "ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE JOIN ORVEN_PEC__PARAMETROS P ON "
        "P.CODIGO_EMPRESA = R.CODIGO_EMPRESA WHERE I.RESULTADO_CLASSIFICACAO <> 'EX' AND NOT EXISTS "
        "(SELECT 1 FROM ORVEN_PEC__HISTORICO_ANOMALIA A WHERE A.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE "
        "AND A.PONTO_CONTROLE = 'PH' AND A.BANDA = CASE WHEN P.UTILIZA_DESCLASSIFICACAO_BANDA <> 1 THEN "
        "'AB' WHEN I.BANDA = 1 THEN 'A' ELSE 'B' END)");
    QTest::newRow("slaughter sequence is unique per line and day") << QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT OC.ID_LINHA_PRODUCAO, R.DATA_ABATE, R.SEQUENCIA_ABATE FROM "
        "ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__LOTE_ABATE L ON L.ID_LOTE_ABATE = "
        "R.ID_LOTE_ABATE JOIN ORVEN_PEC__ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = "
        "L.ID_ORDEM_COMPRA_GADO GROUP BY 1, 2, 3 HAVING COUNT(*) > 1)");
    QTest::newRow("foreign keys hold") << QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check");
}

void tst_DemoGenerator::invariants()
{
    QFETCH(QString, violations);
    QCOMPARE(Look(m_path).value(violations).toInt(), 0);
}

// The rows share one test, "greater than 0", so a higher minimum is written as a subtraction.
// COUNT(...) - 5 passes from six farms upwards, and COUNT(DISTINCT ...) - 1 passes when at least
// two different values occur.
void tst_DemoGenerator::everyReportHasSomethingToShow_data()
{
    // Each statement counts rows of a kind the reports must meet in a demo.
    QTest::addColumn<QString>("count");
    QTest::newRow("companies in half-carcass and whole-carcass mode") << QStringLiteral(
        "SELECT COUNT(DISTINCT UTILIZA_DESCLASSIFICACAO_BANDA) - 1 FROM ORVEN_PEC__PARAMETROS");
    // Counts the last day's lots for each active slaughter line and takes the smallest count, so a
    // single idle line gives 0 and fails. With no active line at all, MIN gives NULL, which also
    // becomes 0.
    QTest::newRow("every active slaughter line slaughters on the last day") << QStringLiteral(
        "SELECT MIN(N) FROM (SELECT (SELECT COUNT(*) FROM ORVEN_PEC__ORDEM_COMPRA_GADO OC JOIN "
        "ORVEN_PEC__LOTE_ABATE L ON L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO WHERE "
        "OC.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND L.DATA = '2026-03-10 00:00:00') N FROM "
        "ORVEN_PCP__LINHA_PRODUCAO LP WHERE LP.ATIVA = 1 AND LP.TIPO_PROCESSO = 'M')");
    QTest::newRow("lines that the line picker must not list") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PCP__LINHA_PRODUCAO WHERE ATIVA = 0 OR TIPO_PROCESSO <> 'M'");
    QTest::newRow("inactive cooling chambers")
        << QStringLiteral("SELECT COUNT(*) FROM ORVEN_MAT__CAMARA WHERE ATIVO = 0 AND TIPO_CAMARA = 'C'");
    QTest::newRow("users who see only some companies")
        << QStringLiteral("SELECT COUNT(*) FROM (SELECT USUARIO FROM ORVEN__USUARIO_EMPRESA GROUP BY USUARIO "
                          "HAVING COUNT(*) < (SELECT COUNT(*) FROM ORVEN_FIS__EMPRESA))");
    // Four codes are listed and 3 is subtracted, so four matching rows give 1 and pass, while
    // three give 0 and fail.
    QTest::newRow("the plant's usual destination codes") << QStringLiteral(
        "SELECT COUNT(*) - 3 FROM ORVEN_PEC__DESTINO_ABATE WHERE SIGLA IN ('UE', 'CHI', 'RUS', "
        "'LIS') AND TIPO_DESTINO = 'P' AND LIMITE_PH IS NOT NULL");
    QTest::newRow("sides sent to rendering") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__TIPIFICACAO_GADO T ON "
        "T.ID_TIPIFICACAO_GADO IN (R.ID_TIPIFICACAO, R.ID_TIPIFICACAO_B) WHERE T.GRAXARIA = 1 "
        "AND T.MOTIVO_DESCLASSIFICACAO IS NOT NULL");
    const QString anomalies = QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ANOMALIA A JOIN ORVEN_PEC__V_DESCRICAO_PONTO_CONTROLE V "
        "ON "
        "V.PONTO_CONTROLE = A.PONTO_CONTROLE WHERE A.RESULTADO_CLASSIFICACAO IN ('NR', 'NE') AND %1");
    QTest::newRow("non-conforming anomalies before order 7") << anomalies.arg(QStringLiteral("V.ORDEM < 7"));
    QTest::newRow("anomalies at order 7 and after") << anomalies.arg(QStringLiteral("V.ORDEM >= 7"));
    QTest::newRow("anomalies at the chamber") << anomalies.arg(QStringLiteral("A.PONTO_CONTROLE = 'CAM'"));
    QTest::newRow("pH anomalies") << anomalies.arg(QStringLiteral("A.PONTO_CONTROLE = 'PH'"));
    QTest::newRow("B sides in half-carcass mode")
        << QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__CONFORMIDADE_DESTINO WHERE BANDA = 'B'");
    QTest::newRow("whole carcasses") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__CONFORMIDADE_DESTINO WHERE BANDA = 'AB'");
    QTest::newRow("matured chamber openings")
        << QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA WHERE MATURACAO = 1");
    QTest::newRow("chamber openings without maturation")
        << QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA WHERE MATURACAO = 0");
    // Asks for more than 70 percent without dividing, since integer division would lose the
    // fraction. Of 100 readings, 71 in range give 710 > 700, which is 1 and passes; 70 give 700 >
    // 700, which is 0 and fails. An empty table gives NULL and fails too.
    QTest::newRow("most readings between 5.5 and 5.9")
        << QStringLiteral("SELECT SUM(VALOR_PH BETWEEN 5.5 AND 5.9) * 10 > COUNT(*) * 7 FROM "
                          "ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM");
    QTest::newRow("readings above every export limit") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE VALOR_PH > 6.4");
    QTest::newRow("readings refused for their destination")
        << QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE "
                          "RESULTADO_CLASSIFICACAO <> 'EX'");
    // The comparison with 'EX' yields 0 or 1, so COUNT(DISTINCT) is 2 when both outcomes occur and
    // the result is 1. Carcasses without a result are filtered out first.
    QTest::newRow("carcasses approved and refused") << QStringLiteral(
        "SELECT COUNT(DISTINCT RESULTADO_CLASSIFICACAO = 'EX') - 1 FROM ORVEN_PEC__REGISTRO_ABATE "
        "WHERE RESULTADO_CLASSIFICACAO IS NOT NULL");
    QTest::newRow("lots from several farms")
        << QStringLiteral("SELECT COUNT(DISTINCT ID_PROPRIEDADE_RURAL) - 5 FROM ORVEN_PEC__LOTE_ABATE");
    QTest::newRow("carcasses with and without an identification document")
        << QStringLiteral("SELECT COUNT(DISTINCT ID_DIA IS NULL) - 1 FROM ORVEN_PEC__REGISTRO_ABATE");
}

void tst_DemoGenerator::everyReportHasSomethingToShow()
{
    QFETCH(QString, count);
    QVERIFY2(Look(m_path).value(count).toInt() > 0, qPrintable(count));
}

void tst_DemoGenerator::showcaseDay_data()
{
    // The last day shows the cases a plant meets: each statement counts rows of one case, on the
    // last day, that must be there (some) or must not (none).
    QTest::addColumn<QString>("count");
    // Tells showcaseDay() how to read the count: true wants at least one row, false wants none. A
    // false row therefore selects the offenders, as the first one does with NOT BETWEEN.
    QTest::addColumn<bool>("some");
    // Follows both addresses of a carcass and counts distinct chambers per line. A line with no
    // carcass that day has 0 chambers, which lies outside 2 to 5, so an idle line is reported as
    // well.
    QTest::newRow("each slaughter line fills two to five chambers")
        << QStringLiteral(
               "SELECT COUNT(*) FROM ORVEN_PCP__LINHA_PRODUCAO LP WHERE LP.ATIVA = 1 AND LP.TIPO_PROCESSO = "
               "'M' "
               "AND (SELECT COUNT(DISTINCT E.ID_CAMARA) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN "
               "ORVEN_PEC__LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE JOIN "
               "ORVEN_PEC__ORDEM_COMPRA_GADO OC "
               "ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO JOIN ORVEN_MAT__ENDERECO_ALMOXARIFADO E "
               "ON "
               "E.ID_ENDERECO_ALMOXARIFADO IN (R.ID_ENDERECO_ALMOXARIFADO, R.ID_ENDERECO_ALMOXARIFADO_B) "
               "WHERE OC.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO AND R.DATA_ABATE = '2026-03-10 00:00:00') "
               "NOT BETWEEN 2 AND 5")
        << false;
    // Openings without readings are filtered out before grouping, so COUNT(*) = 2 means two
    // openings that both have some. Two distinct MATURACAO values among two rows mean that one is
    // matured and the other is not.
    QTest::newRow("a chamber opened twice, both openings with readings")
        << QStringLiteral(
               "SELECT COUNT(*) FROM (SELECT H.ID_CAMARA FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA H WHERE "
               "H.DATA_ABATE = '2026-03-10 00:00:00' AND EXISTS (SELECT 1 FROM "
               "ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I WHERE I.ID_HISTORICO_ABERTURA_CAMARA = "
               "H.ID_HISTORICO_ABERTURA_CAMARA) GROUP BY H.ID_CAMARA HAVING COUNT(*) = 2 "
               "AND COUNT(DISTINCT H.MATURACAO) = 2)")
        << true;
    QTest::newRow("a lot that crossed midnight")
        << QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__LOTE_ABATE L ON "
                          "L.ID_LOTE_ABATE = R.ID_LOTE_ABATE WHERE R.DATA_ABATE = '2026-03-10 00:00:00' "
                          "AND L.DATA = '2026-03-09 00:00:00'")
        << true;
    QTest::newRow("a whole carcass with a B-side address")
        << QStringLiteral(
               "SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__PARAMETROS P ON "
               "P.CODIGO_EMPRESA = R.CODIGO_EMPRESA WHERE P.UTILIZA_DESCLASSIFICACAO_BANDA <> 1 "
               "AND R.ID_ENDERECO_ALMOXARIFADO_B IS NOT NULL AND R.DATA_ABATE = '2026-03-10 00:00:00'")
        << true;
    QTest::newRow("a purchase order of another company on a line")
        << QStringLiteral(
               "SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE R JOIN ORVEN_PEC__LOTE_ABATE L ON "
               "L.ID_LOTE_ABATE = R.ID_LOTE_ABATE JOIN ORVEN_PEC__ORDEM_COMPRA_GADO OC ON "
               "OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO JOIN ORVEN_PCP__LINHA_PRODUCAO LP ON "
               "LP.ID_LINHA_PRODUCAO = OC.ID_LINHA_PRODUCAO WHERE OC.CODIGO_EMPRESA <> LP.CODIGO_EMPRESA "
               "AND R.DATA_ABATE = '2026-03-10 00:00:00'")
        << true;
}

void tst_DemoGenerator::showcaseDay()
{
    QFETCH(QString, count);
    QFETCH(bool, some);
    const int rows = Look(m_path).value(count).toInt();
    QVERIFY2(some ? rows > 0 : rows == 0, qPrintable(QString::number(rows)));
}

void tst_DemoGenerator::everyLineDayGivesThePhRegisterWork_data()
{
    // Each statement counts the line-days whose openings and readings lack what the row names.
    QTest::addColumn<QString>("violations");
    // Template that groups readings by line and slaughter day; %1 is what a group must satisfy,
    // and HAVING NOT keeps the groups that do not. The joins start from existing openings and
    // readings, so a line-day without them forms no group and cannot be reported here. The next
    // row covers lines without openings.
    const QString lineDays = QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT H.ID_LINHA_PRODUCAO, H.DATA_ABATE FROM "
        "ORVEN_PEC__HISTORICO_ABERTURA_CAMARA H JOIN ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I ON "
        "I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA JOIN ORVEN_PEC__REGISTRO_ABATE R "
        "ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE JOIN ORVEN_PEC__DESTINO_ABATE DA ON "
        "DA.ID_DESTINO_ABATE = I.ID_DESTINO_ABATE GROUP BY 1, 2 HAVING NOT (%1))");
    // The JOIN without a condition pairs each slaughter line with each day on which carcasses
    // exist, giving the full list of line-days that must have an opening.
    QTest::newRow("every slaughter line has openings every day") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PCP__LINHA_PRODUCAO LP JOIN (SELECT DISTINCT DATA_ABATE FROM "
        "ORVEN_PEC__REGISTRO_ABATE) D WHERE LP.ATIVA = 1 AND LP.TIPO_PROCESSO = 'M' AND NOT EXISTS "
        "(SELECT 1 FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA H WHERE H.ID_LINHA_PRODUCAO = "
        "LP.ID_LINHA_PRODUCAO AND H.DATA_ABATE = D.DATA_ABATE)");
    QTest::newRow("readings of both sides") << lineDays.arg(QStringLiteral("COUNT(DISTINCT I.BANDA) = 2"));
    QTest::newRow("readings approved and refused")
        << lineDays.arg(QStringLiteral("SUM(I.RESULTADO_CLASSIFICACAO = 'EX') > 0 AND "
                                       "SUM(I.RESULTADO_CLASSIFICACAO <> 'EX') > 0"));
    // The three ranges meet without a gap: 5.8 falls in the first, 5.9 and 6.2 in the second, 6.3
    // in the third. Each sum counts the readings in its range and must be above 0.
    QTest::newRow("pH below 5.8, up to 6.2 and above")
        << lineDays.arg(QStringLiteral("SUM(I.VALOR_PH <= 5.8) > 0 AND SUM(I.VALOR_PH > 5.8 AND "
                                       "I.VALOR_PH <= 6.2) > 0 AND SUM(I.VALOR_PH > 6.2) > 0"));
    QTest::newRow("openings with and without maturation")
        << lineDays.arg(QStringLiteral("COUNT(DISTINCT H.MATURACAO) = 2"));
    QTest::newRow("destinations with and without traceability class")
        << lineDays.arg(QStringLiteral("SUM(DA.CLASSIFICACAO_RASTREABILIDADE IS NULL) > 0 AND "
                                       "SUM(DA.CLASSIFICACAO_RASTREABILIDADE IS NOT NULL) > 0"));
    QTest::newRow("pH anomalies with a reason") << lineDays.arg(
        QStringLiteral("SUM(EXISTS (SELECT 1 FROM ORVEN_PEC__HISTORICO_ANOMALIA A JOIN "
                       "ORVEN_PEC__MOTIVO_DESCLASSIFICACAO M ON M.CODIGO = A.CODIGO_MOTIVO WHERE "
                       "A.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND A.PONTO_CONTROLE = 'PH')) > 0"));
    QTest::newRow("carcasses approved and refused")
        << lineDays.arg(QStringLiteral("SUM(R.RESULTADO_CLASSIFICACAO = 'EX') > 0 AND "
                                       "SUM(R.RESULTADO_CLASSIFICACAO IN ('NR', 'NE')) > 0"));
}

void tst_DemoGenerator::everyLineDayGivesThePhRegisterWork()
{
    QFETCH(QString, violations);
    QCOMPARE(Look(m_path).value(violations).toInt(), 0);
}

void tst_DemoGenerator::reportsReadReasonsAndHours_data()
{
    // Through the embedded database's routines, as the reports call them: each statement counts the
    // sides or readings that would print without a reason.
    QTest::addColumn<QString>("violations");
    // Builds one row per printed side: 'A' and 'B' for half-carcass companies, a single 'AB'
    // otherwise. It keeps the sides that have a refusing anomaly before order 7, where NVL gives a
    // control point missing from the view the order 0, so it is included. %1 then selects the
    // sides whose text comes out NULL.
    const QString sides = QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT R.ID_REGISTRO_ABATE, CASE WHEN P.UTILIZA_DESCLASSIFICACAO_BANDA = 1 "
        "THEN 'A' ELSE 'AB' END BANDA FROM ORVEN_PEC.REGISTRO_ABATE R JOIN ORVEN_PEC.PARAMETROS P ON "
        "P.CODIGO_EMPRESA = R.CODIGO_EMPRESA UNION ALL SELECT R.ID_REGISTRO_ABATE, 'B' FROM "
        "ORVEN_PEC.REGISTRO_ABATE R JOIN ORVEN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
        "WHERE P.UTILIZA_DESCLASSIFICACAO_BANDA = 1) S "
        "WHERE EXISTS (SELECT 1 FROM ORVEN_PEC.HISTORICO_ANOMALIA HA LEFT JOIN "
        "ORVEN_PEC.V_DESCRICAO_PONTO_CONTROLE V ON V.PONTO_CONTROLE = HA.PONTO_CONTROLE WHERE "
        "HA.ID_REGISTRO_ABATE = S.ID_REGISTRO_ABATE AND HA.BANDA = S.BANDA AND "
        "HA.RESULTADO_CLASSIFICACAO IN ('NR', 'NE') AND NVL(V.ORDEM, 0) < 7) AND %1");
    QTest::newRow("chamber map: a non-conforming side shows what disqualified it")
        << sides.arg(QStringLiteral("ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL("
                                    "S.ID_REGISTRO_ABATE, 'CAM', 0, 0, S.BANDA) IS NULL"));
    QTest::newRow("pH register: a refused reading shows its pH anomaly") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I JOIN ORVEN_PEC.REGISTRO_ABATE R "
        "ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE LEFT JOIN ORVEN_PEC.PARAMETROS P ON "
        "P.CODIGO_EMPRESA = R.CODIGO_EMPRESA WHERE I.RESULTADO_CLASSIFICACAO <> 'EX' AND "
        "ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, 1, "
        "CASE WHEN NVL(P.UTILIZA_DESCLASSIFICACAO_BANDA, 0) <> 1 THEN 'AB' WHEN I.BANDA = 1 THEN 'A' "
        "ELSE 'B' END) IS NULL");
    // Weaker than the row above on purpose of scope: one reading with a reason is enough for the
    // carcass, because the inner NOT EXISTS looks for a single non-NULL text. Refused carcasses
    // without readings are left out, as they have no line in which a reason could appear.
    QTest::newRow("pH register: a refused carcass shows a reason on one of its readings") << QStringLiteral(
        "SELECT COUNT(*) FROM ORVEN_PEC.REGISTRO_ABATE R LEFT JOIN ORVEN_PEC.PARAMETROS P ON "
        "P.CODIGO_EMPRESA = R.CODIGO_EMPRESA WHERE R.RESULTADO_CLASSIFICACAO IN ('NR', 'NE') AND "
        "EXISTS (SELECT 1 FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I WHERE I.ID_REGISTRO_ABATE = "
        "R.ID_REGISTRO_ABATE) AND NOT EXISTS (SELECT 1 FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I "
        "WHERE I.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND "
        "ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, 0, "
        "CASE WHEN NVL(P.UTILIZA_DESCLASSIFICACAO_BANDA, 0) <> 1 THEN 'AB' WHEN I.BANDA = 1 THEN 'A' "
        "ELSE 'B' END) IS NOT NULL)");
}

void tst_DemoGenerator::reportsReadReasonsAndHours()
{
    QFETCH(QString, violations);
    QCOMPARE(embedded(violations).toInt(), 0);
}

// The pH register's hour total of every opening: the time its carcasses spent in the cold.
void tst_DemoGenerator::printedHoursArePositive()
{
    db::TempQuery query(*m_connection);
    // The number carries hours before the decimal character and minutes after it, so 24 hours 30
    // minutes prints as 24,30 and REPLACE makes it 24:30. Only a comma is replaced; if the session
    // used a point, the pattern below would not match.
    query.setSql(QStringLiteral(
        "SELECT H.MATURACAO, REPLACE(TO_CHAR(ORVEN.HORAS(ORVEN.DIFERENCA_DATA_HORA(H.DATA_ABERTURA_CAMARA, "
        "H.DATA_FECHAMENTO_CAMARA)), 'FM999900D00'), ',', ':') TOTAL_HORAS "
        "FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA H"));
    const db::QueryResult result = query.open();
    // Without a minimum, an empty result would pass, because the loop below would have nothing to
    // check.
    QVERIFY(result.rows.size() > 8);
    // Anchored at both ends, with exactly two hour digits and minutes from 00 to 59. A minus sign,
    // a three-digit total or a decimal fraction such as 24:75 fails to match.
    const QRegularExpression clock(QStringLiteral("^(\\d\\d):[0-5]\\d$"));
    for (const auto &row : result.rows) {
        const QString printed = row.at(1).toString();
        const QRegularExpressionMatch match = clock.match(printed);
        QVERIFY2(match.hasMatch(), qPrintable(printed));
        // Chilled a day; matured a day and a half to two days.
        const int hours = match.captured(1).toInt();
        // Only the hour part is compared, so the upper bounds include the minutes that follow:
        // 29:59 passes for a chilled opening and 30:00 does not, while a matured one may reach
        // 49:59 but not start at 35:59.
        QVERIFY2(row.at(0).toInt() == 1 ? hours >= 36 && hours <= 49 : hours >= 20 && hours <= 29,
                 qPrintable(printed));
    }
}

void tst_DemoGenerator::logosAreWindowsBitmaps()
{
    const auto logos =
        Look(m_path).rows(QStringLiteral("SELECT CODIGO_EMPRESA, LOGOTIPO FROM ORVEN_FIS__EMPRESA"));
    QCOMPARE(logos.size(), 3);
    for (const auto &row : logos) {
        const QByteArray bytes = row.at(1).toByteArray();
        // Windows bitmap files begin with the two bytes "BM". Naming the format in loadFromData()
        // below makes Qt use its BMP reader, so an image of another type cannot pass by being
        // detected automatically.
        QVERIFY2(bytes.startsWith("BM"), qPrintable(row.at(0).toString()));
        QImage image;
        QVERIFY(image.loadFromData(bytes, "BMP"));
        QVERIFY(image.width() > 100 && image.height() > 40);
    }
}

// Checks both halves of the rule: the stored salt and hash accept the right password, and reject
// one that differs in its last digit, so a check that accepted everything would fail here.
void tst_DemoGenerator::roleKeepsOnlyTheHash()
{
    Look look(m_path);
    const auto row =
        look.rows(QStringLiteral("SELECT SALT, HASH_SENHA FROM ORVEN__SENHA_ROLE WHERE ROLE = 'ORVEN_USER'"));
    QCOMPARE(row.size(), 1);
    const plantdb::RolePassword stored(row.first().at(0).toString(), row.first().at(1).toString());
    QVERIFY(stored.matches(Password));
    QVERIFY(!stored.matches(QStringLiteral("DEJD4YNSDVVJT1QEO3SGSSI936987")));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the file instead of querying tables, so the password would be
    // found wherever it was written, including tables and columns no statement here names.
    QVERIFY(!file.readAll().contains(Password.toLatin1()));
}

// Each row has one bad option and keeps the others valid, so a refusal can be traced to that
// option.
void tst_DemoGenerator::badOptionsWriteNothing_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("heads");
    QTest::addColumn<QString>("password");
    QTest::newRow("no days") << 0 << 10 << Password;
    QTest::newRow("no head") << 1 << 0 << Password;
    QTest::newRow("more head than a plant kills") << 1 << 1000000 << Password;
    QTest::newRow("empty role password") << 1 << 10 << QString();
    QTest::newRow("lower-case role password") << 1 << 10 << Password.toLower();
    QTest::newRow("role password one short") << 1 << 10 << Password.left(28);
}

void tst_DemoGenerator::badOptionsWriteNothing()
{
    QFETCH(int, days);
    QFETCH(int, heads);
    QFETCH(QString, password);
    auto o = smallPlant();
    o.days = days;
    o.headsPerDay = heads;
    o.rolePassword = password;
    const QString path = m_dir.filePath(QStringLiteral("bad.db"));
    // The path is the same for all rows, which works because a refused run leaves no file behind.
    // The check after this one therefore also protects the following rows.
    QVERIFY_THROWS_EXCEPTION(db::Error, DemoGenerator(o).generate(path));
    QVERIFY(!QFile::exists(path));
}

void tst_DemoGenerator::refusesAnExistingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("mine.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("precious");
    // Closing flushes the text to disk before the generator meets the file. Reading it back
    // afterwards shows that the refusal came before the file was truncated or overwritten; the
    // exception alone would not prove that.
    file.close();
    QVERIFY_THROWS_EXCEPTION(db::Error, DemoGenerator(smallPlant()).generate(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
}

// The malformed rows each break one rule: the first character, the length on either side of 29, or
// the set of characters. The last three keep the length at 29, so the length check cannot be what
// refuses them.
void tst_DemoGenerator::rolePasswordForm_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("wellFormed");
    QTest::newRow("29 upper-case letters and digits") << Password << true;
    QTest::newRow("begins with a digit") << QStringLiteral("1EGK3AQEWYHPY3AZG6TVTOF083628") << false;
    QTest::newRow("28 characters") << Password.left(28) << false;
    QTest::newRow("30 characters") << Password + QLatin1Char('A') << false;
    QTest::newRow("a lower-case letter") << QStringLiteral("DEMO0PASSWORD0FOR0TESTS00000a") << false;
    // É is an upper-case letter to Unicode-aware tests such as QChar::isUpper(), so this row fails
    // if the form is checked with those instead of the plain range A to Z.
    QTest::newRow("an accented letter") << QStringLiteral("DEMO0PASSWORD0FOR0TESTS00000É") << false;
    QTest::newRow("a blank") << QStringLiteral("DEMO0PASSWORD0FOR0TESTS 00001") << false;
}

void tst_DemoGenerator::rolePasswordForm()
{
    QFETCH(QString, password);
    QFETCH(bool, wellFormed);
    QCOMPARE(plantdb::DemoRolePassword::isWellFormed(password), wellFormed);
    // One draw could be well formed by luck, so fifty are tried, and again for each data row: 7
    // rows make 350 passwords. This ties generate() to the same rules that isWellFormed()
    // enforces.
    for (int i = 0; i < 50; ++i)
        QVERIFY(plantdb::DemoRolePassword::isWellFormed(plantdb::DemoRolePassword::generate()));
}

void tst_DemoGenerator::envFileIsPrivate()
{
    const QString path = m_dir.filePath(QStringLiteral("old.env"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // This value is 38 characters against 29 for the new one, so writing the new line over the old
    // file without truncating it would leave a visible tail.
    old.write("ORVEN_ROLE_PASSWORD=SOMETHINGOLDANDMUCHLONGERTHANTHENEWONE\n");
    old.close();
    // Group and others may read the old file. If the new file took over these permissions, the
    // exact comparison below would fail.
    QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));

    // The secret goes to a new owner-only file beside the old one, which stays as it was until the
    // caller renames the new one over it.
    const QString temporary = plantdb::DemoRolePassword::writeTemporaryEnvFile(path, Password);
    QVERIFY(plantdb::DemoRolePassword::isLeftoverOf(path, temporary));
    // Staying in the same directory keeps both names on one file system, where a rename can
    // replace the old file in a single step instead of copying.
    QCOMPARE(QFileInfo(temporary).path(), QFileInfo(path).path());
    // Compares the complete set of flags, so an extra bit for group or others fails. Qt reports
    // the rights of the current user separately from those of the owner; the test owns the file,
    // so both pairs are expected.
    QCOMPARE(QFile::permissions(temporary),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile file(temporary);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("ORVEN_ROLE_PASSWORD=") + Password.toLatin1() + '\n');
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("ORVEN_ROLE_PASSWORD=SOMETHINGOLDANDMUCHLONGERTHANTHENEWONE\n"));

    // A name that merely starts with the path and ends in .tmp is not a leftover, nor is one with
    // something added after .tmp. The exception is -journal, the suffix SQLite gives the rollback
    // journal beside a database. A looser match could claim a file that belongs to the user.
    QVERIFY(!plantdb::DemoRolePassword::isLeftoverOf(path, path + QStringLiteral(".notes.tmp")));
    QVERIFY(!plantdb::DemoRolePassword::isLeftoverOf(path, path + QStringLiteral(".0123abcd.tmp.bak")));
    QVERIFY(plantdb::DemoRolePassword::isLeftoverOf(path, path + QStringLiteral(".0123abcd.tmp-journal")));
}

// Supplies main() and runs the class. The .moc include after it is needed because a Q_OBJECT class
// is defined in this source file rather than in a header; without it the generated meta-object
// code would be missing at link time.
QTEST_MAIN(tst_DemoGenerator)
#include "tst_demogenerator.moc"
