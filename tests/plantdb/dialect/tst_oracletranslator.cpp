/*
 * Checks the translation of Oracle SQL into SQLite SQL on plain strings, without opening a
 * database. One table of rows pairs a statement with a single translated string, a second pairs
 * blocks and SET ROLE with a list of statements, and a third pairs refused input with a piece of
 * the DialectError message. Qt Test fills a table through the _data slot and then calls the slot
 * of the same name once per row, so column names and types must agree with the QFETCH lines. Every
 * translation uses a new OracleTranslator, so nothing carries over from one row to the next.
 */
#include "plantdb/dialect/dialecterror.h"
#include "plantdb/dialect/oracletranslator.h"

#include <QTest>

using plantdb::DialectError;
using plantdb::OracleTranslator;

// Qt Test finds the tests through the meta-object: a function must be a private slot to run, and a
// data function must be named exactly like its test plus _data. A mismatch in the name leaves the
// test without rows.
class tst_OracleTranslator : public QObject
{
    Q_OBJECT

private slots:
    void translates_data();
    void translates();
    void blocksBecomeOneSelectPerCall_data();
    void blocksBecomeOneSelectPerCall();
    void rejects_data();
    void rejects();
    void rolePasswordNeverInMessage();
};

// Expected strings are exact, down to blanks and line breaks, because the output is compared
// whole. Text that needs no translation must therefore come out as it went in.
void tst_OracleTranslator::translates_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");

    QTest::newRow("server clock from DUAL keeps the quoted alias")
        << "SELECT SYSDATE \"Data\" FROM DUAL"
        << "SELECT ORA_SYSDATE() \"Data\" FROM DUAL";
    // Two rules meet here. The three-part name in the condition is a function call even without
    // parentheses, so it gains (). The two-part name after FROM is a table: its dot becomes a
    // double underscore and the bare name EMPRESA is added as alias.
    QTest::newRow("package function without parentheses becomes a call")
        << "SELECT LOGOTIPO FROM ORVEN_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = ORVEN.PKG_ORVEN.GET_EMPRESA"
        << "SELECT LOGOTIPO FROM ORVEN_FIS__EMPRESA EMPRESA\n WHERE CODIGO_EMPRESA = "
           "ORVEN__PKG_ORVEN__GET_EMPRESA()";
    QTest::newRow("schema table with alias keeps the alias") << "SELECT L.ID FROM ORVEN_PEC.LOTE_ABATE L"
                                                             << "SELECT L.ID FROM ORVEN_PEC__LOTE_ABATE L";
    // Without the added alias, LOTE_ABATE.ID would no longer resolve, since the table is now
    // called ORVEN_PEC__LOTE_ABATE. The lower-case input also shows that the joined name is always
    // built in upper case.
    QTest::newRow("schema table without alias is still reachable by its bare name")
        << "SELECT LOTE_ABATE.ID FROM orven_pec.lote_abate WHERE LOTE_ABATE.X = 1"
        << "SELECT LOTE_ABATE.ID FROM ORVEN_PEC__LOTE_ABATE LOTE_ABATE WHERE LOTE_ABATE.X = 1";
    QTest::newRow("joined schema tables")
        << "SELECT 1 FROM ORVEN_PEC.A JOIN ORVEN_PEC.B ON A.ID = B.ID LEFT JOIN ORVEN.C X ON X.ID = B.ID"
        << "SELECT 1 FROM ORVEN_PEC__A A JOIN ORVEN_PEC__B B ON A.ID = B.ID LEFT JOIN ORVEN__C X ON X.ID = "
           "B.ID";
    // The comma must start a new table reference: A gets its own name as alias, while B keeps the
    // alias B2 that it already has.
    QTest::newRow("comma-separated tables")
        << "SELECT 1 FROM ORVEN_PEC.A, ORVEN_PEC.B B2 WHERE A.ID = B2.ID"
        << "SELECT 1 FROM ORVEN_PEC__A A, ORVEN_PEC__B B2 WHERE A.ID = B2.ID";
    QTest::newRow("package function with arguments")
        << "SELECT ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID, 'A') D FROM DUAL"
        << "SELECT ORVEN_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO(R.ID, 'A') D FROM DUAL";
    QTest::newRow("standalone schema function")
        << "SELECT ORVEN.HORAS(ORVEN.DIFERENCA_DATA_HORA(A, B)) FROM DUAL"
        << "SELECT ORVEN__HORAS(ORVEN__DIFERENCA_DATA_HORA(A, B)) FROM DUAL";
    // Oracle lets DELETE omit FROM, SQLite does not, so the keyword is inserted. The alias is
    // written with AS because SQLite's grammar requires that word in DELETE and UPDATE, while in a
    // SELECT's FROM list it is optional and is left out here.
    QTest::newRow("staging rows cleared without FROM")
        << "DELETE ORVEN.CLAUSULA_IN WHERE CHAVE = :Chave"
        << "DELETE FROM ORVEN__CLAUSULA_IN AS CLAUSULA_IN WHERE CHAVE = :Chave";
    // An INSERT target gets the joined name but no alias, unlike the target of a DELETE. The line
    // breaks inside the column list have to survive.
    QTest::newRow("staging insert on three lines")
        << "INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"
        << "INSERT INTO ORVEN__CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )";
    // The table's lead was once read after the name had been consumed: "DELETE FROMORVEN__..." (GCC).
    QTest::newRow("staging rows cleared with nothing after the table")
        << "DELETE FROM ORVEN.CLAUSULA_IN"
        << "DELETE FROM ORVEN__CLAUSULA_IN AS CLAUSULA_IN";
    // A name directly followed by '(' looks like a function call. After INSERT INTO it must still
    // be read as a table with its column list.
    QTest::newRow("staging insert with the column list against the table")
        << "INSERT INTO ORVEN.CLAUSULA_IN(CHAVE, NUMERO) VALUES (1, 2)"
        << "INSERT INTO ORVEN__CLAUSULA_IN(CHAVE, NUMERO) VALUES (1, 2)";
    QTest::newRow("update with alias") << "UPDATE ORVEN.T X SET X.A = 1"
                                       << "UPDATE ORVEN__T AS X SET X.A = 1";
    // SQLite's own || gives NULL as soon as one operand is NULL, whereas Oracle treats that
    // operand as empty text. The chain therefore becomes a function call, and the four operands
    // are gathered into one ORA_CONCAT instead of three nested ones.
    QTest::newRow("concatenation ignores NULL operands")
        << "SELECT 'Lote ' || L.NUMERO || '/' || L.ANO FROM DUAL"
        << "SELECT ORA_CONCAT('Lote ', L.NUMERO, '/', L.ANO) FROM DUAL";
    // The operators are applied from left to right: 'x' || 1 is built first, then 2 is added to
    // it, then 3 is subtracted. Giving + and - a tighter level would instead concatenate 'x' with
    // the result of 1 + 2 - 3.
    QTest::newRow("concatenation shares its level with + and -")
        << "SELECT 'x' || 1 + 2 - 3 FROM DUAL"
        << "SELECT ORA_SUB(ORA_ADD(ORA_CONCAT('x', 1), 2), 3) FROM DUAL";
    QTest::newRow("concatenated product binds tighter") << "SELECT A || B * C FROM DUAL"
                                                        << "SELECT ORA_CONCAT(A, ORA_MUL(B, C)) FROM DUAL";
    // SQLite divides two integers as integers, so a plain 7/2 would give 3 where Oracle gives 3.5.
    // Nesting must follow the left-to-right order: A / B / C is (A / B) / C, hence the inner
    // ORA_DIV comes first.
    QTest::newRow("division is real")
        << "SELECT 7/2, A * B / C, A / B / C FROM DUAL"
        << "SELECT ORA_DIV(7, 2), ORA_DIV(ORA_MUL(A, B), C), ORA_DIV(ORA_DIV(A, B), C) FROM DUAL";
    QTest::newRow("division inside a concatenation") << "SELECT 'r' || X / 2 FROM DUAL"
                                                     << "SELECT ORA_CONCAT('r', ORA_DIV(X, 2)) FROM DUAL";
    // SQLite's CAST follows its own affinity rules, so each target type maps to a conversion
    // function instead. NUMBER(5, 2) passes its scale 2 to ROUND, and INTEGER rounds with no
    // second argument, where SQLite's CAST to INTEGER would cut off the fraction.
    QTest::newRow("CAST through Oracle's conversions")
        << "SELECT CAST(A AS VARCHAR2(10)), CAST(B AS NUMBER(5, 2)), CAST(C AS DATE), CAST(D AS INTEGER) "
           "FROM T"
        << "SELECT TO_CHAR(A), ROUND(TO_NUMBER(B), 2), TO_DATE(C), ROUND(TO_NUMBER(D)) FROM T";
    QTest::newRow("empty string literal is NULL") << "SELECT NVL(X, '') FROM DUAL"
                                                  << "SELECT NVL(X, NULL) FROM DUAL";
    QTest::newRow("quoted quote kept") << "SELECT 'it''s' FROM DUAL"
                                       << "SELECT 'it''s' FROM DUAL";
    // Inside q'[ ... ]' a lone quote is ordinary text, because only ]' ends the literal. Once it
    // is a plain literal, that quote has to be doubled.
    QTest::newRow("q-quote literal becomes a plain literal") << "SELECT q'[it's]' FROM DUAL"
                                                             << "SELECT 'it''s' FROM DUAL";
    QTest::newRow("national literals become plain literals") << "SELECT N'ção', Nq'[it's]' FROM DUAL"
                                                             << "SELECT 'ção', 'it''s' FROM DUAL";
    // Oracle sorts NULL as the largest value and SQLite as the smallest, so an ascending key needs
    // NULLS LAST and a descending one NULLS FIRST. A placement already written, as on D, is kept
    // and not added twice. COLLATE belongs to the expression and so must come before ASC or DESC.
    QTest::newRow("order by gets Oracle's NULL placement and the session's text order")
        << "SELECT A FROM T ORDER BY A, B DESC, C ASC, D DESC NULLS LAST"
        << "SELECT A FROM T ORDER BY A COLLATE ORA_LINGUISTIC NULLS LAST, B COLLATE ORA_LINGUISTIC DESC "
           "NULLS "
           "FIRST, C COLLATE ORA_LINGUISTIC ASC NULLS LAST, D COLLATE ORA_LINGUISTIC DESC NULLS LAST";
    // The sort key ends at the closing parenthesis of the subquery or of the OVER clause, so the
    // added words must land before it and not at the end of the statement.
    QTest::newRow("order by in a subquery and a window")
        << "SELECT (SELECT MAX(X) FROM T ORDER BY 1), ROW_NUMBER() OVER (PARTITION BY A ORDER BY B DESC) "
           "FROM T"
        << "SELECT (SELECT MAX(X) FROM T ORDER BY 1 COLLATE ORA_LINGUISTIC NULLS LAST), ROW_NUMBER() OVER "
           "(PARTITION BY A ORDER BY B COLLATE ORA_LINGUISTIC DESC NULLS FIRST) FROM T";
    // ALL is refused only as a comparison such as A > ALL (...), which the rejected rows cover.
    // These two other uses must not trigger that check.
    QTest::newRow("UNION ALL and COUNT(ALL) are fine")
        << "SELECT COUNT(ALL A) FROM T UNION ALL SELECT 1 FROM DUAL"
        << "SELECT COUNT(ALL A) FROM T UNION ALL SELECT 1 FROM DUAL";
    QTest::newRow("MINUS is EXCEPT") << "SELECT A FROM T MINUS SELECT A FROM U"
                                     << "SELECT A FROM T EXCEPT SELECT A FROM U";
    QTest::newRow("WM_CONCAT is the handle's own") << "SELECT WM_CONCAT(DISTINCT C.CODIGO) FROM ORVEN.C C"
                                                   << "SELECT WM_CONCAT(DISTINCT C.CODIGO) FROM ORVEN__C C";
    QTest::newRow("USER and SYSDATE") << "SELECT USER, TRUNC(SYSDATE) FROM DUAL"
                                      << "SELECT ORA_USER(), TRUNC(ORA_SYSDATE()) FROM DUAL";
    // After the first argument, values are taken in pairs of match and result, and a last unpaired
    // one becomes ELSE. The comparison uses IS because (A) = (NULL) is never true, while DECODE
    // does match NULL with NULL.
    QTest::newRow("DECODE becomes CASE matching NULL with NULL")
        << "SELECT DECODE(A, 1, 'um', NULL, 'nada', 'outro') FROM DUAL"
        << "SELECT CASE WHEN (A) IS (1) THEN 'um' WHEN (A) IS (NULL) THEN 'nada' ELSE 'outro' END FROM DUAL";
    // Four arguments make one pair, 0 and 0, with B / A left over for ELSE. CASE evaluates only
    // the branch it takes, so B / A is not computed when A is 0.
    QTest::newRow("DECODE without default")
        << "SELECT DECODE(A, 0, 0, B / A) FROM DUAL"
        << "SELECT CASE WHEN (A) IS (0) THEN 0 ELSE ORA_DIV(B, A) END FROM DUAL";
    // Parameter names keep their case, so :a and :A stay as written, unlike unquoted identifiers,
    // which are turned to upper case.
    QTest::newRow("comments and parameters kept")
        << "SELECT /*PRG#8425*/ A -- lote\nFROM T WHERE ID = :Id AND X IN (:a, :A)"
        << "SELECT /*PRG#8425*/ A -- lote\nFROM T WHERE ID = :Id AND X IN (:a, :A)";
    // The schema rule has to work at every depth. In the EXISTS query the alias CI is kept, and in
    // the IN query the missing alias is added.
    QTest::newRow("subqueries EXISTS and IN lists")
        << "SELECT A FROM ORVEN_PEC.T WHERE EXISTS (SELECT 1 FROM ORVEN.CLAUSULA_IN CI WHERE CI.CHAVE = 3 "
           "AND "
           "CI.CARACTER = T.D) AND T.L IN (SELECT NUMERO FROM ORVEN.CLAUSULA_IN WHERE CHAVE = 4)"
        << "SELECT A FROM ORVEN_PEC__T T WHERE EXISTS (SELECT 1 FROM ORVEN__CLAUSULA_IN CI WHERE CI.CHAVE = "
           "3 "
           "AND CI.CARACTER = T.D) AND T.L IN (SELECT NUMERO FROM ORVEN__CLAUSULA_IN CLAUSULA_IN WHERE CHAVE "
           "= 4)";
    QTest::newRow("inline view with alias") << "SELECT V.A FROM (SELECT 1 A FROM DUAL) V"
                                            << "SELECT V.A FROM (SELECT 1 A FROM DUAL) V";
    QTest::newRow("CASE with concatenation inside")
        << "SELECT CASE WHEN A IS NULL THEN 'x' || B ELSE C END FROM DUAL"
        << "SELECT CASE WHEN A IS NULL THEN ORA_CONCAT('x', B) ELSE C END FROM DUAL";
    // A minus with no left operand is a sign, not a subtraction, so it must not become ORA_SUB.
    // The blank in "- 1" is kept as well.
    QTest::newRow("unary minus and UNION ALL") << "SELECT -A FROM T UNION ALL SELECT - 1 FROM DUAL"
                                               << "SELECT -A FROM T UNION ALL SELECT - 1 FROM DUAL";
    QTest::newRow("Oracle not-equal") << "SELECT 1 FROM T WHERE A ^= 1 AND B != 2"
                                      << "SELECT 1 FROM T WHERE A <> 1 AND B != 2";
    // The literal becomes text, so month and day must be padded: compared as text, '2024-5-1'
    // would sort after '2024-10-01', while '2024-05-01' sorts before it.
    QTest::newRow("DATE literal in canonical form") << "SELECT 1 FROM T WHERE D >= DATE '2024-5-1'"
                                                    << "SELECT 1 FROM T WHERE D >= '2024-05-01 00:00:00'";
    QTest::newRow("star of a table and ROWID") << "SELECT T.*, T.ROWID FROM ORVEN_PEC.T"
                                               << "SELECT T.*, T.ROWID FROM ORVEN_PEC__T T";
    QTest::newRow("WITH clause") << "WITH X AS (SELECT 1 A FROM DUAL) SELECT A FROM X"
                                 << "WITH X AS (SELECT 1 A FROM DUAL) SELECT A FROM X";
    // Keywords such as select and from keep their case, while unquoted names, DUAL included,
    // change. The quoted alias "Data" stays mixed, as quoting preserves case in Oracle.
    QTest::newRow("unquoted names come out in upper case as Oracle names its columns")
        << "select c.descricao, 1 campo_ordem, x \"Data\" from (select 1 x from dual) c where :Id = 1"
        << "select C.DESCRICAO, 1 CAMPO_ORDEM, X \"Data\" from (select 1 X from DUAL) C where :Id = 1";
    // Guards the limits of two refusals. A condition is refused as a select-list value but allowed
    // after WHEN or in a subquery's WHERE, and GROUP BY refuses a bare position but accepts
    // numbers inside an expression, as in 2 * A.
    QTest::newRow("conditions inside CASE and subqueries of the select list are fine")
        << "SELECT CASE WHEN A = 1 AND B IS NULL THEN 1 END, (SELECT COUNT(*) FROM U WHERE U.X = T.A) FROM T "
           "GROUP BY A, "
           "B + 1, 2 * A"
        << "SELECT CASE WHEN A = 1 AND B IS NULL THEN 1 END, (SELECT COUNT(*) FROM U WHERE U.X = T.A) FROM T "
           "GROUP BY A, "
           "ORA_ADD(B, 1), ORA_MUL(2, A)";
    // The double-underscore form applies to known schemas only, so SYS.T keeps its dot and gets no
    // alias.
    QTest::newRow("non-plant schema left alone") << "SELECT 1 FROM SYS.T"
                                                 << "SELECT 1 FROM SYS.T";
}

void tst_OracleTranslator::translates()
{
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    // Comparing with a list of one also proves that the input was not split into several
    // statements.
    QCOMPARE(OracleTranslator().translate(oracle), QStringList{sqlite});
}

void tst_OracleTranslator::blocksBecomeOneSelectPerCall_data()
{
    QTest::addColumn<QString>("oracle");
    // A list is needed because a block can hold several statements, and SQLite has no BEGIN ...
    // END block of this kind to run them as one.
    QTest::addColumn<QStringList>("sqlite");

    QTest::newRow("company switch") << "BEGIN ORVEN.PKG_ORVEN.SET_EMPRESA(:empresa); END;"
                                    << QStringList{"SELECT ORVEN__PKG_ORVEN__SET_EMPRESA(:empresa)"};
    QTest::newRow("procedure without arguments gets parentheses")
        << "BEGIN ORVEN.SET_NLS_PARAMETERS; END;" << QStringList{"SELECT ORVEN__SET_NLS_PARAMETERS()"};
    // Three statements give two entries: null does nothing and leaves no trace, and the others
    // keep their order. The END without a semicolon is accepted too.
    QTest::newRow("several calls, NULL statement and no final semicolon")
        << "begin\n  ORVEN.SET_NLS_PARAMETERS;\n  null;\n  ORVEN.PKG_ORVEN.SET_EMPRESA(12);\nend"
        << QStringList{"SELECT ORVEN__SET_NLS_PARAMETERS()", "SELECT ORVEN__PKG_ORVEN__SET_EMPRESA(12)"};
    // DML inside a block goes through the same translation as a statement on its own. Only
    // procedure calls are wrapped in SELECT.
    QTest::newRow("DML inside a block")
        << "BEGIN DELETE ORVEN.CLAUSULA_IN WHERE CHAVE = 1; END;"
        << QStringList{"DELETE FROM ORVEN__CLAUSULA_IN AS CLAUSULA_IN WHERE CHAVE = 1"};
    QTest::newRow("role with password") << "SET ROLE ORVEN_USER IDENTIFIED BY ABC123XYZ"
                                        << QStringList{"SELECT ORVEN__SET_ROLE('ORVEN_USER', 'ABC123XYZ')"};
    // A password may start with a digit, so it has to be taken as one word and not split into the
    // number 9 and a name.
    QTest::newRow("role password starting with digits")
        << "set role orven_user identified by 9ABC"
        << QStringList{"SELECT ORVEN__SET_ROLE('ORVEN_USER', '9ABC')"};
    // The double quotes are dropped and the case is kept. The quote inside is doubled because the
    // password now sits in a string literal, which it would otherwise end early.
    QTest::newRow("quoted role password with a quote inside")
        << "SET ROLE ORVEN_USER IDENTIFIED BY \"it's\""
        << QStringList{"SELECT ORVEN__SET_ROLE('ORVEN_USER', 'it''s')"};
}

void tst_OracleTranslator::blocksBecomeOneSelectPerCall()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, sqlite);
    QCOMPARE(OracleTranslator().translate(oracle), sqlite);
}

// The second column is only a piece of the message, and many rows stop before the position. Where
// it is given, it reads line:column, both counted from 1, so "at 2:1" is the first character of
// the second line.
void tst_OracleTranslator::rejects_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("message");

    QTest::newRow("LIMIT") << "SELECT A FROM T\nLIMIT 10"
                           << "LIMIT is not valid in Oracle SQL at 2:1";
    // A word after a table name is normally its alias, so LIMIT must be recognised before T is
    // given LIMIT as an alias.
    QTest::newRow("LIMIT right after a table") << "SELECT A FROM T LIMIT :n"
                                               << "LIMIT is not valid in Oracle SQL at 1:17";
    QTest::newRow("OFFSET") << "SELECT A FROM T ORDER BY A OFFSET 5 ROWS"
                            << "OFFSET ... ROWS is not supported";
    QTest::newRow("IFNULL") << "SELECT IFNULL(A, 0) FROM T"
                            << "IFNULL is not an Oracle function (use NVL) at 1:8";
    QTest::newRow("GROUP_CONCAT") << "SELECT group_concat(A) FROM T"
                                  << "GROUP_CONCAT is not an Oracle function";
    // Oracle accepts AS before a column alias but not before a table alias. The check has to cover
    // plain tables, subqueries and joined tables, one row each.
    QTest::newRow("AS before a table alias") << "SELECT 1 FROM T AS X"
                                             << "AS before a table alias is not valid in Oracle SQL at 1:17";
    QTest::newRow("AS before a subquery alias") << "SELECT 1 FROM (SELECT 1 FROM DUAL) AS X"
                                                << "AS before a table alias";
    QTest::newRow("AS before a joined table alias")
        << "SELECT 1 FROM A JOIN B AS X ON 1 = 1"
        << "AS before a table alias is not valid in Oracle SQL at 1:24";
    QTest::newRow("TRUE") << "SELECT 1 FROM T WHERE A = TRUE"
                          << "TRUE is not valid in Oracle SQL at 1:27";
    QTest::newRow("FALSE") << "SELECT FALSE FROM T"
                           << "FALSE is not valid in Oracle SQL";
    QTest::newRow("backquoted identifier") << "SELECT `a` FROM T"
                                           << "Backquoted identifiers are not valid in Oracle SQL at 1:8";
    QTest::newRow("bracketed identifier") << "SELECT [a] FROM T"
                                          << "[Bracketed] identifiers";
    QTest::newRow("question mark parameter") << "SELECT 1 FROM T WHERE A = ?"
                                             << "Parameter '?' is not valid here: use :name at 1:27";
    QTest::newRow("at-sign parameter") << "SELECT 1 FROM T WHERE A = @a"
                                       << "Parameter '@' is not valid";
    QTest::newRow("dollar parameter") << "SELECT 1 FROM T WHERE A = $a"
                                      << "Parameter '$' is not valid";
    QTest::newRow("double equals") << "SELECT 1 FROM T WHERE A == 1"
                                   << "Operator == is not valid in Oracle SQL (use =) at 1:25";
    // SQLite has the functions in these rows built in and would run them without complaint, while
    // Oracle does not have them, so only the translator can refuse them.
    QTest::newRow("printf") << "SELECT printf('%d', 1) FROM DUAL"
                            << "PRINTF is not an Oracle function";
    QTest::newRow("strftime") << "SELECT strftime('%Y', D) FROM T"
                              << "STRFTIME is not an Oracle function";
    QTest::newRow("datetime") << "SELECT datetime('now') FROM DUAL"
                              << "DATETIME is not an Oracle function";
    QTest::newRow("julianday") << "SELECT julianday(D) FROM T"
                               << "JULIANDAY is not an Oracle function";
    // What follows the word decides: DATE before a string is a literal and is accepted, DATE
    // before '(' is SQLite's function.
    QTest::newRow("date function") << "SELECT date(D) FROM T"
                                   << "DATE is not an Oracle function";
    QTest::newRow("iif") << "SELECT iif(A, 1, 2) FROM T"
                         << "IIF is not an Oracle function";
    QTest::newRow("total") << "SELECT total(A) FROM T"
                           << "TOTAL is not an Oracle function";
    QTest::newRow("random") << "SELECT random() FROM DUAL"
                            << "RANDOM is not an Oracle function at 1:8";
    // With two arguments SQLite's MAX is a scalar function, so the query would run there. The
    // check has to count arguments, since MAX(X) is valid.
    QTest::newRow("scalar MAX") << "SELECT MAX(A, B) FROM T"
                                << "MAX takes one argument in Oracle SQL (use GREATEST)";
    QTest::newRow("INSERT OR REPLACE") << "INSERT OR REPLACE INTO T VALUES (1)"
                                       << "INSERT OR ... is not valid in Oracle SQL at 1:8";
    QTest::newRow("ON CONFLICT") << "INSERT INTO T (A) VALUES (1) ON CONFLICT DO NOTHING"
                                 << "ON CONFLICT is not valid in Oracle SQL";
    QTest::newRow("REGEXP") << "SELECT 1 FROM T WHERE A REGEXP 'x'"
                            << "Operator REGEXP is not valid in Oracle SQL at 1:25";
    QTest::newRow("GLOB") << "SELECT 1 FROM T WHERE A GLOB 'x*'"
                          << "Operator GLOB is not valid";
    QTest::newRow("ILIKE") << "SELECT 1 FROM T WHERE A ILIKE 'x%'"
                           << "Operator ILIKE is not valid";
    QTest::newRow("old outer join") << "SELECT 1 FROM A, B WHERE A.ID = B.ID(+)"
                                    << "outer join operator (+) is not supported by the embedded database";
    // The operator must be recognised from its tokens, with blanks allowed around and between
    // them, and not by searching for the text "(+)".
    QTest::newRow("old outer join with blanks") << "SELECT 1 FROM A, B WHERE A.ID = B.ID ( + )"
                                                << "outer join operator (+)";
    QTest::newRow("ROWNUM") << "SELECT A FROM T WHERE ROWNUM <= 1"
                            << "ROWNUM is not supported by the embedded database at 1:23";
    QTest::newRow("CONNECT BY") << "SELECT A FROM T START WITH A = 1 CONNECT BY PRIOR A = B"
                                << "CONNECT BY is not supported by the embedded database";
    QTest::newRow("MERGE") << "MERGE INTO T USING U ON (1 = 1)"
                           << "MERGE is not supported by the embedded database at 1:1";
    // The position is that of the whole qualified name, which starts at ORVEN in column 28, and
    // not that of the word NEXTVAL.
    QTest::newRow("NEXTVAL") << "INSERT INTO T (ID) VALUES (ORVEN.SEQ_T.NEXTVAL)"
                             << "Sequence NEXTVAL is not supported by the embedded database at 1:28";
    QTest::newRow("EXCEPT") << "SELECT A FROM T EXCEPT SELECT A FROM U"
                            << "EXCEPT is not valid in Oracle SQL (use MINUS)";
    QTest::newRow("semicolon after a statement")
        << "SELECT 1 FROM DUAL;"
        << "Invalid character ';' outside a BEGIN ... END block at 1:19";
    // For text that never ends, the position points at its opening character, as there is no
    // closing one to report. The comment and quoted-identifier rows follow the same rule.
    QTest::newRow("unterminated string") << "SELECT 'abc FROM DUAL"
                                         << "Unterminated string literal at 1:8";
    QTest::newRow("unterminated comment") << "SELECT 1\n  /* x FROM DUAL"
                                          << "Unterminated comment at 2:3";
    // The quote after abc does not close the literal, because a q-quote opened with [ ends only at
    // ]'.
    QTest::newRow("unterminated q-quote") << "SELECT q'[abc' FROM DUAL"
                                          << "Unterminated string literal at 1:8";
    // The input stops right after q', before any delimiter, so the scanner must check for the end
    // of the text before reading the next character.
    QTest::newRow("q-quote cut short") << "SELECT q'"
                                       << "Unterminated string literal at 1:8";
    QTest::newRow("unterminated quoted identifier") << "SELECT \"abc FROM DUAL"
                                                    << "Unterminated quoted identifier at 1:8";
    // The error points at the unmatched '(' in column 11, not at the place where ')' was expected.
    // The CASE without END is reported at its CASE in the same way.
    QTest::newRow("missing parenthesis") << "SELECT NVL(A, 1 FROM T"
                                         << "Missing ')' for this '(' at 1:11";
    QTest::newRow("stray parenthesis") << "SELECT A) FROM T"
                                       << "Unexpected ')' at 1:9";
    QTest::newRow("missing END of CASE") << "SELECT CASE WHEN A = 1 THEN 2 FROM T"
                                         << "Missing END for this CASE at 1:8";
    // A comment counts as no statement at all, so this input is as empty as a blank one.
    QTest::newRow("empty statement") << "  -- nothing\n"
                                     << "Empty statement";
    QTest::newRow("block with an assignment") << "BEGIN X := 1; END;"
                                              << "Assignments are not supported";
    QTest::newRow("block without END") << "BEGIN ORVEN.SET_NLS_PARAMETERS;"
                                       << "Missing END of the block";
    QTest::newRow("text after the block") << "BEGIN NULL; END; SELECT"
                                          << "Unexpected text after the END of the block at 1:18";
    QTest::newRow("unknown statement")
        << "PRAGMA foreign_keys = ON"
        << "Statement 'PRAGMA' is not supported by the embedded database at 1:1";
    QTest::newRow("SQLite's catalogue") << "SELECT SQL FROM sqlite_master"
                                        << "SQLITE_MASTER é o catálogo interno do SQLite";
    // Quoting the name or placing it second in the FROM list must not get past the check, and the
    // message shows the name in upper case either way.
    QTest::newRow("SQLite's catalogue quoted") << "SELECT 1 FROM DUAL, \"sqlite_schema\" S"
                                               << "SQLITE_SCHEMA é o catálogo interno do SQLite";
    QTest::newRow("quote inside a quoted name") << "SELECT \"a\"\"b\" FROM DUAL"
                                                << "Nome entre aspas com aspas dentro";
    QTest::newRow("modulo operator") << "SELECT A % 2 FROM T"
                                     << "Invalid character '%' at 1:10";
    QTest::newRow("operand missing after concatenation") << "SELECT A || FROM T"
                                                         << "Operand expected, found 'FROM' at 1:13";
    // The nesting limit must throw before recursion uses up the stack. A stack overflow cannot be
    // caught and would end the whole test program.
    QTest::newRow("absurd nesting is refused, not a crash")
        << QString("SELECT ") + QString(5000, '(') + "1" + QString(5000, ')') + " FROM DUAL"
        << "Statement nested too deeply";
    // The first minus is a subtraction and the other 4999 are signs, each the operand of the one
    // before. This depth comes without any parenthesis, so counting parentheses alone would not
    // stop it.
    QTest::newRow("absurd chain of signs is refused, not a crash")
        << QString("SELECT 1") + QString(" -").repeated(5000) + " 1 FROM DUAL"
        << "Statement nested too deeply";
    QTest::newRow("CAST to an unknown type")
        << "SELECT CAST(A AS BLOB) FROM T"
        << "CAST to BLOB is not supported by the embedded database at 1:18";
    QTest::newRow("comparison with ALL")
        << "SELECT 1 FROM T WHERE A > ALL (SELECT B FROM U)"
        << "Comparison with ALL (...) is not supported by the embedded database at 1:27";
    QTest::newRow("WITH RECURSIVE") << "WITH RECURSIVE X AS (SELECT 1 A FROM DUAL) SELECT A FROM X"
                                    << "WITH RECURSIVE is not valid in Oracle SQL at 1:6";
    QTest::newRow("SELECT without FROM") << "SELECT 1"
                                         << "FROM keyword not found (Oracle needs FROM DUAL) at 1:1";
    // Each SELECT is checked for its own FROM. The position is that of the branch at fault, column
    // 27, although the first branch is valid.
    QTest::newRow("union branch without FROM") << "SELECT A FROM T UNION ALL SELECT 2 ORDER BY 1"
                                               << "FROM keyword not found (Oracle needs FROM DUAL) at 1:27";
    QTest::newRow("subquery without FROM") << "SELECT (SELECT 1) FROM DUAL"
                                           << "FROM keyword not found";
    // Reported at the operator in column 10, since A alone would be a valid value and only the =
    // turns it into a condition.
    QTest::newRow("condition as a value") << "SELECT A = 1 FROM T"
                                          << "A condition is not a value in Oracle SQL (use CASE) at 1:10";
    QTest::newRow("IS NULL as a value") << "SELECT A IS NULL FROM T"
                                        << "A condition is not a value";
    QTest::newRow("GROUP BY position")
        << "SELECT A, COUNT(*) FROM T GROUP BY 1"
        << "GROUP BY a column position is not supported by the embedded database";
    // The text has the right form but names a day that does not exist, so the check must consult
    // the calendar and not just the pattern.
    QTest::newRow("bad DATE literal") << "SELECT DATE '2024-02-30' FROM DUAL"
                                      << "Invalid DATE literal";
}

void tst_OracleTranslator::rejects()
{
    QFETCH(QString, oracle);
    QFETCH(QString, message);
    // Reaching QFAIL means the input was accepted, and its text shows the translation to help find
    // out why. QFAIL returns from the function and does not throw, so the handler below does not
    // catch it. An exception of another type is not handled here either.
    try {
        const QStringList out = OracleTranslator().translate(oracle);
        QFAIL(qPrintable(QStringLiteral("accepted as: ") + out.join(QLatin1String(" | "))));
    } catch (const DialectError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

// The extra word after the password forces an error at the point where quoting the nearby text
// would reveal it. Other messages do repeat the input, such as "found 'FROM'", so this statement
// needs its own rule.
void tst_OracleTranslator::rolePasswordNeverInMessage()
{
    try {
        OracleTranslator().translate("SET ROLE ORVEN_USER IDENTIFIED BY SECRET99 extra");
        // Without this line the test would pass silently if the statement were accepted, because
        // the checks sit in the handler.
        QFAIL("accepted");
    } catch (const DialectError &error) {
        QVERIFY2(!error.message().contains("SECRET99"), qPrintable(error.message()));
        // The word after the password must stay out of the message too, not only the password
        // itself.
        QVERIFY(!error.message().contains("extra"));
    }
}

// No application object is created, so these tests must not depend on an event loop. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_APPLESS_MAIN(tst_OracleTranslator)
#include "tst_oracletranslator.moc"
