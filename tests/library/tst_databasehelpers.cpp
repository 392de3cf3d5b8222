#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/databasehelpers.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"

#include <QTemporaryDir>
#include <QTest>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

// A staging key no other list of the library uses.
constexpr int TestKey = 9;

struct StagedRow
{
    QVariant numero;
    QVariant caracter;
    QVariant data;
};

QList<StagedRow> staged(int key)
{
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(QStringLiteral("SELECT NUMERO, CARACTER, DATA FROM ORVEN.CLAUSULA_IN WHERE CHAVE = :k"));
    query.bindInteger(QStringLiteral("k"), key);
    db::DataSet &data = query.openDataSet();
    QList<StagedRow> rows;
    for (data.first(); !data.eof(); data.next())
        rows.append({data.field(0).asVariant(), data.field(1).asVariant(), data.field(2).asVariant()});
    return rows;
}

} // namespace

class tst_DatabaseHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void insertClausulaInPicksTheColumnByTag_data();
    void insertClausulaInPicksTheColumnByTag();
    void insertClausulaInRejectsOtherTags_data();
    void insertClausulaInRejectsOtherTags();
    void clearClausulaInClearsOnlyItsKey();
    void replaceAllText_data();
    void replaceAllText();
    void replaceInSQL_data();
    void replaceInSQL();
    void logoOfTheCurrentCompany_data();
    void logoOfTheCurrentCompany();
    void serverClock();

private:
    QTemporaryDir m_dir;
};

void tst_DatabaseHelpers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QString serverName;
    {
        FixtureBuilder fb(m_dir.filePath(QStringLiteral("plant.db")));
        fb.company(12).logo(FixtureBuilder::bitmap(QColor(0, 128, 0), 40, 20));
        fb.company(13);
        fb.company(14).logo(QByteArray("not a bitmap at all"));
        serverName = fb.serverName();
    }
    Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                .arg(serverName, FixtureBuilder::User));
}

void tst_DatabaseHelpers::cleanupTestCase()
{
    Library::exit();
}

void tst_DatabaseHelpers::init()
{
    ClearClausulaIn(TestKey);
    Global_Library->SetEmpresa(12);
}

void tst_DatabaseHelpers::insertClausulaInPicksTheColumnByTag_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    const QDateTime stamp(QDate(2026, 3, 2), QTime(10, 20, 30));
    QTest::newRow("32-bit integer -> NUMERO") << QVariant(int(42)) << "NUMERO" << QVariant(42);
    QTest::newRow("16-bit integer -> NUMERO") << QVariant::fromValue(short(-7)) << "NUMERO" << QVariant(-7);
    QTest::newRow("unsigned 8-bit -> NUMERO") << QVariant::fromValue(uchar(200)) << "NUMERO" << QVariant(200);
    QTest::newRow("64-bit float -> NUMERO") << QVariant(2.5) << "NUMERO" << QVariant(2.5);
    QTest::newRow("32-bit float -> NUMERO") << QVariant(0.25f) << "NUMERO" << QVariant(0.25);
    QTest::newRow("Unicode text -> CARACTER")
        << QVariant(QStringLiteral("União")) << "CARACTER" << QVariant(QStringLiteral("União"));
    QTest::newRow("8-bit text -> CARACTER")
        << QVariant(QByteArray("UE")) << "CARACTER" << QVariant(QStringLiteral("UE"));
    QTest::newRow("date-time -> DATA") << QVariant(stamp) << "DATA" << QVariant(stamp);
    QTest::newRow("date -> DATA") << QVariant(QDate(2026, 3, 2)) << "DATA"
                                  << QVariant(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
}

void tst_DatabaseHelpers::insertClausulaInPicksTheColumnByTag()
{
    QFETCH(QVariant, value);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    InsertClausulaIn(TestKey, value);
    const QList<StagedRow> rows = staged(TestKey);
    QCOMPARE(rows.size(), 1);
    const StagedRow &row = rows.first();
    QCOMPARE(row.numero.isNull(), column != QLatin1String("NUMERO"));
    QCOMPARE(row.caracter.isNull(), column != QLatin1String("CARACTER"));
    QCOMPARE(row.data.isNull(), column != QLatin1String("DATA"));
    if (column == QLatin1String("NUMERO"))
        QCOMPARE(row.numero.toDouble(), stored.toDouble());
    else if (column == QLatin1String("CARACTER"))
        QCOMPARE(row.caracter.toString(), stored.toString());
    else
        QCOMPARE(row.data.toDateTime(), stored.toDateTime());
}

void tst_DatabaseHelpers::insertClausulaInRejectsOtherTags_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty") << QVariant();
    QTest::newRow("null") << QVariant::fromValue(nullptr);
    QTest::newRow("boolean") << QVariant(true);
    QTest::newRow("signed 8-bit") << QVariant::fromValue<signed char>(5);
    QTest::newRow("unsigned 16-bit") << QVariant::fromValue(ushort(5));
    QTest::newRow("unsigned 32-bit") << QVariant(uint(5));
    QTest::newRow("64-bit integer") << QVariant(qlonglong(5));
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("UE")});
}

void tst_DatabaseHelpers::insertClausulaInRejectsOtherTags()
{
    QFETCH(QVariant, value);
    InsertClausulaIn(TestKey, 1);
    try {
        InsertClausulaIn(TestKey, value);
        QFAIL("the value should have been refused");
    } catch (const db::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
    }
    QCOMPARE(staged(TestKey).size(), 1);
}

void tst_DatabaseHelpers::clearClausulaInClearsOnlyItsKey()
{
    ClearClausulaIn(TestKey + 1);
    InsertClausulaIn(TestKey, 3);
    InsertClausulaIn(TestKey, 4);
    InsertClausulaIn(TestKey + 1, QStringLiteral("UE"));
    ClearClausulaIn(TestKey);
    QCOMPARE(staged(TestKey).size(), 0);
    QCOMPARE(staged(TestKey + 1).size(), 1);
    ClearClausulaIn(TestKey); // a key without rows
    QCOMPARE(staged(TestKey + 1).size(), 1);
    ClearClausulaIn(TestKey + 1);
}

void tst_DatabaseHelpers::replaceAllText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("every double hyphen") << "a--b--c"
                                         << "--"
                                         << "+"
                                         << "a+b+c";
    QTest::newRow("substring absent") << "a--b"
                                      << "**"
                                      << "+"
                                      << "a--b";
    QTest::newRow("no overlap, no second pass") << "aaaa"
                                                << "aa"
                                                << "a"
                                                << "aa";
    QTest::newRow("replacement never searched again") << "ab"
                                                      << "a"
                                                      << "aa"
                                                      << "aab";
    QTest::newRow("case-sensitive") << "Aa"
                                    << "a"
                                    << "x"
                                    << "Ax";
    QTest::newRow("empty substring leaves the text") << "abc"
                                                     << ""
                                                     << "x"
                                                     << "abc";
    QTest::newRow("occurrence at both ends") << "--a--"
                                             << "--"
                                             << ""
                                             << "a";
}

void tst_DatabaseHelpers::replaceAllText()
{
    QFETCH(QString, text);
    QFETCH(QString, sub);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(ReplaceAllText(text, sub, replacement), result);
}

void tst_DatabaseHelpers::replaceInSQL_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    const QString marker = QStringLiteral("/*FILTRO_ID_CAMARAS*/");
    QTest::newRow("marker on its own line")
        << QStringList{"SELECT *", "  FROM T", " WHERE 1 = 1" + marker}
        << QStringList{"SELECT *", "  FROM T", " WHERE 1 = 1 AND ID_CAMARA IN (3, 4)"};
    QTest::newRow("marker twice on one line and on another")
        << QStringList{marker + marker, marker}
        << QStringList{" AND ID_CAMARA IN (3, 4) AND ID_CAMARA IN (3, 4)", " AND ID_CAMARA IN (3, 4)"};
    QTest::newRow("no marker leaves the text")
        << QStringList{"SELECT 1", "FROM DUAL"} << QStringList{"SELECT 1", "FROM DUAL"};
    QTest::newRow("marker split across lines is not found")
        << QStringList{"WHERE /*FILTRO_ID", "_CAMARAS*/"} << QStringList{"WHERE /*FILTRO_ID", "_CAMARAS*/"};
}

void tst_DatabaseHelpers::replaceInSQL()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    db::TempQuery query(Global_Library->DBXConnection);
    query.sql() = lines;
    ReplaceInSQL(query, QStringLiteral("/*FILTRO_ID_CAMARAS*/"), QStringLiteral(" AND ID_CAMARA IN (3, 4)"));
    QCOMPARE(query.sql(), expected);
}

void tst_DatabaseHelpers::logoOfTheCurrentCompany_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<bool>("hasLogo");
    QTest::newRow("company with a bitmap") << 12.0 << true;
    QTest::newRow("company whose logo is null") << 13.0 << false;
    QTest::newRow("logo that is not a bitmap") << 14.0 << false;
    QTest::newRow("company without a row") << 99.0 << false;
}

void tst_DatabaseHelpers::logoOfTheCurrentCompany()
{
    QFETCH(double, company);
    QFETCH(bool, hasLogo);
    Global_Library->SetEmpresa(company);
    library::Messages::Recorder messages;
    const QImage logo = GetLogotipoEmpresa();
    QCOMPARE(!logo.isNull(), hasLogo);
    if (hasLogo) {
        QCOMPARE(logo.size(), QSize(40, 20));
        QCOMPARE(logo.pixelColor(5, 5), QColor(0, 128, 0));
    }
    QVERIFY(messages.messages().isEmpty());
}

void tst_DatabaseHelpers::serverClock()
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime server = GetDataHoraServidor();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY2(server >= before && server <= after, qPrintable(server.toString(Qt::ISODate)));
}

QTEST_MAIN(tst_DatabaseHelpers)
#include "tst_databasehelpers.moc"
