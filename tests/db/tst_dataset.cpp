/*
 * Exercises the in-memory data set of the db library: cursor movement, field conversion, index
 * order, master-detail links, searching, editing and reopening. Nearly all the tests hand their
 * rows straight to load() through table(), so no database takes part; reopenWithNewParameters is
 * the exception and runs SQL on a SQLite file in a temporary directory. Each test builds its own
 * data sets, so none depends on what another left behind. Rows count from 1 in recNo() and
 * moveTo(), and an empty set reports 0. Order is checked through column(), which reads one field
 * of every row as text.
 */
#include "db/connection.h"
#include "db/dataset.h"
#include "db/error.h"
#include "db/query.h"
#include "db/tempquery.h"
#include "db/valueconversion.h"
#include "rawsqlitebackend.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

const QMetaType Int = QMetaType::fromType<qint32>();
const QMetaType Dbl = QMetaType::fromType<double>();
const QMetaType Str = QMetaType::fromType<QString>();

QVariant n() // a null of the column's kind is what queries deliver
{
    // Built from a type alone, the variant is null but still reports qint32 as its type, which a
    // plain QVariant() would not.
    return QVariant(Int);
}

// Checks nothing: a row with too few values goes through as it is, and emptyAndClosed relies on
// that to see load() refuse it.
db::QueryResult table(const QList<db::FieldDef> &fields, const QList<QVariantList> &rows)
{
    return db::QueryResult{fields, rows};
}

// Chambers as the map's master rows: one row per chamber, not in chamber order.
db::QueryResult chambers()
{
    // The key is a double here and a qint32 in sides(), so linking the two also matches keys
    // across number types. Chamber 2 has no row in sides() and supplies the empty detail.
    return table({{"ID_CAMARA", Dbl}, {"CAMARA", Str}},
                 {{3.0, "Câmara 3"}, {1.0, "Câmara 1"}, {2.0, "Câmara 2 (vazia)"}});
}

// Carcass sides hanging in the chambers, in the order the query happened to return them.
db::QueryResult sides()
{
    // Chambers 1 and 3 have three rows each. Lot 7, slaughter 12 occurs twice and differs in BANDA
    // alone, so only an index that ends in BANDA decides which of the two comes first.
    return table({{"ID_CAMARA", Int}, {"SEQ_LOTE", Int}, {"SEQUENCIA_ABATE", Int}, {"BANDA", Str}},
                 {{1, 7, 12, "B"},
                  {3, 5, 40, "A"},
                  {1, 7, 12, "A"},
                  {3, 2, 41, "AB"},
                  {1, 6, 10, "A"},
                  {3, 5, 39, "A"}});
}

// Walks the rows in their current order, then puts the cursor back. The loop needs next() to reach
// the last row without setting eof(), or that row would be missing from the list. An empty set has
// recNo 0, which moveTo() refuses, hence the test before going back. Since next() posts a pending
// edit, call this outside an edit.
QStringList column(db::DataSet &ds, const QString &name)
{
    QStringList values;
    const int recNo = ds.recNo();
    for (ds.first(); !ds.eof(); ds.next())
        values << ds.fieldByName(name).asString();
    if (recNo > 0)
        ds.moveTo(recNo);
    return values;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row.
class tst_DataSet : public QObject
{
    Q_OBJECT

private slots:
    void cursorWalk();
    void emptyAndClosed();
    void fieldConversions_data();
    void fieldConversions();
    void badConversionsAndNamesThrow();
    void numbersOutOfRangeAreErrors_data();
    void numbersOutOfRangeAreErrors();
    void indexOrdering();
    void changingIndexKeepsCurrentRow();
    void detailFollowsMaster();
    void detailLinkedUnderOtherNameAndType();
    void brokenLinkFailsWhereTheMasterMoves();
    void locate_data();
    void locate();
    void tickColumnEditAndPost();
    void movingPostsAndIndexFollowsEditedRow();
    void reopenWithNewParameters();
};

// Pins down what bof() and eof() mean. After load() the cursor is on row 1 with bof() set; last()
// sets eof() while the cursor stays on row 6, so eof() does not mean that there is no current row.
void tst_DataSet::cursorWalk()
{
    db::DataSet ds;
    QSignalSpy moved(&ds, &db::DataSet::cursorMoved);
    ds.load(sides());
    QVERIFY(ds.isActive());
    QCOMPARE(ds.recordCount(), 6);
    QVERIFY(ds.bof());
    QVERIFY(!ds.eof());
    QCOMPARE(ds.recNo(), 1);
    // Drops whatever load() emitted. The count of 2 below is then next() from row 1 to 2 plus
    // last() from row 2 to 6.
    moved.clear();

    ds.next();
    QVERIFY(!ds.bof());
    QCOMPARE(ds.recNo(), 2);
    // The column is declared in capitals, so this also shows that field names match in any case.
    QCOMPARE(ds.fieldByName("sequencia_abate").asInteger(), 40);
    ds.last();
    QVERIFY(ds.eof());
    QCOMPARE(ds.recNo(), 6);
    QCOMPARE(moved.count(), 2);
    ds.next(); // past the end: stays on the last row, no move
    QVERIFY(ds.eof());
    QCOMPARE(ds.recNo(), 6);
    QCOMPARE(moved.count(), 2);
    ds.prior();
    QVERIFY(!ds.eof());
    QCOMPARE(ds.recNo(), 5);
    ds.first();
    // Mirrors next() at the other end: already on row 1, the cursor stays there and bof() is set.
    ds.prior();
    QVERIFY(ds.bof());
    QCOMPARE(ds.recNo(), 1);
    // Row 4 of sides() is the "AB" one. The valid range is 1 to 6, so both 7 and 0 throw instead
    // of being clamped.
    ds.moveTo(4);
    QCOMPARE(ds.fieldByName("BANDA").asString(), QString("AB"));
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.moveTo(7));
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.moveTo(0));
}

// Separates three states. A set that was never loaded, or was closed, throws on cursor calls. A
// set loaded with no rows is open, has bof() and eof() both true, tolerates next() and reads its
// fields as null or 0, but cannot be edited.
void tst_DataSet::emptyAndClosed()
{
    db::DataSet ds;
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.first());
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.open()); // no query
    ds.load(table({{"ID_CAMARA", Int}}, {}));
    QVERIFY(ds.isEmpty());
    QVERIFY(ds.bof());
    QVERIFY(ds.eof());
    QCOMPARE(ds.recNo(), 0);
    ds.next();
    QVERIFY(ds.eof());
    QVERIFY(ds.fieldByName("ID_CAMARA").isNull());
    QCOMPARE(ds.fieldByName("ID_CAMARA").asInteger(), 0);
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.edit());
    ds.close();
    QVERIFY(!ds.isActive());
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.next());
    // The second row has one value for two columns. The whole load is refused and the set stays
    // closed, not half filled.
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.load(table({{"A", Int}, {"B", Int}}, {{1, 2}, {3}})));
    QVERIFY(!ds.isActive());
}

void tst_DataSet::fieldConversions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<double>("asFloat");
    QTest::addColumn<qint64>("asInteger");
    // As a number, a date is the count of days since 30/12/1899, which makes this day 46371.
    const QDateTime slaughterDay(QDate(2026, 12, 15), QTime(0, 0));
    QTest::newRow("null number reads as empty and zero") << n() << "" << 0.0 << qint64(0);
    QTest::newRow("null text reads as empty") << QVariant(Str) << "" << 0.0 << qint64(0);
    QTest::newRow("int8 flag reads as a number, not a character")
        << QVariant::fromValue<qint8>(12) << "12" << 12.0 << qint64(12);
    QTest::newRow("pH reading") << QVariant(5.8) << "5.8" << 5.8 << qint64(6);
    // A tie goes to the even neighbour, so 2.5 gives 2, while 5.8 above simply goes to the nearest
    // whole number, 6.
    QTest::newRow("decimal rounds half to even") << QVariant(2.5) << "2.5" << 2.5 << qint64(2);
    QTest::newRow("whole double prints without decimals") << QVariant(3.0) << "3" << 3.0 << qint64(3);
    // Larger than 2147483647, so a detour through a 32-bit integer would show up here.
    QTest::newRow("large id stays exact")
        << QVariant(qlonglong(4000000001)) << "4000000001" << 4000000001.0 << qint64(4000000001);
    QTest::newRow("date without time prints the day only")
        << QVariant(slaughterDay) << "15/12/2026" << 46371.0 << qint64(46371);
    // 6 * 3600 + 1800 seconds are 6.5 hours, or 6.5 / 24 of a day, about 0.27. The fraction is
    // under one half, so the whole number stays 46371.
    QTest::newRow("date with time prints the time")
        << QVariant(slaughterDay.addSecs(6 * 3600 + 1800)) << "15/12/2026 06:30:00" << 46371.0 + 6.5 / 24
        << qint64(46371);
    QTest::newRow("numeric text converts") << QVariant(QString("42")) << "42" << 42.0 << qint64(42);
}

// Declares the column with the value's own type, so each row tests the conversion from that type.
// QCOMPARE allows doubles a small relative difference, which the date with a time fraction needs.
void tst_DataSet::fieldConversions()
{
    QFETCH(QVariant, value);
    QFETCH(QString, asString);
    QFETCH(double, asFloat);
    QFETCH(qint64, asInteger);
    db::DataSet ds;
    ds.load(table({{"V", value.metaType()}}, {{value}}));
    const db::Field f = ds.fieldByName("v");
    QCOMPARE(f.asString(), asString);
    QCOMPARE(f.asFloat(), asFloat);
    QCOMPARE(f.asInteger(), asInteger);
    QCOMPARE(f.isNull(), value.isNull());
    // The table has no column for the expected date, so it is checked where it can be derived:
    // date rows must return the same moment, and null rows an invalid date.
    if (value.metaType().id() == QMetaType::QDateTime)
        QCOMPARE(f.asDateTime(), value.toDateTime());
    if (value.isNull())
        QVERIFY(!f.asDateTime().isValid());
}

// Text that merely contains a digit, like "Câmara 1", is no number: it must throw, not read as 0
// or 1. Null is the case that reads as 0.
void tst_DataSet::badConversionsAndNamesThrow()
{
    db::DataSet ds;
    ds.load(table({{"DESCRICAO", Str}}, {{QString("Câmara 1")}}));
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.fieldByName("DESCRICAO").asInteger());
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.fieldByName("DESCRICAO").asFloat());
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.fieldByName("DESCRICAO").asDateTime());
    try {
        ds.fieldByName("ID_LOTE");
        // Reached only if fieldByName() returned normally. The catch below then checks that the
        // message names the field asked for.
        QFAIL("unknown field must throw");
    } catch (const db::Error &e) {
        QVERIFY(e.message().contains("ID_LOTE"));
    }
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.field(1));
    // A Field is no snapshot of its value. Once the set is loaded again without columns, the
    // column behind this one is gone, and reading its value or its name must throw.
    const db::Field kept = ds.field(0);
    ds.load(table({}, {}));
    QVERIFY_THROWS_EXCEPTION(db::Error, kept.asString());
    QVERIFY_THROWS_EXCEPTION(db::Error, kept.name());
}

// The two flags are separate because the ranges differ: a whole number must fit in 64 bits, about
// 9.22e18 either way, while a date must lie between 01/01/0001 and 31/12/9999. 9e15 passes the
// first and fails the second.
void tst_DataSet::numbersOutOfRangeAreErrors_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("wholeFits");
    QTest::addColumn<bool>("dayFits");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << false;
    QTest::newRow("infinity") << inf << false << false;
    QTest::newRow("minus infinity") << -inf << false << false;
    QTest::newRow("beyond a 64-bit integer") << 1e19 << false << false;
    QTest::newRow("below a 64-bit integer") << -1e19 << false << false;
    QTest::newRow("large whole number, far past the last day") << 9e15 << true << false;
    QTest::newRow("day after 31/12/9999") << 2958466.0 << true << false;
    // Half a day past 2958465 is noon of the last day. As an integer it rounds to the even
    // 2958466, which as a day would be out of range, so the date must come from the unrounded
    // number.
    QTest::newRow("last moment of 31/12/9999") << 2958465.5 << true << true;
    QTest::newRow("01/01/0001") << -693593.0 << true << true;
}

// A double read from the database or typed by a host may be anything: converting it must never be
// undefined behaviour, only a clear error.
void tst_DataSet::numbersOutOfRangeAreErrors()
{
    QFETCH(double, number);
    QFETCH(bool, wholeFits);
    QFETCH(bool, dayFits);
    db::DataSet ds;
    ds.load(table({{"V", QMetaType::fromType<double>()}}, {{QVariant(number)}}));
    const db::Field f = ds.fieldByName("V");
    if (wholeFits) {
        // The cast is reached only for numbers that fit, because casting a double outside the
        // range of qint64 is undefined in C++. In the default rounding mode nearbyint() sends ties
        // to the even number, as asInteger() must.
        QCOMPARE(f.asInteger(), qint64(std::nearbyint(number)));
    } else {
        try {
            const qint64 whole = f.asInteger();
            QFAIL(qPrintable(QStringLiteral("converted to %1").arg(whole)));
        } catch (const db::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("inteiro")), qPrintable(e.message()));
        }
    }
    // The field and the free function daysToDateTime() must agree on which numbers are dates, so
    // both are asked. Only the function's message is checked for its wording.
    if (dayFits) {
        QVERIFY(f.asDateTime().isValid());
        QVERIFY(db::daysToDateTime(number).isValid());
    } else {
        QVERIFY_THROWS_EXCEPTION(db::Error, f.asDateTime());
        try {
            const QDateTime moment = db::daysToDateTime(number);
            QFAIL(qPrintable(QStringLiteral("converted to %1").arg(moment.toString())));
        } catch (const db::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("data")), qPrintable(e.message()));
        }
    }
}

// ORDEM holds the position in which each row was loaded, so reading that column back shows
// directly how the index rearranged the rows.
void tst_DataSet::indexOrdering()
{
    db::DataSet ds;
    ds.load(table({{"SEQ_LOTE", Int}, {"BANDA", Str}, {"ORDEM", Int}},
                  {{5, "A", 1}, {n(), "B", 2}, {2, "A", 3}, {5, "A", 4}, {2, n(), 5}, {n(), "A", 6}}));
    ds.setIndexFieldNames("SEQ_LOTE");
    // Nulls first; equal keys keep the order the query returned them in.
    QCOMPARE(column(ds, "ORDEM"), (QStringList{"2", "6", "3", "5", "1", "4"}));
    ds.setIndexFieldNames("seq_lote; banda");
    // Among the null lots, "A" (row 6) now precedes "B" (row 2); in lot 2 the null BANDA (row 5)
    // precedes "A" (row 3). Rows 1 and 4 tie on both fields and keep their loaded order. The field
    // list is accepted in small letters and with a blank after the semicolon.
    QCOMPARE(column(ds, "ORDEM"), (QStringList{"6", "2", "5", "3", "1", "4"}));
    // An empty list removes the index and brings back the loaded order.
    ds.setIndexFieldNames("");
    QCOMPARE(column(ds, "ORDEM"), (QStringList{"1", "2", "3", "4", "5", "6"}));
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.setIndexFieldNames("SEQ_LOTE;NAO_EXISTE"));
}

void tst_DataSet::changingIndexKeepsCurrentRow()
{
    db::DataSet ds;
    ds.load(sides());
    ds.moveTo(2); // chamber 3, lot 5, slaughter 40
    ds.setIndexFieldNames("ID_CAMARA;SEQ_LOTE;SEQUENCIA_ABATE;BANDA");
    QCOMPARE(ds.fieldByName("SEQUENCIA_ABATE").asInteger(), 40);
    // Sorted, the three rows of chamber 1 come first, then chamber 3 with lot 2, lot 5 slaughter
    // 39 and lot 5 slaughter 40. The cursor followed its row from position 2 to 6.
    QCOMPARE(ds.recNo(), 6);
}

// The index and the link are set while the detail is still closed, so load() has to apply both:
// only the rows of the master's current chamber, in index order.
void tst_DataSet::detailFollowsMaster()
{
    db::DataSet master;
    db::DataSet detail;
    master.load(chambers());
    detail.setIndexFieldNames("ID_CAMARA;SEQ_LOTE;SEQUENCIA_ABATE;BANDA");
    detail.setMaster(&master, "ID_CAMARA");
    detail.load(sides());

    QCOMPARE(column(detail, "SEQUENCIA_ABATE"), (QStringList{"41", "39", "40"}));
    // Leaves the first row on purpose: recNo 1 after the master moves then proves that the cursor
    // was reset.
    detail.last();
    QSignalSpy reset(&detail, &db::DataSet::dataReset);
    master.next(); // chamber 1
    QCOMPARE(reset.count(), 1);
    QCOMPARE(detail.recNo(), 1);
    QVERIFY(detail.bof());
    QCOMPARE(detail.recordCount(), 3);
    QCOMPARE(column(detail, "BANDA"), (QStringList{"A", "A", "B"}));
    master.next(); // chamber 2 has no sides
    QVERIFY(detail.isEmpty());
    QVERIFY(detail.eof());
    master.first();
    QCOMPARE(detail.recordCount(), 3);
    QCOMPARE(detail.fieldByName("ID_CAMARA").asInteger(), 3);

    // Closing the master empties the detail but keeps the link and the loaded rows: opening the
    // master again on chamber 3 brings three rows back without another load of the detail.
    master.close();
    QVERIFY(detail.isEmpty());
    master.load(chambers());
    QCOMPARE(detail.recordCount(), 3);

    // Without a master the filter is gone and all six rows show.
    detail.setMaster(nullptr, {});
    QCOMPARE(detail.recordCount(), 6);
}

void tst_DataSet::detailLinkedUnderOtherNameAndType()
{
    db::DataSet master;
    master.load(table({{"CODIGO", QMetaType::fromType<qint16>()}}, {{QVariant::fromValue<qint16>(1)}}));
    db::DataSet detail;
    detail.load(sides());
    // The third argument names the detail's own field; without it, one name serves both sides. The
    // detail is already loaded here, so the link has to filter it at once: a qint16 1 picks the
    // three rows with a qint32 1.
    detail.setMaster(&master, "CODIGO", "ID_CAMARA");
    QCOMPARE(detail.recordCount(), 3);
}

void tst_DataSet::brokenLinkFailsWhereTheMasterMoves()
{
    db::DataSet master;
    master.load(chambers());
    db::DataSet detail;
    detail.load(sides());
    // The misspelt detail field must throw from setMaster() itself and close the detail, so it
    // cannot go on showing unfiltered rows.
    QVERIFY_THROWS_EXCEPTION(db::Error, detail.setMaster(&master, "ID_CAMARA", "ID_CAMARA_ERRADA"));
    QVERIFY(!detail.isActive());
    detail.setMaster(&master, "ID_CAMARA");
    detail.load(table({{"ID_CAMARA", Int}}, {{3}}));
    QCOMPARE(detail.recordCount(), 1);
    // The master re-opened without the link field: the error surfaces where the master was opened.
    QVERIFY_THROWS_EXCEPTION(db::Error, master.load(table({{"CODIGO", Int}}, {{1}, {2}})));
    // The master keeps its new rows and only the detail closes. The link remains, so loading the
    // detail again fails as well while the master has no ID_CAMARA.
    QVERIFY(master.isActive());
    QVERIFY(!detail.isActive());
    QVERIFY_THROWS_EXCEPTION(db::Error, detail.load(table({{"ID_CAMARA", Int}}, {{3}})));
    QVERIFY(!detail.isActive());
}

void tst_DataSet::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partialKey");
    QTest::addColumn<int>("recNo"); // 0: not found

    QTest::newRow("number") << "CODIGO" << QVariantList{102} << false << false << 2;
    QTest::newRow("number given as double") << "CODIGO" << QVariantList{102.0} << false << false << 2;
    QTest::newRow("number given as text") << "CODIGO" << QVariantList{"103"} << false << false << 3;
    QTest::newRow("exact text") << "DESCRICAO" << QVariantList{"Câmara Sul"} << false << false << 2;
    QTest::newRow("text differs in case") << "DESCRICAO" << QVariantList{"câmara sul"} << false << false << 0;
    QTest::newRow("case-insensitive text") << "DESCRICAO" << QVariantList{"CÂMARA SUL"} << true << false << 2;
    QTest::newRow("partial key") << "DESCRICAO" << QVariantList{"Câmara N"} << false << true << 1;
    QTest::newRow("partial key is a prefix, not a substring")
        << "DESCRICAO" << QVariantList{"Sul"} << false << true << 0;
    // Values pair with fields by position, and all must match in the same row: ATIVO 0 with CODIGO
    // 103 is row 3, whereas ATIVO 1 belongs to other rows.
    QTest::newRow("two fields") << "ATIVO;CODIGO" << QVariantList{0, 103} << false << false << 3;
    QTest::newRow("two fields, one wrong") << "ATIVO;CODIGO" << QVariantList{1, 103} << false << false << 0;
    // The key is a null without a type and the row holds a typed text null; the two must still
    // match.
    QTest::newRow("null finds the null") << "DESCRICAO" << QVariantList{QVariant()} << false << false << 4;
}

void tst_DataSet::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partialKey);
    QFETCH(int, recNo);
    db::DataSet ds;
    ds.load(table({{"CODIGO", Int}, {"DESCRICAO", Str}, {"ATIVO", QMetaType::fromType<qint8>()}},
                  {{101, "Câmara Norte", QVariant::fromValue<qint8>(1)},
                   {102, "Câmara Sul", QVariant::fromValue<qint8>(1)},
                   {103, "Túnel", QVariant::fromValue<qint8>(0)},
                   {104, QVariant(Str), QVariant::fromValue<qint8>(1)}}));
    // Starting on the last row shows two things: rows 1 to 3 are found although they lie before
    // the cursor, and a failed search leaves the cursor on row 4.
    ds.last();
    const bool found = ds.locate(fields, values, db::LocateOptions{caseInsensitive, partialKey});
    QCOMPARE(found, recNo != 0);
    QCOMPARE(ds.recNo(), found ? recNo : 4);
}

// A field added in memory comes after the columns of the loaded result and starts each row with
// its default. It is edited like any other field, between edit() and post() or cancel().
void tst_DataSet::tickColumnEditAndPost()
{
    db::DataSet ds;
    ds.addInMemoryField("SEL", QMetaType::fromType<bool>(), false);
    ds.load(table({{"DESTINO", Str}}, {{"UE"}, {"CHINA"}, {"RUSSIA"}}));
    QCOMPARE(ds.fieldNames(), (QStringList{"DESTINO", "SEL"}));
    QVERIFY(!ds.fieldByName("SEL").asBoolean());

    QVERIFY_THROWS_EXCEPTION(db::Error, ds.setValue("SEL", true));
    QSignalSpy changed(&ds, &db::DataSet::rowChanged);
    ds.moveTo(2);
    ds.edit();
    ds.fieldByName("SEL").setValue(true);
    QVERIFY(ds.fieldByName("SEL").asBoolean()); // the edit buffer is what the row shows meanwhile
    ds.post();
    QCOMPARE(changed.count(), 1);
    // The signal counts rows from 0, unlike recNo(): row 2 arrives as 1. The count of 1 also shows
    // that edit() and setValue() do not announce the row before post() does.
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QVERIFY(!ds.isEditing());

    ds.moveTo(3);
    ds.edit();
    ds.setValue("SEL", true);
    ds.cancel();
    QVERIFY(!ds.fieldByName("SEL").asBoolean());

    QStringList ticked;
    for (ds.first(); !ds.eof(); ds.next()) {
        if (ds.fieldByName("SEL").asBoolean())
            ticked << ds.fieldByName("DESTINO").asString();
    }
    // Only row 2 was posted; the tick on row 3 was cancelled, so "RUSSIA" must not appear.
    QCOMPARE(ticked, QStringList{"CHINA"});
}

void tst_DataSet::movingPostsAndIndexFollowsEditedRow()
{
    db::DataSet ds;
    // The lookup's statement carries its own tick column ("select 0 SEL") as a small number.
    ds.load(table({{"SEL", QMetaType::fromType<qint8>()}, {"CODIGO", Int}},
                  {{QVariant::fromValue<qint8>(0), 1}, {QVariant::fromValue<qint8>(0), 2}}));
    ds.edit();
    ds.setValue("sel", 1);
    // Moving off a row being edited posts the edit instead of dropping it.
    ds.next();
    QVERIFY(!ds.isEditing());
    // value() takes row and column from 0 and reads row 1 although the cursor is already on row 2.
    // The int 1 was converted to the column's qint8 when it was stored.
    QCOMPARE(ds.value(0, 0).toInt(), 1);
    QCOMPARE(ds.value(0, 0).metaType(), QMetaType::fromType<qint8>());
    ds.edit();
    // A qint8 ends at 127; cut down to 8 bits, 300 would quietly become 44.
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.setValue("SEL", 300)); // never wrapped into the small type
    ds.cancel();

    ds.setIndexFieldNames("CODIGO");
    ds.first();
    ds.edit();
    ds.setValue("CODIGO", 9);
    ds.post();
    // With CODIGO changed from 1 to 9 the index order is 2, 9, so the edited row moves to position
    // 2 and the cursor goes with it.
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(ds.fieldByName("CODIGO").asInteger(), 9);
}

void tst_DataSet::reopenWithNewParameters()
{
    QTemporaryDir dir;
    // The prefix ties the database name set below to the test's own backend.
    db::registerBackend(QStringLiteral("rawsqlite:"), [] { return std::make_unique<RawSqliteBackend>(); });
    db::Connection connection;
    connection.setDatabase("rawsqlite:" + dir.filePath("lotes.db"));
    db::TempQuery setup(connection);
    // The line holding only ;; separates two statements, which one exec() runs in turn.
    setup.setSql("CREATE TABLE LOTE (ID_CAMARA INTEGER, SEQ_LOTE INTEGER)\n;;\n"
                 "INSERT INTO LOTE VALUES (1, 9), (1, 4), (2, 7), (2, 3), (2, 5)");
    setup.exec();

    db::Query q(connection);
    q.setSql("SELECT ID_CAMARA, SEQ_LOTE FROM LOTE WHERE ID_CAMARA = :id_camara");
    db::DataSet ds;
    ds.setQuery(&q);
    ds.addInMemoryField("SEL", QMetaType::fromType<bool>(), false);
    ds.setIndexFieldNames("SEQ_LOTE");
    // The SQL spells the parameter in small letters, so binding also ignores case.
    q.bindFloat("ID_CAMARA", 1);
    ds.open();
    QCOMPARE(column(ds, "SEQ_LOTE"), (QStringList{"4", "9"}));
    ds.edit();
    ds.setValue("SEL", true);
    ds.post();

    q.bindFloat("ID_CAMARA", 2);
    // Created between the two opens, so it counts the second one alone: replacing the rows must be
    // announced once, not once for closing and again for loading.
    QSignalSpy reset(&ds, &db::DataSet::dataReset);
    ds.open();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(column(ds, "SEQ_LOTE"), (QStringList{"3", "5", "7"}));
    QCOMPARE(ds.recNo(), 1);
    // The tick posted before is gone: in-memory values belong to the rows of one run and start
    // again from the default.
    QVERIFY(!ds.fieldByName("SEL").asBoolean());
    // Two query columns plus SEL; reopening must not add SEL a second time.
    QCOMPARE(ds.fieldCount(), 3);

    // A failed run leaves no rows of the earlier one behind.
    q.sql().append("AND NAO_EXISTE = 1");
    // The appended condition names a column the table lacks, so the statement fails while the set
    // still holds three good rows.
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.open());
    QVERIFY(!ds.isActive());
    QCOMPARE(ds.recordCount(), 0);
}

// Supplies main() with an application object that needs no display. The class is declared in a
// .cpp file, so the moc output has to be included at the end.
QTEST_GUILESS_MAIN(tst_DataSet)
#include "tst_dataset.moc"
