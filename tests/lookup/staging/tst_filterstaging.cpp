/*
 * Runs the filter staging steps against a fixture database and reads back the rows they leave in
 * ORVEN.CLAUSULA_IN. The suite setup writes the database file and opens the global connection that
 * staged() queries, so no staging check works before it. A step is judged on two results: the rows
 * under its own key, and the flag and summary text it puts in FilterFields. The fields are new in
 * each staging test, but the table is shared, and its rows stay until a step rewrites them.
 */
#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/staging/filterstaging.h"
#include "plantdb/fixturebuilder.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

// The column name is spliced into the SQL because a bind variable cannot stand for an identifier;
// the key is bound. Ordering by ROWID lets callers compare rows in the order the box lines were
// given.
QVariantList staged(int key, const QString &column)
{
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(
        QStringLiteral("SELECT %1 FROM ORVEN.CLAUSULA_IN WHERE CHAVE = :k ORDER BY ROWID").arg(column));
    query.bindInteger(QStringLiteral("k"), key);
    db::DataSet &data = query.openDataSet();
    QVariantList values;
    for (data.first(); !data.eof(); data.next())
        values.append(data.field(0).asVariant());
    return values;
}

QVariantList ints(const QList<int> &list)
{
    QVariantList out;
    for (int v : list)
        out.append(v);
    return out;
}

} // namespace

class tst_FilterStaging : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void lotLines_data();
    void lotLines();
    void badLotLineKeepsWhatWasStaged();
    void destinationsStagedExactlyAsTyped();
    void chambersUseTheirOwnKeyAndFields();
    void eachStepRewritesItsListCompletely();
    void lineToInteger_data();
    void lineToInteger();
    void boxLinesIgnoreTheFinalLineBreak();

private:
    QTemporaryDir m_dir;
};

void tst_FilterStaging::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The password travels through the environment, since the connection string below carries only
    // server, user and company.
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QString serverName;
    {
        // The inner scope destroys the builder before the connection is opened; only the server
        // name outlives it.
        FixtureBuilder fb(m_dir.filePath(QStringLiteral("plant.db")));
        fb.company(12);
        serverName = fb.serverName();
    }
    Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                .arg(serverName, FixtureBuilder::User));
}

void tst_FilterStaging::cleanupTestCase()
{
    Library::exit();
}

void tst_FilterStaging::lotLines_data()
{
    QTest::addColumn<QStringList>("box");
    QTest::addColumn<QList<int>>("staged");
    QTest::addColumn<qint16>("flag");
    QTest::addColumn<QString>("summary");
    QTest::newRow("blank lines skipped")
        << QStringList{"12", "", "7"} << QList<int>{12, 7} << qint16(1) << "12, 7";
    QTest::newRow("empty box") << QStringList{} << QList<int>{} << qint16(0) << "<Todas>";
    QTest::newRow("only blanks") << QStringList{"  ", "\t"} << QList<int>{} << qint16(0) << "<Todas>";
    // The number is converted but the summary keeps the typed text: " 12" stages 12 and shows "
    // 12".
    QTest::newRow("leading blank accepted and kept in the summary")
        << QStringList{" 12"} << QList<int>{12} << qint16(1) << " 12";
    QTest::newRow("negative lot") << QStringList{"-3"} << QList<int>{-3} << qint16(1) << "-3";
}

void tst_FilterStaging::lotLines()
{
    QFETCH(QStringList, box);
    QFETCH(QList<int>, staged);
    QFETCH(qint16, flag);
    QFETCH(QString, summary);
    FilterFields fields;
    // A stale summary makes the empty-box rows prove that the step overwrites the field with
    // <Todas> rather than leaving it alone.
    fields.listaLoteFiltro = QStringLiteral("left over from the last run");
    staging::stageLots(box, fields);
    // The :: is needed because QFETCH declared a local variable named staged, which hides the
    // function.
    QCOMPARE(::staged(staging::LotKey, QStringLiteral("NUMERO")), ints(staged));
    QCOMPARE(fields.filtrarLote, flag);
    QCOMPARE(fields.listaLoteFiltro, summary);
}

void tst_FilterStaging::badLotLineKeepsWhatWasStaged()
{
    FilterFields fields;
    try {
        staging::stageLots({"5", "12 ", "7"}, fields);
        QFAIL("a lot line with a trailing blank must not convert");
    } catch (const db::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("'12 ' não é um número inteiro válido"));
    }
    // Lines are staged one by one: 5 is already in when "12 " throws, and 7 is never reached. The
    // flag is set by then too.
    QCOMPARE(staged(staging::LotKey, QStringLiteral("NUMERO")), ints({5}));
    QCOMPARE(fields.filtrarLote, qint16(1));
}

void tst_FilterStaging::destinationsStagedExactlyAsTyped()
{
    FilterFields fields;
    // Blanks around a code are data here, so "RUS " is stored with its trailing blank, which a lot
    // line would reject. Only the empty line is dropped.
    staging::stageDestinations({" UE", "CHI", "", "RUS "}, fields);
    QCOMPARE(staged(staging::DestinationKey, QStringLiteral("CARACTER")),
             (QVariantList{QStringLiteral(" UE"), QStringLiteral("CHI"), QStringLiteral("RUS ")}));
    QCOMPARE(fields.filtrarProcedencia, qint16(1));
    QCOMPARE(fields.listaProcedenciaFiltro, QStringLiteral(" UE, CHI, RUS "));
    QCOMPARE(fields.filtrarLote, qint16(0)); // other steps' fields untouched
}

void tst_FilterStaging::chambersUseTheirOwnKeyAndFields()
{
    FilterFields fields;
    staging::stageChambers({"3", "4"}, fields);
    QCOMPARE(staged(staging::ChamberKey, QStringLiteral("NUMERO")), ints({3, 4}));
    QCOMPARE(fields.filtrarCamara, qint16(1));
    QCOMPARE(fields.listaCamaraFiltro, QStringLiteral("3, 4"));
    QVERIFY_THROWS_EXCEPTION(db::Error, staging::stageChambers({"12a"}, fields));
    // The old rows go before the first line is converted, so 3 and 4 are gone even though this
    // call threw.
    QCOMPARE(staged(staging::ChamberKey, QStringLiteral("NUMERO")), QVariantList{});
}

void tst_FilterStaging::eachStepRewritesItsListCompletely()
{
    FilterFields fields;
    staging::stageDestinations({"UE", "CHI"}, fields);
    // The same fields object is reused, so an empty box must both delete the two rows and take the
    // flag from 1 back to 0.
    staging::stageDestinations({}, fields);
    QCOMPARE(staged(staging::DestinationKey, QStringLiteral("CARACTER")), QVariantList{});
    QCOMPARE(fields.filtrarProcedencia, qint16(0));
    QCOMPARE(fields.listaProcedenciaFiltro, QStringLiteral("<Todas>"));
}

void tst_FilterStaging::lineToInteger_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    // Read only for valid rows; the 0 in the others is a filler.
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("leading blanks") << "   12" << true << 12;
    QTest::newRow("plus sign") << "+8" << true << 8;
    QTest::newRow("largest 32-bit") << "2147483647" << true << 2147483647;
    // 2147483648 does not fit an int literal, so the value is negated as a long long and then
    // narrowed.
    QTest::newRow("smallest 32-bit") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("letter after digits") << "1a" << false << 0;
    QTest::newRow("past 32 bits") << "99999999999" << false << 0;
    QTest::newRow("one past the largest") << "2147483648" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
}

void tst_FilterStaging::lineToInteger()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(staging::lineToInteger(line), value);
        return;
    }
    try {
        staging::lineToInteger(line);
        QFAIL("conversion should fail");
    } catch (const db::Error &e) {
        // The message must quote the line unchanged, blanks included, as in '12 '.
        QVERIFY2(e.message().contains(QLatin1Char('\'') + line + QLatin1Char('\'')), qPrintable(e.message()));
    }
}

void tst_FilterStaging::boxLinesIgnoreTheFinalLineBreak()
{
    QPlainTextEdit box;
    // Splitting at each break gives "12", "", "7" and a last empty piece. Only that last piece is
    // dropped; the blank line in the middle stays.
    box.setPlainText(QStringLiteral("12\n\n7\n"));
    QCOMPARE(staging::boxLines(&box), (QStringList{"12", "", "7"}));
    box.clear();
    QCOMPARE(staging::boxLines(&box), QStringList{});
}

// QTEST_MAIN creates a QApplication, which the QPlainTextEdit above cannot do without.
QTEST_MAIN(tst_FilterStaging)
#include "tst_filterstaging.moc"
