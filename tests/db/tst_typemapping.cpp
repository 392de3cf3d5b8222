#include "db/typemapping.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QtTest>

class tst_TypeMapping : public QObject
{
    Q_OBJECT

private slots:
    void mapping_data();
    void mapping();
};

void tst_TypeMapping::mapping_data()
{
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

    QTest::newRow("NUMBER(5,2) pH reading is a double") << 5 << 2 << dbl << dbl;
    QTest::newRow("NUMBER(38,38) is a double") << 38 << 38 << dbl << dbl;
    QTest::newRow("NUMBER(1) flag is int8") << 1 << 0 << dbl << i8;
    QTest::newRow("NUMBER(2) is int8") << 2 << 0 << dbl << i8;
    QTest::newRow("NUMBER(3) is int16") << 3 << 0 << dbl << i16;
    QTest::newRow("NUMBER(4) chamber code is int16") << 4 << 0 << dbl << i16;
    QTest::newRow("NUMBER(5) is int32") << 5 << 0 << dbl << i32;
    QTest::newRow("NUMBER(8) lot id is int32") << 8 << 0 << dbl << i32;
    QTest::newRow("NUMBER(9) is widened to int64") << 9 << 0 << dbl << i64;
    QTest::newRow("NUMBER(18) is int64") << 18 << 0 << dbl << i64;
    QTest::newRow("NUMBER(38) INTEGER column is a double") << 38 << 0 << dbl << dbl;
    QTest::newRow("COUNT(*) without precision is not squeezed into int8") << 0 << 0 << dbl << dbl;
    QTest::newRow("undeclared NUMBER as QOCI reports it (38, -127)") << 38 << -127 << dbl << dbl;
    QTest::newRow("undeclared NUMBER with precision 0 and scale -127") << 0 << -127 << dbl << dbl;
    QTest::newRow("integer driver type without precision stays whole")
        << -1 << -1 << QMetaType::fromType<int>() << i64;
    QTest::newRow("DATE is a date-time") << 0 << 0 << dt << dt;
    QTest::newRow("date-only driver type is a date-time") << -1 << -1 << QMetaType::fromType<QDate>() << dt;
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

QTEST_GUILESS_MAIN(tst_TypeMapping)
#include "tst_typemapping.moc"
