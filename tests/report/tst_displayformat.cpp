/*
 * Checks, one table row per case, how DisplayFormat::format() turns a value and a pattern into the
 * text on the page: point for thousands, comma for decimals and day-first dates. The default
 * locale is set to C beforehand, so these marks cannot come from the machine's settings.
 */
#include "report/displayformat.h"

#include <QDateTime>
#include <QTest>

using namespace report;

class tst_DisplayFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void format_data();
    void format();
};

void tst_DisplayFormat::initTestCase()
{
    // a machine set to LANG=C: the pages keep the plant's format all the same
    QLocale::setDefault(QLocale::c());
}

void tst_DisplayFormat::format_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lot total with thousands") << QVariant(1234.0) << "#,0;-#,0"
                                              << "1.234";
    // The second section writes the minus itself, so it must receive 1234; with the value's own
    // sign the text would be --1.234.
    QTest::newRow("negative section drops its own sign") << QVariant(-1234) << "#,0;-#,0"
                                                         << "-1.234";
    QTest::newRow("pH with two decimals") << QVariant(5.456) << "#,0.00;-#,0.00"
                                          << "5,46";
    QTest::newRow("grand total rounded, no separator") << QVariant(12345.6) << "0"
                                                       << "12346";
    // -0.2 rounds to zero, and the minus must go with it.
    QTest::newRow("tiny negative prints as zero") << QVariant(-0.2) << "0"
                                                  << "0";
    QTest::newRow("optional decimals trimmed") << QVariant(12.5) << "0.##"
                                               << "12,5";
    QTest::newRow("no pattern keeps the fraction") << QVariant(12.5) << ""
                                                   << "12,5";
    QTest::newRow("null prints blank") << QVariant() << "#,0"
                                       << "";
    QTest::newRow("date without pattern") << QVariant(QDate(2026, 3, 9)) << ""
                                          << "09/03/2026";
    // nn stands for minutes, and the 30 seconds are cut off, as the pattern has no place for them.
    QTest::newRow("closing date with minutes")
        << QVariant(QDateTime(QDate(2026, 3, 9), QTime(17, 5, 30))) << "dd/mm/yyyy hh:nn"
        << "09/03/2026 17:05";
    // The same mm is the month, 03, after dd and the minutes, 45, after hh.
    QTest::newRow("mm after hours is minutes")
        << QVariant(QDateTime(QDate(2026, 3, 9), QTime(7, 45, 2))) << "dd/mm/yyyy hh:mm:ss"
        << "09/03/2026 07:45:02";
    // A numeric pattern does not apply to text.
    QTest::newRow("text is left alone") << QVariant(QStringLiteral("UE")) << "#,0"
                                        << "UE";
}

void tst_DisplayFormat::format()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::format(value, pattern), expected);
}

QTEST_GUILESS_MAIN(tst_DisplayFormat)
#include "tst_displayformat.moc"
