/*
 * Checks SettingsText, which finds values in a text of NAME=value lines, together with its static
 * helpers that split a text, write one line and decode single-byte text. Each test is a table of
 * rows and a short body that builds its own object, so no state is shared and the order does not
 * matter. Reading and writing are held to each other: what line() writes must come back unchanged
 * through value(), or be refused with a db::Error.
 */
#include "db/error.h"
#include "library/settingstext.h"

#include <QTest>

using library::SettingsText;

class tst_SettingsText : public QObject
{
    Q_OBJECT
private slots:
    void value_data();
    void value();
    void splitLines_data();
    void splitLines();
    void fromAnsi_data();
    void fromAnsi();
    void line_data();
    void line();
    void strayLine_data();
    void strayLine();
};

// The key is asked for in upper case in all rows; only its spelling in the text varies, which
// shows that names are matched without regard to case.
void tst_SettingsText::value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("upper-case key") << "SERVER NAME=sqlite:/p.db"
                                    << "SERVER NAME"
                                    << "sqlite:/p.db";
    QTest::newRow("mixed-case key in the text") << "Server Name=PLANTA"
                                                << "SERVER NAME"
                                                << "PLANTA";
    QTest::newRow("lower-case key in the text") << "user name=orven_app"
                                                << "USER NAME"
                                                << "orven_app";
    // The name in this text is "SERVER NAME " with its blank, which is not the key asked for, so
    // nothing is found.
    QTest::newRow("blank before = is part of the name") << "SERVER NAME =PLANTA"
                                                        << "SERVER NAME"
                                                        << "";
    QTest::newRow("blank after = is part of the value") << "USER NAME= orven"
                                                        << "USER NAME"
                                                        << " orven";
    // Only the first = separates: "PASSWORD=a=b" gives the name PASSWORD and the value "a=b".
    QTest::newRow("value runs to the line end, further = kept") << "PASSWORD=a=b\r\nUSER NAME=x"
                                                                << "PASSWORD"
                                                                << "a=b";
    // Both lines match when case is ignored, so the result 12 rather than 7 pins down the order of
    // search.
    QTest::newRow("first matching line wins") << "DEFAULT COMPANY=12\nDefault Company=7"
                                              << "DEFAULT COMPANY"
                                              << "12";
    QTest::newRow("no line ends at all") << "DEFAULT COMPANY=12"
                                         << "DEFAULT COMPANY"
                                         << "12";
    QTest::newRow("CR LF lines") << "SERVER NAME=A\r\nUSER NAME=B\r\nPASSWORD=C"
                                 << "USER NAME"
                                 << "B";
    QTest::newRow("lone CR lines") << "SERVER NAME=A\rUSER NAME=B\rPASSWORD=C"
                                   << "PASSWORD"
                                   << "C";
    QTest::newRow("lone LF lines") << "SERVER NAME=A\nUSER NAME=B\nPASSWORD=C"
                                   << "SERVER NAME"
                                   << "A";
    QTest::newRow("CR does not leak into the value") << "USER NAME=B\r\n"
                                                     << "USER NAME"
                                                     << "B";
    // A missing key and a key with an empty value give equal results here, so a caller cannot tell
    // them apart by comparing with an empty string.
    QTest::newRow("missing key is empty") << "SERVER NAME=A"
                                          << "DEFAULT COMPANY"
                                          << "";
    QTest::newRow("empty value is empty") << "DEFAULT COMPANY=\r\nSERVER NAME=A"
                                          << "DEFAULT COMPANY"
                                          << "";
    // The first line has the right name but no =, so the search must pass over it and go on to the
    // 3.
    QTest::newRow("line without = never matches") << "DEFAULT COMPANY\nDEFAULT COMPANY=3"
                                                  << "DEFAULT COMPANY"
                                                  << "3";
    QTest::newRow("other names ignored") << "HOST=x\nUSER NAME=B"
                                         << "USER NAME"
                                         << "B";
}

void tst_SettingsText::value()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(SettingsText(text).value(key), value);
}

void tst_SettingsText::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("mixed line ends") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
    // Only CR followed by LF counts as one line end. Here LF ends "a", CR then ends an empty line,
    // and "b" is the third.
    QTest::newRow("LF CR is two line ends") << "a\n\rb" << QStringList{"a", "", "b"};
    // A line end closes the line before it and does not open a new one, so an empty text has no
    // lines at all.
    QTest::newRow("trailing line end adds no line") << "a\r\n" << QStringList{"a"};
    QTest::newRow("empty text") << "" << QStringList{};
}

void tst_SettingsText::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SettingsText::splitLines(text), lines);
}

// A line written for the text reads back as exactly the value it was given, or is refused.
void tst_SettingsText::line_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain value") << "SERVER NAME"
                                 << "sqlite:/srv/planta.db" << false;
    QTest::newRow("= and blanks in the value") << "PASSWORD"
                                               << " a=b " << false;
    QTest::newRow("empty value") << "DEFAULT COMPANY"
                                 << "" << false;
    // Written as it is, this value would come back cut to "sqlite:/tmp/a.db" and leave a second
    // SERVER NAME line behind it.
    QTest::newRow("LF in the value") << "SERVER NAME"
                                     << "sqlite:/tmp/a.db\nSERVER NAME=sqlite:/b.db" << true;
    // A lone CR ends a line too, so this user name would smuggle in a PASSWORD line.
    QTest::newRow("CR in the value") << "USER NAME"
                                     << "ORVEN_APP\rPASSWORD=x" << true;
    // A line end is refused even at the very end of the value, because "12" would come back
    // instead of "12\r\n".
    QTest::newRow("CR LF ending the value") << "DEFAULT COMPANY"
                                            << "12\r\n"
                                            << true;
    // Reading splits at the first =, so this line would come back as the name SERVER with the
    // value "NAME=x".
    QTest::newRow("= in the key") << "SERVER=NAME"
                                  << "x" << true;
    QTest::newRow("LF in the key") << "USER\nNAME"
                                   << "x" << true;
}

void tst_SettingsText::line()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    try {
        const QString line = SettingsText::line(key, value);
        // Reaching this point means that line() did not throw, which is right only for rows that
        // are not refused.
        QVERIFY(!refused);
        // The written line stands between two others, so that a value spilling over either line
        // end would be noticed.
        const SettingsText text(QStringLiteral("HOST=x\r\n") + line + QStringLiteral("\r\nOTHER=y"));
        // Three lines in total prove that the key and value made exactly one.
        QCOMPARE(text.lines().size(), 3);
        QCOMPARE(text.value(key), value);
    } catch (const db::Error &e) {
        // Only db::Error counts as a refusal; an exception of another type is not caught here and
        // fails the test.
        QVERIFY2(refused, qPrintable(e.message()));
        QVERIFY(!e.message().isEmpty());
    }
}

void tst_SettingsText::strayLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stray");
    // The null QString() stands for no stray line.
    QTest::newRow("every line a pair") << "SERVER NAME=a\r\nUSER NAME=b" << QString();
    QTest::newRow("blank lines are no pieces") << "SERVER NAME=a\r\n\r\n\nUSER NAME=b\r\n" << QString();
    // The LF cuts the path in two: "SERVER NAME=sqlite:/tmp/a" is still a pair, and the remainder
    // ".db" has no = and is reported.
    QTest::newRow("rest of a cut path") << "SERVER NAME=sqlite:/tmp/a\n.db\r\nUSER NAME=b"
                                        << ".db";
    QTest::newRow("name without =") << "DEFAULT COMPANY\nDEFAULT COMPANY=3"
                                    << "DEFAULT COMPANY";
}

void tst_SettingsText::strayLine()
{
    QFETCH(QString, text);
    QFETCH(QString, stray);
    QCOMPARE(SettingsText(text).strayLine(), stray);
    // Comparing two QStrings treats null and empty as equal, so the null state, which says that
    // nothing is stray, needs a check of its own.
    QCOMPARE(SettingsText(text).strayLine().isNull(), stray.isNull());
}

void tst_SettingsText::fromAnsi_data()
{
    QTest::addColumn<QByteArray>("ansi");
    QTest::addColumn<QString>("unicode");
    QTest::newRow("plain ASCII") << QByteArray("USER NAME=orven") << QStringLiteral("USER NAME=orven");
    QTest::newRow("Latin letters with accents")
        << QByteArray("SENHA=a\xe7\xe3o") << QStringLiteral("SENHA=ação");
    // These bytes are control codes in Latin-1 and printable characters only in Windows-1252, so
    // the row tells the two apart.
    QTest::newRow("Windows-1252 punctuation") << QByteArray("\x80\x96\x9c") << QStringLiteral("€–œ");
    // Windows-1252 assigns no character to 0x81; it must become U+0081 and not a replacement
    // character or nothing.
    QTest::newRow("undefined byte keeps its code") << QByteArray("\x81") << QString(QChar(0x81));
}

void tst_SettingsText::fromAnsi()
{
    QFETCH(QByteArray, ansi);
    QFETCH(QString, unicode);
#ifndef Q_OS_WIN
    // The expected texts are checked only off Windows; there the null pointer check below is all
    // that this test does.
    QCOMPARE(SettingsText::fromAnsi(ansi.constData()), unicode);
#endif
    QCOMPARE(SettingsText::fromAnsi(nullptr), QString());
}

// No application object is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(tst_SettingsText)
#include "tst_settingstext.moc"
