/*
 * Turns Oracle SQL into statements SQLite can run and throws DialectError for what it refuses. A
 * Translation cuts the text into tokens and gathers table and alias names; run() then picks the
 * statement form, and walk() copies tokens across, handing table references, ORDER BY lists and
 * expressions to parsers that call walk() again for nested parts. The parsers share one token
 * list, work on half-open ranges [begin, end) and advance an index passed by reference. The
 * shuffled order needs fields that walk() fills in, so topLevelSelect() reads them only after the
 * walk.
 */
#include "oracletranslator.h"

#include "dialecterror.h"
#include "sqltokenizer.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace plantdb {

namespace {

using Kind = SqlToken::Kind;

// A first name part found in this set is folded into the name with "__", so ORVEN_PCP.LOTE becomes
// ORVEN_PCP__LOTE. A schema that is not listed stays dotted, and collectNames() records no table
// for it, so its columns have no known type.
const QSet<QString> &plantSchemas()
{
    static const QSet<QString> schemas{QStringLiteral("ORVEN"),     QStringLiteral("ORVEN_PEC"),
                                       QStringLiteral("ORVEN_PCP"), QStringLiteral("ORVEN_FIS"),
                                       QStringLiteral("ORVEN_MAT"), QStringLiteral("ORVEN_VEN")};
    return schemas;
}

// Words that shape a statement and so never start an expression nor name a table alias.
const QSet<QString> &structuralWords()
{
    // A word added here is no longer accepted as a bare table, column or alias name, and walk()
    // treats it as a keyword. NULL and ROWNUM are absent because they must reach primary(): the
    // first as a value, the second to be refused by name().
    static const QSet<QString> words{
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),      QStringLiteral("WHERE"),
        QStringLiteral("GROUP"),   QStringLiteral("ORDER"),     QStringLiteral("HAVING"),
        QStringLiteral("BY"),      QStringLiteral("UNION"),     QStringLiteral("INTERSECT"),
        QStringLiteral("MINUS"),   QStringLiteral("EXCEPT"),    QStringLiteral("JOIN"),
        QStringLiteral("INNER"),   QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),    QStringLiteral("OUTER"),     QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("ON"),        QStringLiteral("USING"),
        QStringLiteral("AND"),     QStringLiteral("OR"),        QStringLiteral("NOT"),
        QStringLiteral("IN"),      QStringLiteral("IS"),        QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("EXISTS"),    QStringLiteral("AS"),
        QStringLiteral("ASC"),     QStringLiteral("DESC"),      QStringLiteral("NULLS"),
        QStringLiteral("WHEN"),    QStringLiteral("THEN"),      QStringLiteral("ELSE"),
        QStringLiteral("END"),     QStringLiteral("INTO"),      QStringLiteral("VALUES"),
        QStringLiteral("SET"),     QStringLiteral("ESCAPE"),    QStringLiteral("DISTINCT"),
        QStringLiteral("ALL"),     QStringLiteral("UNIQUE"),    QStringLiteral("ANY"),
        QStringLiteral("SOME"),    QStringLiteral("WITH"),      QStringLiteral("CONNECT"),
        QStringLiteral("START"),   QStringLiteral("PRIOR"),     QStringLiteral("FOR"),
        QStringLiteral("OVER"),    QStringLiteral("PARTITION"), QStringLiteral("RETURNING"),
        QStringLiteral("REGEXP"),  QStringLiteral("GLOB"),      QStringLiteral("ILIKE"),
        QStringLiteral("MATCH"),   QStringLiteral("ISNULL"),    QStringLiteral("NOTNULL"),
        QStringLiteral("COLLATE"), QStringLiteral("WINDOW"),    QStringLiteral("INDEXED"),
        QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),    QStringLiteral("INSERT"),
        QStringLiteral("MERGE"),   QStringLiteral("MODEL"),     QStringLiteral("PIVOT"),
        QStringLiteral("UNPIVOT"), QStringLiteral("SAMPLE"),    QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"),  QStringLiteral("FETCH"),     QStringLiteral("ROWS"),
        QStringLiteral("RANGE"),   QStringLiteral("GROUPS"),
    };
    return words;
}

// SQLite functions a statement may not call: Oracle has none of them, so a statement that used one
// would pass here and fail at the plant.
QString sqliteOnlyFunctionHint(const QString &upperName)
{
    static const QHash<QString, QString> hints{
        {QStringLiteral("IFNULL"), QStringLiteral("use NVL")},
        {QStringLiteral("GROUP_CONCAT"), QStringLiteral("use WM_CONCAT")},
        {QStringLiteral("STRING_AGG"), QStringLiteral("use WM_CONCAT")},
        {QStringLiteral("IIF"), QStringLiteral("use CASE or DECODE")},
        {QStringLiteral("PRINTF"), QStringLiteral("use TO_CHAR")},
        {QStringLiteral("FORMAT"), QStringLiteral("use TO_CHAR")},
        {QStringLiteral("STRFTIME"), QStringLiteral("use TO_CHAR")},
        {QStringLiteral("DATETIME"), QStringLiteral("use TO_DATE or SYSDATE")},
        {QStringLiteral("DATE"), QStringLiteral("use TO_DATE or TRUNC")},
        {QStringLiteral("TIME"), QStringLiteral("use TO_CHAR")},
        {QStringLiteral("JULIANDAY"), QStringLiteral("subtract dates")},
        {QStringLiteral("UNIXEPOCH"), QStringLiteral("subtract dates")},
        {QStringLiteral("TIMEDIFF"), QStringLiteral("subtract dates")},
        {QStringLiteral("TOTAL"), QStringLiteral("use SUM")},
        {QStringLiteral("RANDOM"), QString()},
        {QStringLiteral("RANDOMBLOB"), QString()},
        {QStringLiteral("ZEROBLOB"), QString()},
        {QStringLiteral("HEX"), QStringLiteral("use RAWTOHEX")},
        {QStringLiteral("UNHEX"), QString()},
        {QStringLiteral("QUOTE"), QString()},
        {QStringLiteral("TYPEOF"), QString()},
        {QStringLiteral("UNICODE"), QStringLiteral("use ASCII")},
        {QStringLiteral("CHAR"), QStringLiteral("use CHR")},
        {QStringLiteral("SUBSTRING"), QStringLiteral("use SUBSTR")},
        {QStringLiteral("CHANGES"), QString()},
        {QStringLiteral("TOTAL_CHANGES"), QString()},
        {QStringLiteral("LAST_INSERT_ROWID"), QString()},
        {QStringLiteral("LIKELY"), QString()},
        {QStringLiteral("UNLIKELY"), QString()},
        {QStringLiteral("LIKELIHOOD"), QString()},
        {QStringLiteral("LOAD_EXTENSION"), QString()},
        {QStringLiteral("GLOB"), QStringLiteral("use LIKE")},
        {QStringLiteral("CONCAT_WS"), QStringLiteral("use ||")},
        {QStringLiteral("OCTET_LENGTH"), QStringLiteral("use LENGTHB")},
        {QStringLiteral("CEILING"), QStringLiteral("use CEIL")},
        {QStringLiteral("POW"), QStringLiteral("use POWER")},
        {QStringLiteral("LOG2"), QStringLiteral("use LOG(2, x)")},
        {QStringLiteral("LOG10"), QStringLiteral("use LOG(10, x)")},
        {QStringLiteral("PI"), QString()},
        {QStringLiteral("DEGREES"), QString()},
        {QStringLiteral("RADIANS"), QString()},
    };
    // Three answers are possible: empty for a name that may be called, "-" for a refused one
    // without a replacement, and otherwise the advice to show. An empty table entry has to become
    // "-" here, or RANDOM would look like an allowed function.
    const auto it = hints.constFind(upperName);
    if (it != hints.constEnd())
        return it->isEmpty() ? QStringLiteral("-") : *it;
    // The prefix covers the whole family of SQLITE_ functions without listing each.
    if (upperName.startsWith(QLatin1String("SQLITE_")))
        return QStringLiteral("-");
    return QString();
}

// A significant token with the whitespace and comments written before it, so the output keeps them.
struct Tok
{
    SqlToken token;
    QString lead;
    QString upper; // identifiers only, for keyword checks
    // Set once from upper, which stays empty for quoted names, so a column written "FROM" in
    // quotes is never taken for the keyword.
    bool structural = false;
};

// What walk() is reading, which decides the meaning of the next token: a comma announces another
// table in From, and a comparison is refused in SelectList. None is used for nested text such as
// arguments and parentheses, until a SELECT inside sets its own clause.
enum class Clause
{
    None,
    SelectList,
    From,
    Expression,
};

// Translates one statement or block. Results such as m_topOrderAt and m_topCompound are never
// reset, so an instance serves a single run().
class Translation
{
public:
    Translation(const QString &sql, bool shuffleOrder, const OracleTranslator::ColumnTypes *columnTypes)
        : m_shuffleOrder(shuffleOrder), m_columnTypes(columnTypes)
    {
        const QList<SqlToken> tokens = SqlTokenizer::tokenize(sql);
        QString lead;
        int lastLine = 1;
        int lastColumn = 1;
        for (const SqlToken &token : tokens) {
            if (!token.isSignificant()) {
                lead += token.text;
                continue;
            }
            Tok tok{token, lead, QString(), false};
            // Runs on every name wherever it stands, so even an alias spelled like a catalogue
            // table is refused before any parsing starts.
            rejectName(token);
            if (token.kind == Kind::Identifier) {
                tok.upper = token.text.toUpper();
                tok.structural = structuralWords().contains(tok.upper);
            }
            m_toks.append(std::move(tok));
            lead.clear();
        }
        if (!tokens.isEmpty()) {
            const SqlToken &last = tokens.constLast();
            // Works out the position just after the last token, which may span lines. For the text
            // "ab\ncd" the size is 5 and the newline is at 2, so the end is one line further down
            // at column 3, counted from 1.
            lastLine = last.line + int(last.text.count(QLatin1Char('\n')));
            const qsizetype nl = last.text.lastIndexOf(QLatin1Char('\n'));
            lastColumn = nl < 0 ? last.column + int(last.text.size()) : int(last.text.size() - nl);
        }
        // A sentinel keeps every look-ahead in range and carries the end position for messages.
        SqlToken end;
        end.kind = Kind::Whitespace;
        end.line = lastLine;
        end.column = lastColumn;
        // Blanks and comments after the last token end up in the sentinel's lead, which is not
        // written out. Text appended later, such as the shuffled ORDER BY, therefore cannot fall
        // inside a closing line comment.
        m_toks.append(Tok{end, lead, QString(), false});
        // Comes last because it looks several tokens ahead, which needs the sentinel, and tests
        // the structural flags set in the loop above.
        collectNames();
    }

    // Gives one SQLite statement, except for a block, which gives one per statement it holds and
    // possibly none.
    QStringList run()
    {
        // The sentinel's index, used as the exclusive limit of the whole statement; tok(end) can
        // still be read, so tok(i + 1) is valid for each i below end.
        const int end = int(m_toks.size()) - 1;
        if (end == 0)
            fail(0, QStringLiteral("Empty statement"));
        const SqlToken &first = tok(0);
        if (first.isWord(QLatin1String("BEGIN")))
            return block(0, end);
        if (first.isWord(QLatin1String("DECLARE")))
            fail(0, QStringLiteral("DECLARE blocks are not supported by the embedded database"));
        if (first.isWord(QLatin1String("SET")) && tok(1).isWord(QLatin1String("ROLE")))
            return {setRole(0, end)};
        // Checked over the whole text before translating, so a ';' closing a single statement is
        // refused as well as one between two statements.
        for (int i = 0; i < end; ++i) {
            if (tok(i).isOperator(QLatin1String(";")))
                fail(i, QStringLiteral("Invalid character ';' outside a BEGIN ... END block"));
        }
        return {simpleStatement(0, end).trimmed()};
    }

private:
    const SqlToken &tok(int i) const { return m_toks.at(i).token; }
    const QString &lead(int i) const { return m_toks.at(i).lead; }
    const QString &upper(int i) const { return m_toks.at(i).upper; }
    // The token exactly as written, with the blanks and comments before it; parsers use it for
    // whatever needs no change.
    QString spelled(int i) const { return lead(i) + tok(i).text; }
    // Oracle folds unquoted names to upper case, and result columns are named that way: SQLite would
    // keep an alias as written.
    QString nameText(int i) const { return tok(i).kind == Kind::Identifier ? upper(i) : tok(i).text; }

    // Reports the position of token i; passing the limit of the whole text points at its end. It
    // never returns, which is why callers have no return after it.
    [[noreturn]] void fail(int i, const QString &what) const
    {
        throw DialectError(what, tok(i).line, tok(i).column);
    }

    bool isStructural(int i) const { return m_toks.at(i).structural; }

    // SQLite's own catalogue is no table of the plant, and Oracle allows no '"' inside a quoted name.
    static void rejectName(const SqlToken &token)
    {
        if (token.kind != Kind::Identifier && token.kind != Kind::QuotedIdentifier)
            return;
        const bool quoted = token.kind == Kind::QuotedIdentifier;
        // Looks between the outer quotes only, so a doubled quote such as "A""B" is caught while
        // an ordinary quoted name passes.
        if (quoted && token.text.mid(1, token.text.size() - 2).contains(QLatin1Char('"')))
            throw DialectError(
                QStringLiteral("Nome entre aspas com aspas dentro (%1) não é válido no Oracle: "
                               "renomeie sem aspas duplas")
                    .arg(token.text.left(40)),
                token.line, token.column);
        static const QSet<QString> catalogue{QStringLiteral("SQLITE_MASTER"), QStringLiteral("SQLITE_SCHEMA"),
                                             QStringLiteral("SQLITE_TEMP_MASTER"),
                                             QStringLiteral("SQLITE_TEMP_SCHEMA")};
        // Compared without quotes and in upper case, so neither quoting nor lower case hides a
        // catalogue name.
        const QString name = (quoted ? token.unquoted() : token.text).toUpper();
        if (catalogue.contains(name))
            throw DialectError(QStringLiteral("%1 é o catálogo interno do SQLite, não uma tabela da planta: "
                                              "consulte as tabelas dos esquemas ORVEN")
                                   .arg(name),
                               token.line, token.column);
    }

    // Index of the ")" that closes the "(" at open, or fails.
    int matchingParen(int open, int end) const
    {
        // The token at open must itself be "(": it raises the depth to 1, and the ")" that brings
        // it back to 0 is the answer. For "(A, F(B))" the inner ")" only lowers it from 2 to 1.
        int depth = 0;
        for (int i = open; i < end; ++i) {
            if (tok(i).isOperator(QLatin1String("(")))
                ++depth;
            else if (tok(i).isOperator(QLatin1String(")")) && --depth == 0)
                return i;
        }
        fail(open, QStringLiteral("Missing ')' for this '('"));
    }

    // Same counting as matchingParen(), with CASE opening and END closing, so the END of a nested
    // CASE does not end the outer one. caseAt must be the CASE itself.
    int matchingEnd(int caseAt, int end) const
    {
        int depth = 0;
        for (int i = caseAt; i < end; ++i) {
            if (tok(i).isWord(QLatin1String("CASE")))
                ++depth;
            else if (tok(i).isWord(QLatin1String("END")) && --depth == 0)
                return i;
        }
        fail(caseAt, QStringLiteral("Missing END for this CASE"));
    }

    // Top-level commas of a parenthesised list [begin, end): the argument boundaries.
    QList<int> splitArguments(int begin, int end) const
    {
        // The result holds begin, each separating comma and end, so n arguments give n + 1
        // entries. "A, F(B, C), D" gives four, because the comma inside F is at depth 1. An empty
        // list still gives two entries, and each argument but the first starts one past its entry.
        QList<int> bounds{begin};
        int depth = 0;
        for (int i = begin; i < end; ++i) {
            if (tok(i).isOperator(QLatin1String("(")))
                ++depth;
            else if (tok(i).isOperator(QLatin1String(")")))
                --depth;
            else if (depth == 0 && tok(i).isOperator(QLatin1String(",")))
                bounds.append(i);
        }
        bounds.append(end);
        return bounds;
    }

    // ---- statements ------------------------------------------------------------------------------

    QString simpleStatement(int begin, int end)
    {
        // upper() is empty for anything but an unquoted identifier, so a statement opening with
        // "(" matches none of the words below.
        const QString word = upper(begin);
        if (word == QLatin1String("SELECT") || word == QLatin1String("WITH"))
            return topLevelSelect(begin, end);
        if (word == QLatin1String("INSERT"))
            return insertStatement(begin, end);
        if (word == QLatin1String("UPDATE"))
            return updateStatement(begin, end);
        if (word == QLatin1String("DELETE"))
            return deleteStatement(begin, end);
        if (word == QLatin1String("MERGE"))
            fail(begin, QStringLiteral("MERGE is not supported by the embedded database"));
        // A query written in parentheses is translated as it stands; m_topLevel remains false, so
        // it gets no shuffled key.
        if (tok(begin).isOperator(QLatin1String("(")))
            return walk(begin, end);
        fail(begin, QStringLiteral("Statement '%1' is not supported by the embedded database")
                        .arg(tok(begin).text.left(30)));
    }

    // A query whose rows reach the caller. In the shuffled order its rows get a pseudo-random last key:
    // rows the statement's ORDER BY does not tell apart (or all rows, without ORDER BY) come out in
    // another order than SQLite's natural one. A compound query's ORDER BY names result columns, so
    // the key goes on a query around it.
    QString topLevelSelect(int begin, int end)
    {
        // Both fields must be set before walk(): it records the outer ORDER BY only when
        // m_topLevel is true, and tableReference() compares each "(" with m_orderedViewAt.
        m_topLevel = true;
        if (m_shuffleOrder)
            m_orderedViewAt = orderedInlineView(begin, end);
        const QString sql = walk(begin, end);
        // With an ordered view the walk has already written the key inside the view, so nothing is
        // added outside.
        if (!m_shuffleOrder || m_orderedViewAt >= 0)
            return sql;
        const QString key = OracleTranslator::ShuffleFunction + QStringLiteral("()");
        // No ORDER BY of its own: a simple query just gets one with the key as its only item,
        // while a compound query is wrapped, because its ORDER BY could not name a function that
        // is no result column.
        if (m_topOrderAt < 0) {
            if (m_topCompound)
                return QStringLiteral("SELECT * FROM (") + sql + QStringLiteral("\n) ORDER BY ") + key;
            return sql + QStringLiteral("\n ORDER BY ") + key;
        }
        // The order moves to the wrapper. For "SELECT A FROM X UNION SELECT A FROM Y ORDER BY A",
        // the text left of m_topOrderAt becomes the inner query, and the translated item "A ..."
        // followed by the key orders the outer one. Cutting there works because the offset was
        // taken in the outermost walk, whose output is sql itself.
        if (m_topCompound)
            return QStringLiteral("SELECT * FROM (") + sql.left(m_topOrderAt) +
                   QStringLiteral("\n) ORDER BY ") + m_topOrderItems.trimmed() + QStringLiteral(", ") + key;
        return sql + QStringLiteral(", ") + key;
    }

    // SELECT <list> FROM (<query> ORDER BY ...) [alias] [WHERE ...]: a query that only filters one
    // ordered inline view, which keeps the view's order on Oracle (the top-N idiom with ROWNUM relies
    // on it; the lookups wrap their lists so). The shuffled key then goes on the view's ORDER BY.
    // Returns the index of the view's "(", or -1.
    int orderedInlineView(int begin, int end) const
    {
        // First scan: finds the query's own FROM. Counting parentheses skips a FROM inside a
        // subquery or a WITH body, and a DISTINCT at this level rules the shape out because
        // removing duplicates need not keep the view's order.
        int depth = 0;
        int from = -1;
        for (int k = begin; k < end; ++k) {
            if (tok(k).isOperator(QLatin1String("(")))
                ++depth;
            else if (tok(k).isOperator(QLatin1String(")")))
                --depth;
            else if (depth == 0 &&
                     (tok(k).isWord(QLatin1String("DISTINCT")) || tok(k).isWord(QLatin1String("UNIQUE"))))
                return -1;
            else if (depth == 0 && tok(k).isWord(QLatin1String("FROM"))) {
                from = k;
                break;
            }
        }
        if (from < 0 || !tok(from + 1).isOperator(QLatin1String("(")))
            return -1;
        const int open = from + 1;
        int close = -1;
        // Second scan: finds the view's closing parenthesis and looks for ORDER BY directly inside
        // it. An ORDER BY in OVER (...) sits at depth 2 and does not count. A compound view is
        // left to the general path, since a function key cannot be added to its ORDER BY.
        depth = 0;
        bool ordered = false;
        for (int k = open; k < end; ++k) {
            if (tok(k).isOperator(QLatin1String("(")))
                ++depth;
            else if (tok(k).isOperator(QLatin1String(")")) && --depth == 0) {
                close = k;
                break;
            } else if (depth == 1 && tok(k).isWord(QLatin1String("ORDER")) &&
                       tok(k + 1).isWord(QLatin1String("BY")))
                ordered = true;
            else if (depth == 1 &&
                     (tok(k).isWord(QLatin1String("UNION")) || tok(k).isWord(QLatin1String("MINUS")) ||
                      tok(k).isWord(QLatin1String("INTERSECT"))))
                return -1;
        }
        if (close < 0 || !ordered)
            return -1;
        // Third scan: after the view only an alias and conditions may follow. A comma or JOIN
        // brings in other rows, and grouping, a new ORDER BY or a set operator replaces the view's
        // order. Parenthesised subqueries in WHERE are skipped by the depth.
        depth = 0;
        for (int k = close + 1; k < end; ++k) {
            if (tok(k).isOperator(QLatin1String("(")))
                ++depth;
            else if (tok(k).isOperator(QLatin1String(")")))
                --depth;
            else if (depth == 0 &&
                     (tok(k).isOperator(QLatin1String(",")) || tok(k).isWord(QLatin1String("JOIN")) ||
                      tok(k).isWord(QLatin1String("GROUP")) || tok(k).isWord(QLatin1String("ORDER")) ||
                      tok(k).isWord(QLatin1String("UNION")) || tok(k).isWord(QLatin1String("MINUS")) ||
                      tok(k).isWord(QLatin1String("INTERSECT")) || tok(k).isWord(QLatin1String("HAVING"))))
                return -1;
        }
        return open;
    }

    // A table named after INTO, UPDATE or DELETE: no alias is added there unless the statement can
    // refer to it, and SQLite wants AS before it.
    QString dmlTarget(int &i, int end, bool allowAlias)
    {
        // Accepts a plain or quoted name only; the structural test below turns a forgotten table,
        // as in "UPDATE SET ...", into a clear message.
        if (tok(i).kind != Kind::Identifier && tok(i).kind != Kind::QuotedIdentifier)
            fail(i, QStringLiteral("Table name expected"));
        if (isStructural(i))
            fail(i, QStringLiteral("Table name expected, found %1").arg(tok(i).text));
        QStringList parts;
        bool schema = false;
        // tableName() advances i: the table's own lead is read before the call.
        QString out = lead(i);
        out += tableName(i, end, &parts, &schema);
        if (!allowAlias)
            return out;
        if (tok(i).isWord(QLatin1String("AS")))
            fail(i, QStringLiteral("AS before a table alias is not valid in Oracle SQL"));
        // A written alias gets AS and is folded to upper case unless quoted. Without one, a
        // schema-qualified table is aliased by its bare name: UPDATE ORVEN_PCP.LOTE becomes UPDATE
        // ORVEN_PCP__LOTE AS LOTE, so a condition on LOTE.X still finds its table.
        if ((tok(i).kind == Kind::Identifier && !isStructural(i)) || tok(i).kind == Kind::QuotedIdentifier) {
            out += lead(i) + QStringLiteral("AS ") + nameText(i);
            ++i;
        } else if (schema) {
            out += QStringLiteral(" AS ") + parts.constLast();
        }
        return out;
    }

    // Translates the words up to the table itself and leaves the column list, VALUES or SELECT to
    // walk(). A SELECT in there sets its own clause; m_topLevel is false, so the inserted rows are
    // not shuffled.
    QString insertStatement(int begin, int end)
    {
        int i = begin + 1;
        if (tok(i).isWord(QLatin1String("OR")))
            fail(i, QStringLiteral("INSERT OR ... is not valid in Oracle SQL"));
        if (tok(i).isWord(QLatin1String("ALL")) || tok(i).isWord(QLatin1String("FIRST")))
            fail(i, QStringLiteral("Multi-table INSERT is not supported by the embedded database"));
        if (!tok(i).isWord(QLatin1String("INTO")))
            fail(i, QStringLiteral("INTO expected after INSERT"));
        QString out = spelled(begin) + spelled(i);
        ++i;
        out += dmlTarget(i, end, false);
        return out + walk(i, end, Clause::Expression);
    }

    // Only the target needs special handling; SET, its assignments and WHERE go through walk(),
    // where an assignment is read like a comparison and so may get the same TO_NUMBER conversion.
    QString updateStatement(int begin, int end)
    {
        int i = begin + 1;
        if (tok(i).isWord(QLatin1String("OR")))
            fail(i, QStringLiteral("UPDATE OR ... is not valid in Oracle SQL"));
        QString out = spelled(begin);
        out += dmlTarget(i, end, true);
        return out + walk(i, end, Clause::Expression);
    }

    QString deleteStatement(int begin, int end)
    {
        int i = begin + 1;
        QString out = spelled(begin);
        if (tok(i).isWord(QLatin1String("FROM"))) {
            out += spelled(i);
            ++i;
        } else {
            // Oracle lets FROM out; SQLite needs it.
            out += QStringLiteral(" FROM");
        }
        out += dmlTarget(i, end, true);
        return out + walk(i, end, Clause::Expression);
    }

    // Cuts the block at each ';' and translates the pieces in order, one output statement for
    // each. It takes a flat list of statements; blockStatement() refuses a nested BEGIN.
    QStringList block(int begin, int end)
    {
        int i = begin + 1;
        QStringList out;
        int closing = -1;
        while (i < end) {
            // END is tested only where a statement would start, so the END of a CASE inside an
            // UPDATE does not close the block.
            if (tok(i).isWord(QLatin1String("END"))) {
                closing = i;
                break;
            }
            int stop = i;
            while (stop < end && !tok(stop).isOperator(QLatin1String(";")))
                ++stop;
            if (stop == end)
                fail(i, QStringLiteral("Missing ';' after this statement of the block"));
            if (stop == i)
                fail(i, QStringLiteral("Empty statement in the block"));
            // A lone NULL does nothing in PL/SQL, so it yields no statement; a block holding only
            // NULL; gives an empty list.
            if (!(tok(i).isWord(QLatin1String("NULL")) && stop == i + 1))
                out.append(blockStatement(i, stop).trimmed());
            i = stop + 1;
        }
        if (closing < 0)
            fail(end, QStringLiteral("Missing END of the block"));
        int after = closing + 1;
        // One ';' after END is optional. Afterwards only the sentinel may remain, otherwise text
        // behind the block would be dropped silently.
        if (tok(after).isOperator(QLatin1String(";")))
            ++after;
        if (after != end)
            fail(after, QStringLiteral("Unexpected text after the END of the block"));
        return out;
    }

    QString blockStatement(int begin, int end)
    {
        const QString word = upper(begin);
        if (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") ||
            word == QLatin1String("DELETE"))
            return simpleStatement(begin, end);
        if (word == QLatin1String("SELECT"))
            fail(begin, QStringLiteral("SELECT without INTO is not valid in a block"));
        // Statements and control words that could be mistaken for a procedure name are refused
        // here, before name() would turn COMMIT into a call.
        if (tok(begin).kind != Kind::Identifier || isStructural(begin) || word == QLatin1String("IF") ||
            word == QLatin1String("BEGIN") || word == QLatin1String("LOOP") ||
            word == QLatin1String("WHILE") || word == QLatin1String("RETURN") ||
            word == QLatin1String("DECLARE") || word == QLatin1String("COMMIT") ||
            word == QLatin1String("ROLLBACK"))
            fail(begin,
                 QStringLiteral("Only procedure calls are supported in a block by the embedded database"));
        int i = begin;
        // asCall makes name() add "()" to a procedure written without arguments, so
        // ORVEN_PCP.PKG.RUN; becomes SELECT ORVEN_PCP__PKG__RUN(). The SELECT runs the routine as
        // a function.
        const QString call = name(i, end, true);
        if (i != end) {
            if (tok(i).isOperator(QLatin1String(":=")))
                fail(i, QStringLiteral("Assignments are not supported in a block by the embedded database"));
            fail(i, QStringLiteral("Unexpected '%1' after the procedure call").arg(tok(i).text));
        }
        return QStringLiteral("SELECT ") + call.trimmed();
    }

    // Turns SET ROLE R IDENTIFIED BY P into a call of ORVEN__SET_ROLE with both values as string
    // literals. run() has already matched the first two words, so reading starts at the third
    // token.
    QString setRole(int begin, int end)
    {
        int i = begin + 2;
        if (tok(i).kind != Kind::Identifier && tok(i).kind != Kind::QuotedIdentifier)
            fail(i, QStringLiteral("Role name expected after SET ROLE"));
        if (tok(i).isWord(QLatin1String("NONE")) || tok(i).isWord(QLatin1String("ALL")))
            fail(i, QStringLiteral("SET ROLE %1 is not supported by the embedded database").arg(upper(i)));
        // The role name follows Oracle's folding: upper case unless quoted. The password below
        // keeps the case in which it was written.
        const QString role = tok(i).kind == Kind::Identifier ? upper(i) : tok(i).unquoted();
        ++i;
        if (!tok(i).isWord(QLatin1String("IDENTIFIED")) || !tok(i + 1).isWord(QLatin1String("BY")))
            fail(i, QStringLiteral("IDENTIFIED BY expected after the role name"));
        i += 2;
        const Kind pk = tok(i).kind;
        if (i >= end || (pk != Kind::Identifier && pk != Kind::QuotedIdentifier && pk != Kind::Number))
            fail(i, QStringLiteral("Password expected after IDENTIFIED BY"));
        // The password is not repeated in any message.
        QString password = pk == Kind::QuotedIdentifier ? tok(i).unquoted() : tok(i).text;
        // Oracle reads an unquoted password up to the next blank, digits and letters glued together.
        while (i + 1 < end && lead(i + 1).isEmpty() &&
               (tok(i + 1).kind == Kind::Identifier || tok(i + 1).kind == Kind::Number)) {
            ++i;
            password += tok(i).text;
        }
        if (i + 1 != end)
            fail(i + 1, QStringLiteral("Unexpected text after the role password"));
        // The two-argument arg() fills both places in one pass, so a "%2" inside the role name is
        // not replaced by the password.
        return QStringLiteral("SELECT ORVEN__SET_ROLE(%1, %2)")
            .arg(quoteLiteral(role), quoteLiteral(password));
    }

    // Doubles each single quote so the text stays one literal: it's becomes 'it''s'.
    static QString quoteLiteral(QString text)
    {
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }

    // ---- names -------------------------------------------------------------------------------------

    // Reads a dotted name from i (advancing it). Returns the SQLite spelling; parts and schema tell the
    // caller what was read.
    QString tableName(int &i, int end, QStringList *parts, bool *schema)
    {
        // Collects the token indexes of the name parts. i moves past the last accepted part, so
        // the caller finds the alias, "(" or operator right there.
        QList<int> at{i};
        ++i;
        while (i + 1 < end && tok(i).isOperator(QLatin1String(".")) &&
               (tok(i + 1).kind == Kind::Identifier || tok(i + 1).kind == Kind::QuotedIdentifier)) {
            // Only a name written without blanks around its dots is joined; a blank or comment
            // ends the name and leaves the dot for the caller.
            if (!lead(i).isEmpty() || !lead(i + 1).isEmpty())
                break;
            at.append(i + 1);
            i += 2;
        }
        if (tok(i).isOperator(QLatin1String("@")))
            fail(i, QStringLiteral("Database links are not supported by the embedded database"));
        for (int k : at) {
            parts->append(tok(k).kind == Kind::QuotedIdentifier ? tok(k).text : tok(k).text.toUpper());
        }
        const SqlToken &head = tok(at.constFirst());
        // A name standing alone is never a schema, so a column or alias called ORVEN remains an
        // ordinary name.
        const QString headName = head.kind == Kind::QuotedIdentifier ? head.unquoted() : head.text.toUpper();
        *schema = at.size() > 1 && plantSchemas().contains(headName);
        // Outside the plant schemas the dots stay, quoted parts keep their quotes and the rest is
        // folded to upper case, as in L.CODIGO.
        if (!*schema) {
            QStringList written;
            for (int k = 0; k < at.size(); ++k)
                written.append(nameText(at.at(k)));
            return written.join(QLatin1Char('.'));
        }
        QStringList plain;
        for (int k : at)
            plain.append(tok(k).kind == Kind::QuotedIdentifier ? tok(k).unquoted().toUpper()
                                                               : tok(k).text.toUpper());
        // Callers use the last part as an alias, so it must be the bare upper-case spelling,
        // without quotes. The first part, the schema, is not rewritten.
        for (int k = 1; k < plain.size(); ++k)
            (*parts)[k] = plain.at(k);
        // ORVEN_PCP.PKG.FN becomes the single SQLite name ORVEN_PCP__PKG__FN, with quoted parts
        // folded to upper case as well.
        return plain.join(QLatin1String("__"));
    }

    // A name in an expression or a procedure call: column, schema-qualified routine, function call.
    QString name(int &i, int end, bool asCall)
    {
        // The output needs the lead and kind of the first token, but i is advanced by tableName(),
        // so the start is kept.
        const int start = i;
        const QString upperHead = upper(start);
        if (tok(start).kind == Kind::Identifier) {
            if (upperHead == QLatin1String("TRUE") || upperHead == QLatin1String("FALSE"))
                fail(start, QStringLiteral("%1 is not valid in Oracle SQL").arg(upperHead));
            if (upperHead == QLatin1String("ROWNUM"))
                fail(start, QStringLiteral("ROWNUM is not supported by the embedded database"));
        }
        QStringList parts;
        bool schema = false;
        QString text = tableName(i, end, &parts, &schema);
        // The select item T.* ends here, because its star is no operand and must not be read as a
        // multiplication.
        if (tok(i).isOperator(QLatin1String(".")) && tok(i + 1).isOperator(QLatin1String("*"))) {
            text += QStringLiteral(".*");
            i += 2;
            return lead(start) + text;
        }
        const QString last = parts.constLast();
        // Needs at least two parts, so a plain column called NEXTVAL is not taken for a sequence.
        if (parts.size() > 1 && (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL")))
            fail(start, QStringLiteral("Sequence %1 is not supported by the embedded database").arg(last));
        const bool call = tok(i).isOperator(QLatin1String("("));
        if (call)
            return lead(start) + functionCall(start, text, parts, schema, i, end);
        // A schema-qualified name of three parts without an argument list is taken as a packaged
        // function, which Oracle lets be written without parentheses; SQLite needs them.
        if (schema && parts.size() == 3)
            return lead(start) + text + QStringLiteral("()");
        if (asCall)
            return lead(start) + text + QStringLiteral("()");
        // Only an unquoted name standing alone can be one of Oracle's built-in values; T.USER or
        // "SYSDATE" in quotes stays a column.
        if (parts.size() == 1 && tok(start).kind == Kind::Identifier) {
            if (upperHead == QLatin1String("SYSDATE") || upperHead == QLatin1String("CURRENT_DATE"))
                return lead(start) + QStringLiteral("ORA_SYSDATE()");
            if (upperHead == QLatin1String("USER"))
                return lead(start) + QStringLiteral("ORA_USER()");
            if (upperHead == QLatin1String("SYSTIMESTAMP") ||
                upperHead == QLatin1String("CURRENT_TIMESTAMP") ||
                upperHead == QLatin1String("LOCALTIMESTAMP"))
                fail(start, QStringLiteral("%1 is not supported by the embedded database; use SYSDATE")
                                .arg(upperHead));
            if (upperHead == QLatin1String("CURRENT_TIME"))
                fail(start, QStringLiteral("CURRENT_TIME is not valid in Oracle SQL"));
        }
        return lead(start) + text;
    }

    // Called with i on the "(" and leaves it after the call, including any OVER (...). text is the
    // SQLite name and parts the name as read; the caller adds the lead of the first token.
    QString functionCall(int start, const QString &text, const QStringList &parts, bool schema, int &i,
                         int end)
    {
        const int open = i;
        const int close = matchingParen(open, end);
        // Set before the special cases, so decode() and cast() can return directly and i is
        // already past the call.
        i = close + 1;
        // A column followed by (+) looks like a call whose only argument is a plus sign, which is
        // why the old outer join is recognised here.
        if (tok(close - 1).isOperator(QLatin1String("+")) && close == open + 2)
            fail(open,
                 QStringLiteral("The outer join operator (+) is not supported by the embedded database; "
                                "use LEFT JOIN"));
        // Left empty for qualified or quoted names, so the checks on Oracle's and SQLite's own
        // functions do not touch a plant routine that shares a name with one.
        const QString upperName =
            parts.size() == 1 && tok(start).kind == Kind::Identifier ? parts.constFirst() : QString();
        if (!schema && !upperName.isEmpty()) {
            const QString hint = sqliteOnlyFunctionHint(upperName);
            if (!hint.isEmpty())
                fail(start, hint == QLatin1String("-")
                                ? QStringLiteral("%1 is not an Oracle function").arg(upperName)
                                : QStringLiteral("%1 is not an Oracle function (%2)").arg(upperName, hint));
            if (upperName == QLatin1String("DECODE"))
                return decode(start, open, close);
            if (upperName == QLatin1String("CAST"))
                return cast(start, open, close);
            if (upperName == QLatin1String("EXTRACT") || upperName == QLatin1String("LISTAGG") ||
                upperName == QLatin1String("REGEXP_LIKE") || upperName == QLatin1String("REGEXP_SUBSTR") ||
                upperName == QLatin1String("REGEXP_REPLACE") || upperName == QLatin1String("REGEXP_INSTR") ||
                upperName == QLatin1String("XMLAGG") || upperName == QLatin1String("SYS_CONNECT_BY_PATH"))
                fail(start, QStringLiteral("%1 is not supported by the embedded database").arg(upperName));
            // More than two bounds means at least one separating comma. SQLite would take MAX(A,
            // B) as the larger of two values, whereas Oracle's MAX is only an aggregate.
            if ((upperName == QLatin1String("MAX") || upperName == QLatin1String("MIN")) &&
                splitArguments(open + 1, close).size() > 2)
                fail(start, QStringLiteral("%1 takes one argument in Oracle SQL (use %2)")
                                .arg(upperName, upperName == QLatin1String("MAX") ? QStringLiteral("GREATEST")
                                                                                  : QStringLiteral("LEAST")));
            if (upperName == QLatin1String("TRIM")) {
                for (int k = open + 1; k < close; ++k) {
                    if (tok(k).isWord(QLatin1String("FROM")))
                        fail(k,
                             QStringLiteral("TRIM(... FROM ...) is not supported by the embedded database; "
                                            "use LTRIM or RTRIM"));
                }
            }
        }
        // Arguments are walked as a range of their own, so nested calls, subqueries and DISTINCT
        // are translated too; for F() the range is empty and nothing is added.
        QString out = text + spelled(open) + walk(open + 1, close, Clause::None) + spelled(close);
        // An analytic call continues after its ")". The window is walked separately, so its ORDER
        // BY also gets Oracle's placement of NULLs, and being nested it is not mistaken for the
        // query's own ORDER BY.
        if (tok(i).isWord(QLatin1String("OVER")) && tok(i + 1).isOperator(QLatin1String("("))) {
            const int wclose = matchingParen(i + 1, end);
            out += spelled(i) + spelled(i + 1) + walk(i + 2, wclose, Clause::None) + spelled(wclose);
            i = wclose + 1;
        }
        return out;
    }

    // DECODE evaluates only the branch it picks, so a division by zero in another branch must not
    // fail: CASE keeps that. IS matches NULL with NULL as DECODE does.
    QString decode(int start, int open, int close)
    {
        // The bounds include both ends, hence one less for the argument count. Three is the
        // smallest useful form: the value, one search value and its result.
        const QList<int> bounds = splitArguments(open + 1, close);
        const int count = int(bounds.size()) - 1;
        if (count < 3)
            fail(start, QStringLiteral("DECODE needs at least 3 arguments"));
        QStringList args;
        for (int k = 0; k < count; ++k) {
            // Each bound after the first is a comma, so the argument begins one token later. An
            // empty range, as in DECODE(A,,B), is refused at that spot.
            const int from = k == 0 ? bounds.at(k) : bounds.at(k) + 1;
            if (from >= bounds.at(k + 1))
                fail(from, QStringLiteral("Missing argument of DECODE"));
            args.append(walk(from, bounds.at(k + 1), Clause::None).trimmed());
        }
        QString out = QStringLiteral("CASE");
        // Arguments after the first are taken in pairs. DECODE(X, 1, 'A', NULL, 'B', 'C') has
        // count 6, so k is 1 and 3 for the pairs and stops at 5. The compared expression is
        // written again for each pair.
        int k = 1;
        for (; k + 1 < count; k += 2)
            out += QStringLiteral(" WHEN (%1) IS (%2) THEN %3").arg(args.at(0), args.at(k), args.at(k + 1));
        // A single argument left after the pairs is the default: at k = 5 of 6 it is 'C'. With
        // five arguments none is left, and CASE without ELSE gives NULL, as DECODE does.
        if (k < count)
            out += QStringLiteral(" ELSE ") + args.at(k);
        return out + QStringLiteral(" END");
    }

    // SQLite's CAST knows neither Oracle's types nor its conversions (a date would become its year):
    // the conversion functions do what Oracle's CAST does.
    QString cast(int start, int open, int close)
    {
        // Finds the AS of this CAST by counting parentheses, so the AS of a CAST nested in the
        // expression is not used.
        int as = -1;
        int depth = 0;
        for (int k = open + 1; k < close; ++k) {
            if (tok(k).isOperator(QLatin1String("(")))
                ++depth;
            else if (tok(k).isOperator(QLatin1String(")")))
                --depth;
            else if (depth == 0 && tok(k).isWord(QLatin1String("AS")))
                as = k;
        }
        if (as < 0 || as == open + 1 || as + 1 >= close)
            fail(start, QStringLiteral("CAST needs an expression, AS and a type"));
        const QString value = walk(open + 1, as, Clause::None).trimmed();
        const QString type = upper(as + 1);
        QString scale;
        // Reads a type such as NUMBER(10, 2). The range runs from the first token inside to the
        // type's own ")", just before the ")" of CAST; three bounds mean two values, and the token
        // after the comma, 2, is the scale.
        if (tok(as + 2).isOperator(QLatin1String("("))) {
            const QList<int> bounds = splitArguments(as + 3, close - 1);
            if (bounds.size() == 3)
                scale = tok(bounds.at(1) + 1).text;
        }
        if (type == QLatin1String("VARCHAR2") || type == QLatin1String("VARCHAR") ||
            type == QLatin1String("CHAR") || type == QLatin1String("NVARCHAR2") ||
            type == QLatin1String("NCHAR"))
            return QStringLiteral("TO_CHAR(%1)").arg(value);
        if (type == QLatin1String("DATE"))
            return QStringLiteral("TO_DATE(%1)").arg(value);
        // Oracle rounds when casting to an integer type, so 2.7 becomes 3, where SQLite's own cast
        // would cut it to 2.
        if (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
            type == QLatin1String("SMALLINT"))
            return QStringLiteral("ROUND(TO_NUMBER(%1))").arg(value);
        if (type == QLatin1String("NUMBER") || type == QLatin1String("NUMERIC") ||
            type == QLatin1String("DECIMAL")) {
            // NUMBER(10, 2) rounds to 2 decimals. A precision alone, as in NUMBER(10), means scale
            // 0 in Oracle, so the value is rounded to an integer; NUMBER without parentheses keeps
            // its decimals.
            if (tok(as + 2).isOperator(QLatin1String("(")))
                return QStringLiteral("ROUND(TO_NUMBER(%1), %2)")
                    .arg(value, scale.isEmpty() ? QStringLiteral("0") : scale);
            return QStringLiteral("TO_NUMBER(%1)").arg(value);
        }
        fail(as + 1,
             QStringLiteral("CAST to %1 is not supported by the embedded database").arg(tok(as + 1).text));
    }

    // ---- expressions -------------------------------------------------------------------------------

    bool startsPrimary(int i) const
    {
        // Tells whether an operand can begin at i without consuming it. The sentinel is of kind
        // Whitespace and answers false, so the test can be made at the end of the text.
        switch (tok(i).kind) {
        case Kind::Number:
        case Kind::String:
        case Kind::Parameter:
        case Kind::QuotedIdentifier:
            return true;
        case Kind::Identifier:
            return !isStructural(i) || tok(i).isWord(QLatin1String("CASE"));
        case Kind::Operator:
            return tok(i).isOperator(QLatin1String("("));
        default:
            return false;
        }
    }

    // Oracle's + - and || share one precedence level, left to right.
    QString additive(int &i, int end)
    {
        // Builds nested calls from left to right: A - B - C becomes ORA_SUB(ORA_SUB(A, B), C). It
        // stops at the first token that continues no sum, such as a comma, a comparison or a
        // keyword, and leaves i there.
        QString current = term(i, end);
        QStringList concat; // operands of the || chain being built, empty when none
        while (i < end && tok(i).kind == Kind::Operator) {
            const QString op = tok(i).text;
            if (op != QLatin1String("||") && op != QLatin1String("+") && op != QLatin1String("-"))
                break;
            ++i;
            if (i >= end)
                fail(i, QStringLiteral("Operand expected after '%1'").arg(op));
            const QString operand = term(i, end);
            if (op == QLatin1String("||")) {
                // A run of || is gathered into one call with many operands. current keeps the
                // first operand until the run ends, and it enters the list only once, when the run
                // starts.
                if (concat.isEmpty())
                    concat.append(current.trimmed());
                concat.append(operand.trimmed());
                continue;
            }
            // A + or - closes the pending run, so the concatenation becomes the left operand: A ||
            // B + 1 gives ORA_ADD(ORA_CONCAT(A, B), 1).
            if (!concat.isEmpty()) {
                current = concatCall(current, concat);
                concat.clear();
            }
            // Dates are text here, so + and - go through functions that know day arithmetic.
            current = leadingSpace(current) +
                      (op == QLatin1String("+") ? QStringLiteral("ORA_ADD(") : QStringLiteral("ORA_SUB(")) +
                      current.trimmed() + QStringLiteral(", ") + operand.trimmed() + QLatin1Char(')');
        }
        // A run that reaches the end of the sum has not been written yet; without this step only
        // its first operand would come out.
        if (!concat.isEmpty())
            current = concatCall(current, concat);
        return current;
    }

    // first supplies only the blanks to put before the call, since its text is already the first
    // of the operands.
    static QString concatCall(const QString &first, const QStringList &operands)
    {
        return leadingSpace(first) + QStringLiteral("ORA_CONCAT(") + operands.join(QLatin1String(", ")) +
               QLatin1Char(')');
    }

    // When an expression is wrapped in a call, its blanks move in front of the function name;
    // otherwise "SELECT A + B" would come out as "SELECTORA_ADD(...".
    static QString leadingSpace(const QString &text)
    {
        qsizetype k = 0;
        while (k < text.size() && text.at(k).isSpace())
            ++k;
        return text.left(k);
    }

    // Binds tighter than additive(), which asks it for each operand: in A + B * C the product is
    // finished first, giving ORA_ADD(A, ORA_MUL(B, C)).
    QString term(int &i, int end)
    {
        QString current = factor(i, end);
        while (i < end && (tok(i).isOperator(QLatin1String("*")) || tok(i).isOperator(QLatin1String("/")))) {
            const bool divide = tok(i).isOperator(QLatin1String("/"));
            ++i;
            if (i >= end)
                fail(i, QStringLiteral("Operand expected after '%1'")
                            .arg(divide ? QLatin1Char('/') : QLatin1Char('*')));
            const QString operand = factor(i, end);
            // Text operands are numbers read with the session's decimal character, as on Oracle.
            current = leadingSpace(current) +
                      (divide ? QStringLiteral("ORA_DIV(") : QStringLiteral("ORA_MUL(")) + current.trimmed() +
                      QStringLiteral(", ") + operand.trimmed() + QLatin1Char(')');
        }
        return current;
    }

    QString factor(int &i, int end)
    {
        // Signs recurse here without going through walk(), so this function counts its depth as
        // well; the counter drops again when the object leaves scope.
        const Depth depth(*this, i);
        if (tok(i).isOperator(QLatin1String("-")) || tok(i).isOperator(QLatin1String("+"))) {
            // The sign stays as written and applies to the next factor only, so -A * B becomes
            // ORA_MUL(-A, B).
            const QString sign = spelled(i);
            ++i;
            if (i >= end)
                fail(i, QStringLiteral("Operand expected after sign"));
            return sign + factor(i, end);
        }
        if (tok(i).isWord(QLatin1String("PRIOR")))
            fail(i, QStringLiteral("CONNECT BY is not supported by the embedded database"));
        // At the limit there is no token to quote, so the message changes: "A +" reports a missing
        // operand rather than the token that ends the range.
        if (!startsPrimary(i))
            fail(i, i < end ? QStringLiteral("Operand expected, found '%1'").arg(tok(i).text)
                            : QStringLiteral("Operand expected"));
        return primary(i, end);
    }

    // Reads one operand and leaves i after it. factor() has already checked startsPrimary(), so
    // the Operator case below can only be "(".
    QString primary(int &i, int end)
    {
        const int start = i;
        const SqlToken &t = tok(i);
        switch (t.kind) {
        case Kind::Number:
        case Kind::Parameter:
            ++i;
            return spelled(start);
        case Kind::String:
            ++i;
            // Oracle has no empty string: '' is NULL.
            if (t.text == QLatin1String("''"))
                return lead(start) + QStringLiteral("NULL");
            // A literal that opens with something other than a quote, such as a prefix, is
            // rewritten as a plain one with its inner quotes doubled, because SQLite knows only
            // that form.
            if (t.text.at(0) != QLatin1Char('\''))
                return lead(start) + quoteLiteral(t.unquoted());
            return spelled(start);
        case Kind::Operator: {
            // The contents may be an expression, a list or a subquery, so they go back to walk();
            // a SELECT inside sets its own clause.
            const int close = matchingParen(i, end);
            i = close + 1;
            return spelled(start) + walk(start + 1, close, Clause::None) + spelled(close);
        }
        default:
            break;
        }
        if (t.isWord(QLatin1String("CASE"))) {
            // The body is walked as Expression whatever surrounds the CASE, so its WHEN conditions
            // are accepted even in a select list, where a bare condition is refused.
            const int close = matchingEnd(i, end);
            i = close + 1;
            return spelled(start) + walk(start + 1, close, Clause::Expression) + spelled(close);
        }
        // DATE introduces a literal only when a string follows; otherwise it falls through to
        // name() as an ordinary word.
        if (t.isWord(QLatin1String("DATE")) && tok(i + 1).kind == Kind::String) {
            i += 2;
            return lead(start) + dateLiteral(start + 1);
        }
        if ((t.isWord(QLatin1String("TIMESTAMP")) || t.isWord(QLatin1String("INTERVAL"))) &&
            tok(i + 1).kind == Kind::String)
            fail(start,
                 QStringLiteral("%1 literals are not supported by the embedded database").arg(upper(start)));
        return name(i, end, false);
    }

    // Writes the date in the stored form with midnight added, so it can be compared with dates
    // kept as text. DATE '2024-3-5' becomes '2024-03-05 00:00:00'; the padding matters because
    // text compares character by character.
    QString dateLiteral(int at) const
    {
        const QString value = tok(at).unquoted();
        static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
        const QRegularExpressionMatch m = form.match(value);
        const QDate date = m.hasMatch()
                               ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                               : QDate();
        // The pattern alone would accept 2023-02-30; QDate finds that no such day exists, and both
        // failures give the same message.
        if (!date.isValid())
            fail(at, QStringLiteral("Invalid DATE literal (expected 'YYYY-MM-DD')"));
        return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'");
    }

    // ---- clauses -----------------------------------------------------------------------------------

    void rejectForeignOperator(int i) const
    {
        // Operators known from other databases are tested first, to give advice; the set below
        // then refuses whatever Oracle SQL does not use here.
        const QString &op = tok(i).text;
        if (op == QLatin1String("=="))
            fail(i, QStringLiteral("Operator == is not valid in Oracle SQL (use =)"));
        if (op == QLatin1String("?"))
            fail(i, QStringLiteral("Parameter '?' is not valid here: use :name"));
        if (op == QLatin1String("@") || op == QLatin1String("$"))
            fail(i, QStringLiteral("Parameter '%1' is not valid here: use :name").arg(op));
        if (op == QLatin1String("`"))
            fail(i, QStringLiteral("Backquoted identifiers are not valid in Oracle SQL"));
        if (op == QLatin1String("["))
            fail(i, QStringLiteral("[Bracketed] identifiers are not valid in Oracle SQL"));
        if (op == QLatin1String("::"))
            fail(i, QStringLiteral("Operator :: is not valid in Oracle SQL (use CAST)"));
        if (op == QLatin1String(":="))
            fail(i, QStringLiteral("Assignments are not supported by the embedded database"));
        static const QSet<QString> allowed{QStringLiteral("("),  QStringLiteral(")"),  QStringLiteral(","),
                                           QStringLiteral("."),  QStringLiteral("="),  QStringLiteral("<>"),
                                           QStringLiteral("!="), QStringLiteral("<"),  QStringLiteral(">"),
                                           QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("*"),
                                           QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("/"),
                                           QStringLiteral("||"), QStringLiteral("^=")};
        if (!allowed.contains(op))
            fail(i, QStringLiteral("Invalid character '%1'").arg(op));
    }

    void rejectForeignWord(int i) const
    {
        const QString word = upper(i);
        // LIMIT and OFFSET are refused only before a number or parameter, the form the clause
        // takes. The look-ahead is valid because i is a real token and the sentinel follows the
        // last one.
        const bool numberFollows = tok(i + 1).kind == Kind::Number || tok(i + 1).kind == Kind::Parameter;
        if (word == QLatin1String("LIMIT") && numberFollows)
            fail(i, QStringLiteral("LIMIT is not valid in Oracle SQL"));
        if (word == QLatin1String("OFFSET") && numberFollows)
            fail(i, QStringLiteral("OFFSET ... ROWS is not supported by the embedded database"));
        if (word == QLatin1String("FETCH") &&
            (tok(i + 1).isWord(QLatin1String("FIRST")) || tok(i + 1).isWord(QLatin1String("NEXT"))))
            fail(i, QStringLiteral("FETCH FIRST is not supported by the embedded database"));
        if (word == QLatin1String("REGEXP") || word == QLatin1String("GLOB") ||
            word == QLatin1String("ILIKE") || word == QLatin1String("MATCH") ||
            word == QLatin1String("ISNULL") || word == QLatin1String("NOTNULL"))
            fail(i, QStringLiteral("Operator %1 is not valid in Oracle SQL").arg(word));
        if (word == QLatin1String("CONNECT") ||
            (word == QLatin1String("START") && tok(i + 1).isWord(QLatin1String("WITH"))))
            fail(i, QStringLiteral("CONNECT BY is not supported by the embedded database"));
        if (word == QLatin1String("ON") && tok(i + 1).isWord(QLatin1String("CONFLICT")))
            fail(i, QStringLiteral("ON CONFLICT is not valid in Oracle SQL"));
        // ALL is a comparison only between an operator and "(", as in "= ALL (...)". In UNION ALL
        // (SELECT ...) the token before it is a word, so that form passes.
        if (word == QLatin1String("ANY") || word == QLatin1String("SOME") ||
            (word == QLatin1String("ALL") && tok(i + 1).isOperator(QLatin1String("(")) && i > 0 &&
             tok(i - 1).kind == Kind::Operator))
            fail(i, QStringLiteral("Comparison with %1 (...) is not supported by the embedded database")
                        .arg(word));
        // RECURSIVE is refused only right after WITH, so the word can still be a name elsewhere.
        if (word == QLatin1String("RECURSIVE") && i > 0 && tok(i - 1).isWord(QLatin1String("WITH")))
            fail(i, QStringLiteral("WITH RECURSIVE is not valid in Oracle SQL"));
        if (word == QLatin1String("RETURNING"))
            fail(i, QStringLiteral("RETURNING is not supported by the embedded database"));
        if (word == QLatin1String("EXCEPT"))
            fail(i, QStringLiteral("EXCEPT is not valid in Oracle SQL (use MINUS)"));
        if (word == QLatin1String("FOR") && tok(i + 1).isWord(QLatin1String("UPDATE")))
            fail(i, QStringLiteral("FOR UPDATE is not supported by the embedded database"));
        if (word == QLatin1String("MERGE") || word == QLatin1String("PIVOT") ||
            word == QLatin1String("UNPIVOT") || word == QLatin1String("MODEL"))
            fail(i, QStringLiteral("%1 is not supported by the embedded database").arg(word));
        if (word == QLatin1String("COLLATE") || word == QLatin1String("INDEXED") ||
            word == QLatin1String("WINDOW"))
            fail(i, QStringLiteral("%1 is not valid in Oracle SQL").arg(word));
    }

    // A table reference after FROM, JOIN or a comma in FROM: the schema becomes part of the name, and
    // a qualified table without alias keeps its bare name as alias so "LOTE_ABATE.X" still resolves.
    QString tableReference(int &i, int end)
    {
        const int start = i;
        QString out;
        bool schema = false;
        QStringList parts;
        if (tok(i).isOperator(QLatin1String("("))) {
            const int close = matchingParen(i, end);
            out = spelled(i) + walk(i + 1, close, Clause::None);
            // The walk of the view ends with its ORDER BY items, so a comma and the key directly
            // before ")" add a last key. The default of -1 matches no index.
            if (i == m_orderedViewAt)
                out += QStringLiteral(", ") + OracleTranslator::ShuffleFunction + QStringLiteral("()");
            out += spelled(close);
            i = close + 1;
        } else {
            out = lead(start);
            out += tableName(i, end, &parts, &schema);
            // tableName() stops at "(", so a name followed by one is a function used as a table.
            if (tok(i).isOperator(QLatin1String("(")))
                fail(start, QStringLiteral("Table functions are not supported by the embedded database"));
        }
        if (tok(i).isWord(QLatin1String("AS")))
            fail(i, QStringLiteral("AS before a table alias is not valid in Oracle SQL"));
        // An unquoted alias is folded to upper case so that it matches references, which name()
        // folds too. Without an alias, ORVEN_PCP.LOTE becomes ORVEN_PCP__LOTE LOTE.
        if (tok(i).kind == Kind::QuotedIdentifier || (tok(i).kind == Kind::Identifier && !isStructural(i))) {
            rejectForeignWord(i);
            out += lead(i) + nameText(i);
            ++i;
        } else if (schema) {
            out += QLatin1Char(' ') + parts.constLast();
        }
        return out;
    }

    // ROWS and RANGE open the frame of a window and the other words start the next query of a
    // compound; none of them belongs to a sort key.
    bool endsOrderBy(int i) const
    {
        return tok(i).isWord(QLatin1String("ROWS")) || tok(i).isWord(QLatin1String("RANGE")) ||
               tok(i).isWord(QLatin1String("UNION")) || tok(i).isWord(QLatin1String("MINUS")) ||
               tok(i).isWord(QLatin1String("INTERSECT"));
    }

    // Oracle puts NULLs last going up and first going down; SQLite does the opposite. Every key orders
    // text with the session's linguistic order; numbers and dates are not affected by a collation.
    QString orderBy(int &i, int end)
    {
        QString out;
        while (i < end && !endsOrderBy(i)) {
            // Finds the end of one item: a comma outside parentheses, a closing word or the limit.
            // The comma in NVL(A, 0) is at depth 1 and does not split the item.
            int stop = i;
            int depth = 0;
            while (stop < end && !endsOrderBy(stop)) {
                if (tok(stop).isOperator(QLatin1String("(")))
                    ++depth;
                else if (tok(stop).isOperator(QLatin1String(")")))
                    --depth;
                else if (depth == 0 && tok(stop).isOperator(QLatin1String(",")))
                    break;
                rejectForeignWord(stop);
                ++stop;
            }
            if (stop == i)
                fail(i, QStringLiteral("ORDER BY item expected"));
            int exprEnd = stop;
            // The item is peeled from its end. In NOME DESC NULLS LAST, NULLS is second to last,
            // so two tokens go; DESC is then the last one and goes next, leaving NOME. Asking for
            // two tokens each time keeps one for the expression.
            const bool explicitNulls = stop - i >= 2 && tok(stop - 2).isWord(QLatin1String("NULLS"));
            if (explicitNulls)
                exprEnd -= 2;
            const bool descending = exprEnd - i >= 2 && tok(exprEnd - 1).isWord(QLatin1String("DESC"));
            if (exprEnd - i >= 2 && (tok(exprEnd - 1).isWord(QLatin1String("DESC")) ||
                                     tok(exprEnd - 1).isWord(QLatin1String("ASC"))))
                --exprEnd;
            if (exprEnd == i)
                fail(i, QStringLiteral("ORDER BY item expected"));
            // COLLATE must stand between the expression and ASC or DESC, so the item is written in
            // three steps: the key with its collation, the peeled words as written, then the
            // placement of NULLs if none was given.
            out += walk(i, exprEnd, Clause::Expression);
            out += QStringLiteral(" COLLATE ") + OracleTranslator::TextOrderCollation;
            for (int k = exprEnd; k < stop; ++k)
                out += spelled(k);
            // NOME DESC gets NULLS FIRST and plain NOME gets NULLS LAST; a placement written in
            // the statement is left alone.
            if (!explicitNulls)
                out += descending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
            i = stop;
            if (i < end && tok(i).isOperator(QLatin1String(","))) {
                out += spelled(i);
                ++i;
            } else {
                // Without a comma the list is over; i stays on the word that ended it, and walk()
                // carries on from there.
                break;
            }
        }
        return out;
    }

    bool isComparison(int i) const
    {
        static const QSet<QString> comparisons{
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("^="),
            QStringLiteral("<"), QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
        return tok(i).kind == Kind::Operator && comparisons.contains(tok(i).text);
    }

    // GROUP BY 1 groups by the constant 1 on Oracle but by the first column on SQLite.
    void rejectGroupByPosition(int from, int end) const
    {
        // Reads the list ahead of the translation and changes nothing. Only commas at depth 0
        // separate items, so numbers inside calls such as ROUND(A, 2) are not looked at.
        int depth = 0;
        for (int k = from; k < end; ++k) {
            if (tok(k).isOperator(QLatin1String("(")))
                ++depth;
            else if (tok(k).isOperator(QLatin1String(")")))
                --depth;
            if (depth < 0 ||
                (depth == 0 &&
                 (tok(k).isWord(QLatin1String("HAVING")) || tok(k).isWord(QLatin1String("ORDER")) ||
                  tok(k).isWord(QLatin1String("UNION")) || tok(k).isWord(QLatin1String("MINUS")) ||
                  tok(k).isWord(QLatin1String("INTERSECT")))))
                return;
            // A position is a number that fills a whole item. In GROUP BY A, 2 the 2 has a comma
            // before it and the end after it, so it is refused; in GROUP BY 1 + A a "+" follows
            // the 1, so it is an expression.
            const bool itemStart = k == from || (depth == 0 && tok(k - 1).isOperator(QLatin1String(",")));
            const bool itemEnd = k + 1 >= end || tok(k + 1).isOperator(QLatin1String(",")) ||
                                 isStructural(k + 1) || tok(k + 1).isOperator(QLatin1String(")"));
            if (depth == 0 && itemStart && itemEnd && tok(k).kind == Kind::Number)
                fail(k,
                     QStringLiteral("GROUP BY a column position is not supported by the embedded database; "
                                    "name the expression"));
        }
    }

    // ---- types of compared values --------------------------------------------------------------------

    struct Operand
    {
        // The token range tells what the operand was in the source, while text is its translation;
        // comparison() judges by the first and rewrites the second.
        int begin;
        int end;
        QString text;
    };

    enum class ValueKind
    {
        Unknown,
        Text,      // a string literal, or a text column
        Parameter, // its type is the bound value's
        Number,    // a number literal, or a NUMBER column
        Date,      // a DATE column
    };

    // The plant tables the statement names, by alias and by bare name (empty when one name stands for
    // two tables), and the select-list aliases of plain columns ("Código" for C.CODIGO_CAMARA): what
    // a compared column refers to.
    void collectNames()
    {
        const int end = int(m_toks.size()) - 1;
        // Stopping two tokens early keeps tok(k + 3) within the list, where it may be the
        // sentinel.
        for (int k = 0; k + 2 < end; ++k) {
            const SqlToken &head = tok(k);
            // Matches SCHEMA.TABLE. A further dot or a "(" means a packaged routine or a longer
            // name, which is no table reference.
            if (head.kind == Kind::Identifier && plantSchemas().contains(upper(k)) &&
                tok(k + 1).isOperator(QLatin1String(".")) && tok(k + 2).kind == Kind::Identifier &&
                !tok(k + 3).isOperator(QLatin1String(".")) && !tok(k + 3).isOperator(QLatin1String("("))) {
                const QString table = upper(k) + QStringLiteral("__") + upper(k + 2);
                // For ORVEN_PCP.LOTE L both LOTE and L lead to ORVEN_PCP__LOTE, the key used in
                // the column types.
                addTableName(upper(k + 2), table);
                const int a = k + 3;
                if (a < end && tok(a).kind == Kind::Identifier && !isStructural(a))
                    addTableName(upper(a), table);
                k += 2;
                continue;
            }
            // [Q.]COLUMN [AS] ALIAS followed by "," or FROM
            if (head.kind != Kind::Identifier || isStructural(k) ||
                (k > 0 && tok(k - 1).isOperator(QLatin1String("."))))
                continue;
            // c ends on the column itself: on k for CODIGO, and two tokens further for C.CODIGO,
            // whose qualifier is kept for finding the table.
            int c = k;
            QString qualifier;
            if (tok(k + 1).isOperator(QLatin1String(".")) && tok(k + 2).kind == Kind::Identifier) {
                qualifier = upper(k);
                c = k + 2;
            }
            int a = c + 1;
            if (tok(a).isWord(QLatin1String("AS")))
                ++a;
            if (a >= end || (tok(a).kind != Kind::QuotedIdentifier &&
                             (tok(a).kind != Kind::Identifier || isStructural(a))))
                continue;
            // The comma or FROM after the alias marks the end of a select item; other pairs of
            // adjacent names are not recorded.
            if (!tok(a + 1).isOperator(QLatin1String(",")) && !tok(a + 1).isWord(QLatin1String("FROM")))
                continue;
            // A quoted alias keeps its exact case and loses its quotes, an unquoted one is folded;
            // operandKind() looks names up in the same form.
            const QString alias = tok(a).kind == Kind::QuotedIdentifier ? tok(a).unquoted() : upper(a);
            const std::pair<QString, QString> column{qualifier, upper(c)};
            const auto known = m_columnAliases.constFind(alias);
            // One alias for two columns (the branches of a UNION): its type is not known.
            m_columnAliases.insert(alias, known == m_columnAliases.constEnd() || *known == column
                                              ? column
                                              : std::pair<QString, QString>());
        }
    }

    // Once a name has stood for two different tables its entry stays empty: an empty entry differs
    // from any table, so a later call writes empty again.
    void addTableName(const QString &name, const QString &table)
    {
        const auto it = m_tableNames.constFind(name);
        if (it == m_tableNames.constEnd())
            m_tableNames.insert(name, table);
        else if (*it != table)
            m_tableNames.insert(name, QString());
    }

    // Types are optional. Without a map, or for a table not in it, the answer is Unknown, and
    // comparison() then converts nothing.
    ValueKind columnKind(const QString &table, const QString &column) const
    {
        if (!m_columnTypes)
            return ValueKind::Unknown;
        const auto t = m_columnTypes->constFind(table);
        if (t == m_columnTypes->constEnd())
            return ValueKind::Unknown;
        switch (t->value(column)) {
        case OracleTranslator::ColumnType::Number:
            return ValueKind::Number;
        case OracleTranslator::ColumnType::Date:
            return ValueKind::Date;
        case OracleTranslator::ColumnType::Text:
            return ValueKind::Text;
        default:
            return ValueKind::Unknown;
        }
    }

    // Finds a column's type from the names collected beforehand, trying the qualifier, then a
    // select-list alias, then the tables of the statement. In doubt it answers Unknown, which
    // leaves the comparison as written.
    ValueKind referenceKind(const QString &qualifier, const QString &column, int hops = 0) const
    {
        if (!qualifier.isEmpty()) {
            const QString table = m_tableNames.value(qualifier);
            return table.isEmpty() ? ValueKind::Unknown : columnKind(table, column);
        }
        // An alias with an empty column stood for two different columns. Searching the tables for
        // that name could give a wrong type, so the answer is Unknown at once.
        const auto alias = m_columnAliases.constFind(column);
        if (alias != m_columnAliases.constEnd() && alias->second.isEmpty())
            return ValueKind::Unknown;
        // Follows an alias to its column, so "Código" leads to C.CODIGO_CAMARA and its type. Two
        // columns aliased to each other would go round for ever, hence the limit of two hops; a
        // column aliased to its own name goes straight to the tables.
        if (alias != m_columnAliases.constEnd() && hops < 2 &&
            !(alias->first.isEmpty() && alias->second == column))
            return referenceKind(alias->first, alias->second, hops + 1);
        // An unqualified column: the type every table of the statement that has it agrees on.
        ValueKind kind = ValueKind::Unknown;
        // A table can appear under both alias and bare name, which does no harm because it agrees
        // with itself. Two tables that give the column different types make it Unknown.
        for (auto it = m_tableNames.constBegin(); it != m_tableNames.constEnd(); ++it) {
            if (it->isEmpty())
                continue;
            const ValueKind k = columnKind(*it, column);
            if (k == ValueKind::Unknown)
                continue;
            if (kind != ValueKind::Unknown && kind != k)
                return ValueKind::Unknown;
            kind = k;
        }
        return kind;
    }

    // Judges by the source tokens. Only one literal, one parameter, one name or a name with a
    // qualifier has a kind; calls, sums and signed numbers such as -5, which is two tokens, are
    // Unknown.
    ValueKind operandKind(const Operand &o) const
    {
        const int n = o.end - o.begin;
        // The literal '' has been translated to NULL, so it must not count as text: it would
        // otherwise be refused against a date column.
        if (n == 1 && tok(o.begin).kind == Kind::String)
            return tok(o.begin).text == QLatin1String("''") ? ValueKind::Unknown : ValueKind::Text;
        if (n == 1 && tok(o.begin).kind == Kind::Parameter)
            return ValueKind::Parameter;
        if (n == 1 && tok(o.begin).kind == Kind::Number)
            return ValueKind::Number;
        const auto isName = [&](int k) {
            return tok(k).kind == Kind::QuotedIdentifier ||
                   (tok(k).kind == Kind::Identifier && !isStructural(k));
        };
        const auto nameOf = [&](int k) {
            return tok(k).kind == Kind::QuotedIdentifier ? tok(k).unquoted() : upper(k);
        };
        if (n == 1 && isName(o.begin))
            return referenceKind(QString(), nameOf(o.begin));
        if (n == 3 && isName(o.begin) && tok(o.begin + 1).isOperator(QLatin1String(".")) &&
            isName(o.begin + 2))
            return referenceKind(nameOf(o.begin), nameOf(o.begin + 2));
        return ValueKind::Unknown;
    }

    // A comparison as Oracle evaluates it: text against a NUMBER column is converted with the session's
    // decimal character (ORA-01722 when it is no number), a NUMBER against a text column converts the
    // column, and a text literal against a DATE column would depend on the session's date format.
    QString comparison(const Operand &left, int op, const Operand &right)
    {
        // SQLite has no ^=, so it is written as <>, keeping the blanks before it.
        const QString opText =
            tok(op).isOperator(QLatin1String("^=")) ? lead(op) + QStringLiteral("<>") : spelled(op);
        const ValueKind l = operandKind(left);
        const ValueKind r = operandKind(right);
        QString a = left.text;
        QString b = right.text;
        const auto wrap = [](const QString &text, const char *function) {
            return leadingSpace(text) + QLatin1String(function) + QLatin1Char('(') + text.trimmed() +
                   QLatin1Char(')');
        };
        const auto refuseDateText = [&](const Operand &text) {
            fail(text.begin, QStringLiteral("Texto comparado com uma coluna de data sem TO_DATE: escreva "
                                            "TO_DATE(%1, 'DD/MM/YYYY'), ou a comparação dependerá do "
                                            "formato de data da sessão")
                                 .arg(tok(text.begin).text.left(40)));
        };
        if (l == ValueKind::Date && r == ValueKind::Text)
            refuseDateText(right);
        if (r == ValueKind::Date && l == ValueKind::Text)
            refuseDateText(left);
        // Kinds do not tell a literal from a column, so the first token does. A side whose kind is
        // Number or Text and which is no literal or parameter must be a column.
        const bool leftColumn =
            !(tok(left.begin).kind == Kind::String || tok(left.begin).kind == Kind::Number ||
              tok(left.begin).kind == Kind::Parameter);
        const bool rightColumn =
            !(tok(right.begin).kind == Kind::String || tok(right.begin).kind == Kind::Number ||
              tok(right.begin).kind == Kind::Parameter);
        // Against a NUMBER column the other side is converted, whether text or a bound value: PESO
        // > '9,5' becomes PESO > TO_NUMBER('9,5'). The next branch does the same with the sides
        // exchanged, so the order in which they were written does not matter.
        if (l == ValueKind::Number && leftColumn && (r == ValueKind::Text || r == ValueKind::Parameter))
            b = wrap(b, "TO_NUMBER");
        else if (r == ValueKind::Number && rightColumn && (l == ValueKind::Text || l == ValueKind::Parameter))
            a = wrap(a, "TO_NUMBER");
        else if (l == ValueKind::Text && leftColumn && r == ValueKind::Number && !rightColumn)
            a = wrap(a, "TO_NUMBER");
        else if (r == ValueKind::Text && rightColumn && l == ValueKind::Number && !leftColumn)
            b = wrap(b, "TO_NUMBER");
        return a + opText + b;
    }

    // Translates [begin, end) token by token, parsing expressions where they start.
    QString walk(int begin, int end, Clause clause = Clause::None)
    {
        // The outermost walk has depth 1 while it runs; ORDER BY and set operators are recorded
        // for the whole query only at that depth.
        const Depth depth(*this, begin);
        QString out;
        bool tableExpected = false;
        int selectWithoutFrom = -1; // SQLite takes a SELECT without FROM, Oracle does not
        // Throws when the last SELECT of this range has not met its FROM. It is called wherever
        // such a query must be complete: at another SELECT, at ORDER BY, at a set operator and at
        // the end. Subqueries run in their own walk and are checked there.
        auto requireFrom = [&] {
            if (selectWithoutFrom >= 0)
                fail(selectWithoutFrom, QStringLiteral("FROM keyword not found (Oracle needs FROM DUAL)"));
        };
        int i = begin;
        while (i < end) {
            const SqlToken &t = tok(i);
            if (t.kind == Kind::Operator && !t.isOperator(QLatin1String("(")))
                rejectForeignOperator(i);
            if (t.kind == Kind::Identifier)
                rejectForeignWord(i);
            const QString word = upper(i);

            // Each "(" is consumed together with its partner by the parser that meets it, so a ")"
            // seen here has no opening one.
            if (t.isOperator(QLatin1String(")")))
                fail(i, QStringLiteral("Unexpected ')'"));
            // Must come before the expression branch: additive() would read the table as a column
            // and give it no bare-name alias. The flag is cleared afterwards so that only FROM,
            // JOIN or a comma lets another table follow.
            if (clause == Clause::From && tableExpected &&
                (t.kind == Kind::QuotedIdentifier || t.isOperator(QLatin1String("(")) ||
                 (t.kind == Kind::Identifier && !isStructural(i)))) {
                out += tableReference(i, end);
                tableExpected = false;
                continue;
            }
            if (t.kind == Kind::Identifier && isStructural(i)) {
                // Applies to the select list's own level. Parentheses and CASE bodies are walked
                // with another clause, so CASE WHEN A = 1 AND B = 2 THEN ... passes.
                if (clause == Clause::SelectList &&
                    (word == QLatin1String("AND") || word == QLatin1String("OR") ||
                     word == QLatin1String("NOT") || word == QLatin1String("IS") ||
                     word == QLatin1String("IN") || word == QLatin1String("LIKE") ||
                     word == QLatin1String("BETWEEN") || word == QLatin1String("EXISTS")))
                    fail(i, QStringLiteral("A condition is not a value in Oracle SQL (use CASE)"));
                if (word == QLatin1String("SELECT")) {
                    requireFrom();
                    selectWithoutFrom = i;
                    clause = Clause::SelectList;
                } else if (word == QLatin1String("GROUP") && tok(i + 1).isWord(QLatin1String("BY"))) {
                    rejectGroupByPosition(i + 2, end);
                    clause = Clause::Expression;
                } else if (word == QLatin1String("FROM") || word == QLatin1String("JOIN")) {
                    // Only FROM completes the SELECT; JOIN merely announces another table.
                    if (word == QLatin1String("FROM"))
                        selectWithoutFrom = -1;
                    clause = Clause::From;
                    tableExpected = true;
                } else if (word == QLatin1String("AS") && clause == Clause::From) {
                    fail(i, QStringLiteral("AS before a table alias is not valid in Oracle SQL"));
                } else if (word == QLatin1String("ORDER") && tok(i + 1).isWord(QLatin1String("BY"))) {
                    requireFrom();
                    const bool top = m_topLevel && m_depth == 1;
                    // The offset is taken before the blanks and the words ORDER BY are added, so
                    // the text left of it is the query without its order.
                    if (top)
                        m_topOrderAt = int(out.size());
                    out += spelled(i) + spelled(i + 1);
                    i += 2;
                    const QString items = orderBy(i, end);
                    if (top)
                        m_topOrderItems = items;
                    out += items;
                    clause = Clause::Expression;
                    // orderBy() has already moved i past the list, so the common keyword handling
                    // at the end of this branch must not copy ORDER again.
                    continue;
                } else if (word == QLatin1String("MINUS")) {
                    requireFrom();
                    if (m_depth == 1)
                        m_topCompound = true;
                    // SQLite's name for MINUS is EXCEPT. Since rejectForeignWord() refuses an
                    // EXCEPT in the source, one in the output always comes from here.
                    out += lead(i) + QStringLiteral("EXCEPT");
                    clause = Clause::None;
                    ++i;
                    continue;
                } else if (word == QLatin1String("UNION") || word == QLatin1String("INTERSECT")) {
                    requireFrom();
                    if (m_depth == 1)
                        m_topCompound = true;
                    clause = Clause::None;
                } else if (word != QLatin1String("LEFT") && word != QLatin1String("RIGHT") &&
                           word != QLatin1String("FULL") && word != QLatin1String("INNER") &&
                           word != QLatin1String("OUTER") && word != QLatin1String("CROSS") &&
                           word != QLatin1String("NATURAL") && word != QLatin1String("AS") &&
                           word != QLatin1String("DISTINCT") && word != QLatin1String("ALL") &&
                           word != QLatin1String("UNIQUE") && word != QLatin1String("WITH")) {
                    // Reached by words such as WHERE, ON, SET and AND, after which comparisons are
                    // allowed. The join words, AS, DISTINCT, ALL, UNIQUE and WITH leave the clause
                    // alone, so a LEFT after a table is still read within From.
                    clause = Clause::Expression;
                }
                if (word == QLatin1String("UNIQUE"))
                    out += lead(i) + QStringLiteral("DISTINCT");
                else
                    out += spelled(i);
                ++i;
                continue;
            }
            if (clause == Clause::From && t.isOperator(QLatin1String(","))) {
                tableExpected = true;
                out += spelled(i);
                ++i;
                continue;
            }
            // A sign counts as the start of an expression only when an operand follows it. The
            // star of SELECT * or COUNT(*) starts none, so it falls to the plain copy at the end
            // of the loop.
            if (startsPrimary(i) || ((t.isOperator(QLatin1String("-")) || t.isOperator(QLatin1String("+"))) &&
                                     i + 1 < end && startsPrimary(i + 1))) {
                const int leftBegin = i;
                const QString left = additive(i, end);
                const int leftEnd = i;
                // A comparison is taken as a whole, because the type of one side decides how the
                // other is written. In the select list it is not parsed here, so the operator
                // comes round again and is refused below.
                if (clause != Clause::SelectList && i < end && isComparison(i) &&
                    (startsPrimary(i + 1) || ((tok(i + 1).isOperator(QLatin1String("-")) ||
                                               tok(i + 1).isOperator(QLatin1String("+"))) &&
                                              i + 2 < end && startsPrimary(i + 2)))) {
                    const int op = i;
                    const int rightBegin = ++i;
                    const QString right = additive(i, end);
                    out += comparison({leftBegin, leftEnd, left}, op, {rightBegin, i, right});
                    continue;
                }
                // Without a comparison the translated expression stands alone; whatever follows,
                // such as a comma or an alias, is handled in the next turn.
                out += left;
                continue;
            }
            if (clause == Clause::SelectList && isComparison(i))
                fail(i, QStringLiteral("A condition is not a value in Oracle SQL (use CASE)"));
            if (t.isOperator(QLatin1String("^=")))
                out += lead(i) + QStringLiteral("<>");
            else
                out += spelled(i);
            ++i;
        }
        // Catches a query that ends without FROM, such as SELECT 1, which SQLite would run but
        // Oracle refuses.
        requireFrom();
        return out;
    }

    // Bounds the recursion on absurdly nested text, which would otherwise exhaust the stack.
    class Depth
    {
    public:
        Depth(const Translation &t, int at) : m_t(t)
        {
            // Counts before testing, so level 200 still passes and 201 is refused. A throwing
            // constructor runs no destructor and the count stays raised, which does not matter
            // because the failure abandons the translation.
            if (++m_t.m_depth > maxDepth)
                m_t.fail(at, QStringLiteral("Statement nested too deeply"));
        }
        ~Depth() { --m_t.m_depth; }

    private:
        const Translation &m_t;
    };
    // Shared by walk() and factor(), so a pair of parentheses costs two levels. With the outermost
    // walk at 1, the operand inside 99 pairs is at level 200, and one more pair is refused.
    static constexpr int maxDepth = 200;

    QList<Tok> m_toks;
    // Mutable because Depth holds the translation as const and still has to count.
    mutable int m_depth = 0;
    const bool m_shuffleOrder;
    // Not owned and possibly null, when no column types are known.
    const OracleTranslator::ColumnTypes *m_columnTypes;
    QHash<QString, QString> m_tableNames;                        // alias or bare name -> table
    QHash<QString, std::pair<QString, QString>> m_columnAliases; // alias -> qualifier, column
    bool m_topLevel = false;    // translating a query whose rows reach the caller
    bool m_topCompound = false; // that query is a UNION, INTERSECT or MINUS
    int m_topOrderAt = -1;      // where its own ORDER BY starts in the translation
    int m_orderedViewAt = -1;   // the "(" of the one ordered inline view it filters, if so
    QString m_topOrderItems;    // the translated keys of that ORDER BY
};

} // namespace

QStringList OracleTranslator::translate(const QString &oracleSql) const
{
    // Each call builds its own Translation, so no state passes from one statement to the next. The
    // raw pointer to the column types is used only until run() returns, while the translator still
    // holds them.
    return Translation(oracleSql, m_shuffleOrder, m_columnTypes.get()).run();
}

} // namespace plantdb
