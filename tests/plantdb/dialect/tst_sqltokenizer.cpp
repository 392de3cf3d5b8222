/*
 * Checks that SqlTokenizer::tokenize cuts SQL text into tokens of the right kind, text and
 * position, and loses nothing on the way. The kinds table pairs short statements with their
 * expected tokens, one slot pins line, column and offset to counted numbers, and the last joins
 * the token texts and compares them with the input. The slots share no state; a _data slot fills
 * the table that its namesake runs over, row by row.
 */
#include "plantdb/dialect/dialecterror.h"
#include "plantdb/dialect/sqltokenizer.h"

#include <QTest>

using plantdb::SqlToken;
using plantdb::SqlTokenizer;

class tst_SqlTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void positionsFollowLines();
    void textsJoinBackToTheStatement_data();
    void textsJoinBackToTheStatement();
};

void tst_SqlTokenizer::kinds_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QStringList>("texts");

    using K = SqlToken::Kind;
    QTest::newRow("quote doubled inside a literal")
        << "'it''s'" << QList<int>{int(K::String)} << QStringList{"'it''s'"};
    QTest::newRow("quoted identifier with a doubled quote")
        << "\"a\"\"b\"" << QList<int>{int(K::QuotedIdentifier)} << QStringList{"\"a\"\"b\""};
    QTest::newRow("q-quote holds quotes")
        << "q'[it's]'" << QList<int>{int(K::String)} << QStringList{"q'[it's]'"};
    QTest::newRow("national literals")
        << "N'ção' nq'<a'b>'" << QList<int>{int(K::String), int(K::Whitespace), int(K::String)}
        << QStringList{"N'ção'", " ", "nq'<a'b>'"};
    // The n of the name must not be taken as the prefix of a national literal: the cut falls after
    // in, not before n'x'.
    QTest::newRow("name ending in n before a literal")
        << "in'x'" << QList<int>{int(K::Identifier), int(K::String)} << QStringList{"in", "'x'"};
    QTest::newRow("parameter names with $ and #")
        << ":a$1#b" << QList<int>{int(K::Parameter)} << QStringList{":a$1#b"};
    QTest::newRow("assignment is not a parameter")
        << "x:=1" << QList<int>{int(K::Identifier), int(K::Operator), int(K::Number)}
        << QStringList{"x", ":=", "1"};
    QTest::newRow("numbers") << "1.5 .5 1e3 2."
                             << QList<int>{int(K::Number),     int(K::Whitespace), int(K::Number),
                                           int(K::Whitespace), int(K::Number),     int(K::Whitespace),
                                           int(K::Number)}
                             << QStringList{"1.5", " ", ".5", " ", "1e3", " ", "2."};
    // The line comment ends before its line break, so --x and the newline are two tokens.
    QTest::newRow("comments kept, operators split")
        << "a||/*c*/b--x\n<>"
        << QList<int>{int(K::Identifier), int(K::Operator),   int(K::Comment), int(K::Identifier),
                      int(K::Comment),    int(K::Whitespace), int(K::Operator)}
        << QStringList{"a", "||", "/*c*/", "b", "--x", "\n", "<>"};
    QTest::newRow("string swallows comment and parameter markers")
        << "'--:x/*'" << QList<int>{int(K::String)} << QStringList{"'--:x/*'"};
    QTest::newRow("accented identifier") << "CAÇÃO" << QList<int>{int(K::Identifier)} << QStringList{"CAÇÃO"};
}

void tst_SqlTokenizer::kinds()
{
    QFETCH(QString, sql);
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, texts);
    const QList<SqlToken> tokens = SqlTokenizer::tokenize(sql);
    QList<int> gotKinds;
    QStringList gotTexts;
    for (const SqlToken &t : tokens) {
        gotKinds.append(int(t.kind));
        gotTexts.append(t.text);
    }
    // Texts are compared first: when a cut falls in the wrong place, the failure shows the pieces
    // and not just kind numbers.
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotKinds, kinds);
}

void tst_SqlTokenizer::positionsFollowLines()
{
    const QList<SqlToken> tokens = SqlTokenizer::tokenize("SELECT 'a\nb' X,\n  :p");
    // The eight are SELECT, a blank, the literal, a blank, X, the comma, the newline with its two
    // blanks, and :p. The indexes used here rest on that count.
    QCOMPARE(tokens.size(), 8);
    QCOMPARE(tokens.at(2).text, QString("'a\nb'"));
    QCOMPARE(tokens.at(2).line, 1);
    QCOMPARE(tokens.at(2).column, 8);
    QCOMPARE(tokens.at(4).text, QString("X"));
    QCOMPARE(tokens.at(4).line, 2);
    QCOMPARE(tokens.at(4).column, 4);
    QCOMPARE(tokens.at(7).text, QString(":p"));
    QCOMPARE(tokens.at(7).line, 3);
    QCOMPARE(tokens.at(7).column, 3);
    // The offset counts from 0 over the whole text, newlines included: comma 14, newline 15,
    // blanks 16 and 17, colon 18.
    QCOMPARE(tokens.at(7).offset, 18);
}

void tst_SqlTokenizer::textsJoinBackToTheStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("report statement")
        << "SELECT /*PRG#8425*/ A.X || 'y' \"Z\"\n  FROM ORVEN_PEC.T A -- fim\n WHERE "
           "A.D = TO_DATE(:d, 'DD/MM/YYYY')";
    QTest::newRow("odd characters") << QString("\t@`[]{}?%&|~!^\\ \u00e7 \U0001F404 ;");
    // Half a surrogate pair is no valid character, yet it must come back unchanged.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x";
}

void tst_SqlTokenizer::textsJoinBackToTheStatement()
{
    QFETCH(QString, sql);
    QString joined;
    for (const SqlToken &t : SqlTokenizer::tokenize(sql))
        joined += t.text;
    QCOMPARE(joined, sql);
}

QTEST_APPLESS_MAIN(tst_SqlTokenizer)
#include "tst_sqltokenizer.moc"
