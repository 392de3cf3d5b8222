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
};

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
    QTest::newRow("blank before = is part of the name") << "SERVER NAME =PLANTA"
                                                        << "SERVER NAME"
                                                        << "";
    QTest::newRow("blank after = is part of the value") << "USER NAME= orven"
                                                        << "USER NAME"
                                                        << " orven";
    QTest::newRow("value runs to the line end, further = kept") << "PASSWORD=a=b\r\nUSER NAME=x"
                                                                << "PASSWORD"
                                                                << "a=b";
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
    QTest::newRow("missing key is empty") << "SERVER NAME=A"
                                          << "DEFAULT COMPANY"
                                          << "";
    QTest::newRow("empty value is empty") << "DEFAULT COMPANY=\r\nSERVER NAME=A"
                                          << "DEFAULT COMPANY"
                                          << "";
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
    QTest::newRow("LF CR is two line ends") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("trailing line end adds no line") << "a\r\n" << QStringList{"a"};
    QTest::newRow("empty text") << "" << QStringList{};
}

void tst_SettingsText::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SettingsText::splitLines(text), lines);
}

void tst_SettingsText::fromAnsi_data()
{
    QTest::addColumn<QByteArray>("ansi");
    QTest::addColumn<QString>("unicode");
    QTest::newRow("plain ASCII") << QByteArray("USER NAME=orven") << QStringLiteral("USER NAME=orven");
    QTest::newRow("Latin letters with accents")
        << QByteArray("SENHA=a\xe7\xe3o") << QStringLiteral("SENHA=ação");
    QTest::newRow("Windows-1252 punctuation") << QByteArray("\x80\x96\x9c") << QStringLiteral("€–œ");
    QTest::newRow("undefined byte keeps its code") << QByteArray("\x81") << QString(QChar(0x81));
}

void tst_SettingsText::fromAnsi()
{
    QFETCH(QByteArray, ansi);
    QFETCH(QString, unicode);
#ifndef Q_OS_WIN
    QCOMPARE(SettingsText::fromAnsi(ansi.constData()), unicode);
#endif
    QCOMPARE(SettingsText::fromAnsi(nullptr), QString());
}

QTEST_APPLESS_MAIN(tst_SettingsText)
#include "tst_settingstext.moc"
