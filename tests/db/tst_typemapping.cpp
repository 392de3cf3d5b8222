/*
 * Checks which value type a database column is given, judged by its precision, its scale and the
 * type the driver reports. One table-driven test passes these three straight to db::mapColumnType.
 * The other describes columns in a record, wraps it in a stub driver and result so that a
 * QSqlQuery can carry it without a connection, and asks db::OracleBackend::columnType about each
 * column. Both depend on the same boundaries, so a change to the mapping can show up in either.
 */
#include "db/oraclebackend.h"
#include "db/typemapping.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QtTest>

namespace {

// Describes result columns the way the Oracle client driver does: a NUMBER's precision in the
// field's length (38 when undeclared) and its scale in the field's precision.
class DescribedResult : public QSqlResult
{
public:
    // QSqlResult keeps the driver pointer, so the driver has to outlive this object.
    DescribedResult(const QSqlDriver *driver, QSqlRecord record)
        : QSqlResult(driver), m_record(std::move(record))
    {}
    // The base class returns an empty record. This override is what lets QSqlQuery::record() show
    // the described columns.
    QSqlRecord record() const override { return m_record; }

protected:
    // There are no rows: every fetch below fails, so a query never stands on a row and only the
    // column descriptions matter.
    QVariant data(int) override { return {}; }
    bool isNull(int) override { return true; }
    bool reset(const QString &) override { return true; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return 0; }
    int numRowsAffected() override { return 0; }

private:
    QSqlRecord m_record;
};

// Implements just what QSqlDriver leaves abstract. createResult() may return null because the test
// builds its result itself and hands it to the query.
class DescribingDriver : public QSqlDriver
{
public:
    bool hasFeature(DriverFeature) const override { return false; }
    bool open(const QString &, const QString &, const QString &, const QString &, int,
              const QString &) override
    {
        return true;
    }
    void close() override {}
    QSqlResult *createResult() const override { return nullptr; }
};

// Packs a column in the layout described above. A precision of 0 means undeclared and becomes
// length 38, so (0, -127) is stored as length 38 and precision -127, while (8, 0) keeps length 8.
QSqlField oracleField(const QString &name, QMetaType type, int precision, int scale)
{
    QSqlField field(name, type);
    field.setLength(precision == 0 ? 38 : precision);
    field.setPrecision(scale);
    return field;
}

} // namespace

// QtTest pairs mapping() with mapping_data() by name and runs it once for each row.
class tst_TypeMapping : public QObject
{
    Q_OBJECT

private slots:
    void mapping_data();
    void mapping();
    void oracleColumnsAsTheClientDescribesThem();
};

void tst_TypeMapping::mapping_data()
{
    // Names and types here must match the QFETCH lines in mapping().
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QMetaType>("driverType");
    QTest::addColumn<QMetaType>("expected");

    const QMetaType dbl = QMetaType::fromType<double>();
    const QMetaType i8 = QMetaType::fromType<qint8>();
    const QMetaType i16 = QMetaType::fromType<qint16>();
    const QMetaType i32 = QMetaType::fromType<qint32>();
    const QMetaType i64 = QMetaType::fromType<qint64>();
    const QMetaType dt = QMetaType::fromType<QDateTime>();
    const QMetaType str = QMetaType::fromType<QString>();
    const QMetaType bytes = QMetaType::fromType<QByteArray>();

    // With digits after the point the column is a double, whatever its precision.
    QTest::newRow("NUMBER(5,2) pH reading is a double") << 5 << 2 << dbl << dbl;
    QTest::newRow("NUMBER(38,38) is a double") << 38 << 38 << dbl << dbl;
    // Whole numbers get a type that holds all their digits: two digits reach 99 and fit int8
    // (127), three reach 999 and need int16.
    QTest::newRow("NUMBER(1) flag is int8") << 1 << 0 << dbl << i8;
    QTest::newRow("NUMBER(2) is int8") << 2 << 0 << dbl << i8;
    QTest::newRow("NUMBER(3) is int16") << 3 << 0 << dbl << i16;
    QTest::newRow("NUMBER(4) chamber code is int16") << 4 << 0 << dbl << i16;
    // Four digits reach 9999 and fit int16 (32767); five reach 99999 and do not.
    QTest::newRow("NUMBER(5) is int32") << 5 << 0 << dbl << i32;
    QTest::newRow("NUMBER(8) lot id is int32") << 8 << 0 << dbl << i32;
    // 999999999 would still fit int32, but nine digits are expected as int64, so the int32 range
    // ends at eight.
    QTest::newRow("NUMBER(9) is widened to int64") << 9 << 0 << dbl << i64;
    QTest::newRow("NUMBER(18) is int64") << 18 << 0 << dbl << i64;
    // 38 digits are beyond int64, which holds 18 digits in full, so the value becomes a double.
    QTest::newRow("NUMBER(38) INTEGER column is a double") << 38 << 0 << dbl << dbl;
    QTest::newRow("COUNT(*) without precision is not squeezed into int8") << 0 << 0 << dbl << dbl;
    QTest::newRow("undeclared NUMBER as QOCI reports it (38, -127)") << 38 << -127 << dbl << dbl;
    QTest::newRow("undeclared NUMBER with precision 0 and scale -127") << 0 << -127 << dbl << dbl;
    // With neither precision nor scale known, the driver's own type decides, and an int becomes
    // int64 rather than a double.
    QTest::newRow("integer driver type without precision stays whole")
        << -1 << -1 << QMetaType::fromType<int>() << i64;
    QTest::newRow("DATE is a date-time") << 0 << 0 << dt << dt;
    QTest::newRow("date-only driver type is a date-time") << -1 << -1 << QMetaType::fromType<QDate>() << dt;
    // 100 and 0 would read as a whole number's precision and scale, so the text type has to win
    // over them.
    QTest::newRow("VARCHAR2 stays text") << 100 << 0 << str << str;
    QTest::newRow("BLOB logo stays bytes") << -1 << -1 << bytes << bytes;
}

void tst_TypeMapping::mapping()
{
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QMetaType, driverType);
    QFETCH(QMetaType, expected);
    QCOMPARE(db::mapColumnType(precision, scale, driverType), expected);
}

// Takes the same rules through a query, so reading precision and scale out of the field is tested
// along with the mapping.
void tst_TypeMapping::oracleColumnsAsTheClientDescribesThem()
{
    const QMetaType dbl = QMetaType::fromType<double>();
    QSqlRecord record;
    record.append(oracleField("ID_CAMARA", dbl, 8, 0));
    record.append(oracleField("PH", dbl, 4, 2));
    record.append(oracleField("TOTAL", dbl, 0, -127)); // COUNT(*)
    record.append(oracleField("DATA_ABATE", QMetaType::fromType<QDateTime>(), 0, 0));
    record.append(oracleField("SIGLA", QMetaType::fromType<QString>(), 10, 0));
    // Declared before the query so that it is destroyed after it. The query owns the result, which
    // points to this driver.
    DescribingDriver driver;
    const QSqlQuery query(new DescribedResult(&driver, record));
    const db::OracleBackend oracle;
    // Indexes follow the order of the append calls: (8, 0) gives int32, (4, 2) a double, and
    // length 38 with scale -127 a double as well.
    QCOMPARE(oracle.columnType(query, 0), QMetaType::fromType<qint32>());
    QCOMPARE(oracle.columnType(query, 1), dbl);
    QCOMPARE(oracle.columnType(query, 2), dbl);
    QCOMPARE(oracle.columnType(query, 3), QMetaType::fromType<QDateTime>());
    QCOMPARE(oracle.columnType(query, 4), QMetaType::fromType<QString>());
}

QTEST_GUILESS_MAIN(tst_TypeMapping)
#include "tst_typemapping.moc"
