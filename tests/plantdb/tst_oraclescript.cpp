/*
 * Compares the embedded schema with the Oracle scripts as plain text, running neither in a
 * database. Regular expressions reduce each script to maps of table, column and type, with names
 * brought to one spelling, so the tests can compare them directly. The setup parses both sides
 * once into members that the later tests only read, and the data function for columns builds its
 * rows from them. Package routines are counted as substrings, and the grant script is parsed in
 * its own test and compared with the authorizer's table.
 */
#include "plantdb/plantauthorizer.h"
#include "plantdb/plantschema.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The embedded schema and the Oracle script a plant runs must describe the same tables, columns and
// types, or a statement tested here fails there.
class tst_OracleScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameTables();
    void sameColumnsAndTypes_data();
    void sameColumnsAndTypes();
    void sameViews();
    void packagesDeclareEveryRoutine_data();
    void packagesDeclareEveryRoutine();
    void embeddedRoleGrantsWhatTheGrantScriptGrants();

private:
    using Columns = QMap<QString, QString>; // column -> declared type without blanks
    static QMap<QString, Columns> tables(const QString &script);
    static QSet<QString> views(const QString &script);
    static QString oracleName(QString name);

    // Keyed by the Oracle spelling of the name, so both maps can be looked up with the same key.
    QMap<QString, Columns> m_embedded;
    QMap<QString, Columns> m_oracle;
    QString m_embeddedScript;
    QString m_oracleScript;
    QString m_packages;
};

namespace {

// Gives an empty string when the file cannot be opened, the same as for an empty file, so a caller
// must check for emptiness before it compares anything.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// ORVEN_PEC__LOTE_ABATE is the embedded form of ORVEN_PEC.LOTE_ABATE.
QString tst_OracleScript::oracleName(QString name)
{
    // Upper case comes first because the pattern below matches capitals only. A name without a
    // known schema and two underscores keeps its form: DUAL stays DUAL, and a name already written
    // with a dot is unchanged.
    name = name.toUpper();
    static const QRegularExpression schema(QStringLiteral("^(ORVEN(?:_PEC|_PCP|_FIS|_MAT|_VEN)?)__"));
    return name.replace(schema, QStringLiteral("\\1."));
}

QMap<QString, tst_OracleScript::Columns> tst_OracleScript::tables(const QString &script)
{
    // The body of a table ends at the first line that begins with a closing parenthesis, so the
    // ones inside types such as NUMBER(10) do not cut it short. An indented closing parenthesis
    // would let the match run on into later statements.
    static const QRegularExpression table(
        QStringLiteral(
            R"(CREATE\s+(?:GLOBAL\s+)?(?:TEMP(?:ORARY)?\s+)?TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(\S+)\s*\((.*?)\n\))"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    // Reads one column from the start of a line, so the scripts must keep each column on a line of
    // its own. What follows the type, such as NOT NULL or a default, is not compared.
    static const QRegularExpression column(QStringLiteral(R"(^(\w+)\s+(\w+(?:\s*\([^)]*\))?))"));
    // The word boundary keeps a column such as UNIQUE_ID from being taken for a constraint.
    static const QRegularExpression constraint(
        QStringLiteral("^(PRIMARY|CONSTRAINT|UNIQUE|FOREIGN|CHECK)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QMap<QString, Columns> result;
    for (const QRegularExpressionMatch &m : table.globalMatch(script)) {
        Columns columns;
        for (QString line : m.captured(2).split(QLatin1Char('\n'))) {
            line = line.section(QStringLiteral("--"), 0, 0).trimmed();
            if (line.isEmpty() || constraint.match(line).hasMatch())
                continue;
            const QRegularExpressionMatch c = column.match(line);
            // Blanks inside the type are dropped: "number(10, 2)" and "NUMBER(10,2)" both become
            // NUMBER(10,2).
            if (c.hasMatch())
                columns.insert(c.captured(1).toUpper(), c.captured(2).toUpper().remove(QLatin1Char(' ')));
        }
        result.insert(oracleName(m.captured(1)), columns);
    }
    return result;
}

QSet<QString> tst_OracleScript::views(const QString &script)
{
    // The name must follow VIEW directly, since the next word is taken as the name whatever it is.
    static const QRegularExpression view(QStringLiteral(R"(CREATE\s+(?:OR\s+REPLACE\s+)?VIEW\s+(\S+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    QSet<QString> result;
    for (const QRegularExpressionMatch &m : view.globalMatch(script))
        result.insert(oracleName(m.captured(1)));
    return result;
}

void tst_OracleScript::initTestCase()
{
    m_embeddedScript = plantdb::schemaScript() + plantdb::sessionTablesScript();
    m_oracleScript = readFile(QStringLiteral(ORVEN_PLANTDB_SOURCE_DIR "/oracle/orven_schema.sql"));
    m_packages = readFile(QStringLiteral(ORVEN_PLANTDB_SOURCE_DIR "/oracle/orven_packages.sql"));
    QVERIFY(!m_oracleScript.isEmpty());
    QVERIFY(!m_packages.isEmpty());
    m_embedded = tables(m_embeddedScript);
    m_oracle = tables(m_oracleScript);
    // Only the embedded database needs these: Oracle has DUAL, and roles carry their own passwords.
    m_embedded.remove(QStringLiteral("DUAL"));
    m_embedded.remove(QStringLiteral("ORVEN.SENHA_ROLE"));
    // Guards the patterns themselves: if they stopped matching, both maps would be empty and
    // compare equal.
    QVERIFY(m_embedded.size() > 15);
}

void tst_OracleScript::sameTables()
{
    // Map keys come out sorted, so the order of the tables in the scripts does not matter.
    const QStringList embedded = m_embedded.keys();
    const QStringList oracle = m_oracle.keys();
    QCOMPARE(embedded, oracle);
}

void tst_OracleScript::sameColumnsAndTypes_data()
{
    QTest::addColumn<QString>("table");
    // A table found only in the Oracle script gets no row here; sameTables reports it.
    for (const QString &name : m_embedded.keys())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_OracleScript::sameColumnsAndTypes()
{
    QFETCH(QString, table);
    const Columns embedded = m_embedded.value(table);
    const Columns oracle = m_oracle.value(table);
    // A missing table yields an empty map, and two empty maps would pass the comparisons below.
    QVERIFY(!embedded.isEmpty());
    QCOMPARE(embedded.keys(), oracle.keys());
    // The column name is joined to both types so that a failure shows which column differs.
    for (auto it = embedded.cbegin(); it != embedded.cend(); ++it)
        QCOMPARE(it.key() + QLatin1Char(' ') + oracle.value(it.key()),
                 it.key() + QLatin1Char(' ') + it.value());
}

void tst_OracleScript::sameViews()
{
    QCOMPARE(views(m_embeddedScript), views(m_oracleScript));
    QVERIFY(views(m_oracleScript).contains(QStringLiteral("ORVEN_PEC.V_DESCRICAO_PONTO_CONTROLE")));
}

void tst_OracleScript::packagesDeclareEveryRoutine_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::newRow("company") << "PROCEDURE SET_EMPRESA";
    QTest::newRow("current company") << "FUNCTION GET_EMPRESA";
    QTest::newRow("session settings") << "PROCEDURE ORVEN.SET_NLS_PARAMETERS";
    QTest::newRow("permission") << "FUNCTION ORVEN.PERMISSAO_EMPRESA";
    QTest::newRow("duration") << "FUNCTION ORVEN.DIFERENCA_DATA_HORA";
    QTest::newRow("hours") << "FUNCTION ORVEN.HORAS";
    // The parenthesis ends the name: without it, CONCATENA_DESTINO_CAMARA would count as a
    // declaration of this one too.
    QTest::newRow("destinations") << "FUNCTION CONCATENA_DESTINO(";
    QTest::newRow("destinations at the chamber") << "FUNCTION CONCATENA_DESTINO_CAMARA(";
    QTest::newRow("anomalies at a point") << "FUNCTION CONCATENA_ANOMALIAS_PONTO_CTRL(";
    QTest::newRow("anomalies after a point") << "FUNCTION CONCAT_ANOMALIAS_MAIOR_Q_PONTO(";
    QTest::newRow("traced head") << "FUNCTION TOTAL_ABATIDO_RASTREADO(";
    QTest::newRow("farmer") << "FUNCTION NOME_PECUARISTA_LOTE(";
    QTest::newRow("farm") << "FUNCTION PROPRIEDADE_RURAL_LOTE(";
}

void tst_OracleScript::packagesDeclareEveryRoutine()
{
    QFETCH(QString, declaration);
    // Declared in the package header and defined in its body.
    QVERIFY2(
        m_packages.count(declaration) >=
            (declaration.startsWith("PROCEDURE ORVEN.") || declaration.startsWith("FUNCTION ORVEN.") ? 1 : 2),
        qPrintable(declaration));
}

// The embedded database enforces the role from its own table of grants; a grant added to or taken
// from the plant's script must change that table too.
void tst_OracleScript::embeddedRoleGrantsWhatTheGrantScriptGrants()
{
    const QString script = readFile(QStringLiteral(ORVEN_PLANTDB_SOURCE_DIR "/oracle/orven_grants.sql"));
    QVERIFY(!script.isEmpty());
    static const QRegularExpression grant(
        QStringLiteral(R"(^\s*GRANT\s+(.+?)\s+ON\s+(\S+)\s+TO\s+(\S+)\s*;)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QMap<QString, QStringList> granted;
    for (const QRegularExpressionMatch &m : grant.globalMatch(script)) {
        // A grant to another grantee fails the test, because the map has no place for the grantee
        // and would mix its privileges with the role's.
        QVERIFY2(m.captured(3).compare(QLatin1String("ORVEN_USER"), Qt::CaseInsensitive) == 0,
                 qPrintable(m.captured(0)));
        // Several grants on one object gather in one list. Sorting makes their order irrelevant:
        // "SELECT, INSERT" becomes INSERT, SELECT, and the authorizer's lists must be sorted the
        // same way to compare equal.
        QStringList &privileges = granted[m.captured(2).toUpper()];
        for (const QString &p : m.captured(1).split(QLatin1Char(',')))
            privileges.append(p.trimmed().toUpper());
        privileges.sort();
    }
    QVERIFY(granted.size() > 20);
    QCOMPARE(plantdb::PlantAuthorizer::roleGrants(), granted);
    // Every granted table and view exists in both schemas.
    for (auto it = granted.cbegin(); it != granted.cend(); ++it) {
        // Objects granted without SELECT, for instance with EXECUTE alone, are not looked up among
        // tables and views.
        if (it.value().contains(QLatin1String("SELECT")))
            QVERIFY2(m_embedded.contains(it.key()) || views(m_embeddedScript).contains(it.key()),
                     qPrintable(it.key()));
    }
}

QTEST_GUILESS_MAIN(tst_OracleScript)
#include "tst_oraclescript.moc"
