/*
 * Cuts a SQL statement into tokens in one left-to-right pass, without looking words up or checking
 * grammar. Each round of the loop classifies the next token by its first one to three characters,
 * finds where it ends, cuts the text out and moves the position forward. String literals share one
 * helper that finds their end. A literal, quoted identifier or block comment that never closes
 * throws DialectError at the position where it starts. Quotes stay in the token text, and are
 * removed only when a caller asks a token for its unquoted value.
 */
#include "sqltokenizer.h"

#include "dialecterror.h"

namespace plantdb {

namespace {

// Letters of any script count, but digits, $ and # cannot start a name; they are accepted only
// from the second character on.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Narrower than QChar::isDigit, which also accepts the decimal digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// ASCII only, unlike names, so a parameter ends at an accented letter. Digits are accepted in
// first place too, so :1 is a parameter.
bool isParameterChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u == '#';
}

// Brackets close with their counterpart; any other delimiter closes itself, as in q'!text!'.
QChar closingQuoteFor(QChar open)
{
    switch (open.unicode()) {
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    case '(':
        return QLatin1Char(')');
    case '<':
        return QLatin1Char('>');
    default:
        return open;
    }
}

// End of the string literal that starts at from: 'text' with '' inside, or q'[text]' whose closing
// bracket and quote end it.
qsizetype endOfLiteral(const QString &sql, qsizetype from, const SqlToken &token)
{
    const qsizetype n = sql.size();
    // from is at the q or at the opening quote; the caller has already stepped over a national N.
    if (sql.at(from) != QLatin1Char('\'')) {
        if (from + 2 >= n)
            throw DialectError(QStringLiteral("Unterminated string literal"), token.line, token.column);
        const QChar open = sql.at(from + 2);
        if (open.isSpace())
            throw DialectError(QStringLiteral("Invalid quote delimiter in q'' literal"), token.line,
                               token.column);
        const QString close = QString(closingQuoteFor(open)) + QLatin1Char('\'');
        // Only the delimiter directly followed by a quote ends the literal, so single quotes
        // inside need no doubling. In q'[it's]' the text starts at 3, the pair is found at 7 and
        // the end is 9.
        const qsizetype at = sql.indexOf(close, from + 3);
        if (at < 0)
            throw DialectError(QStringLiteral("Unterminated string literal"), token.line, token.column);
        return at + 2;
    }
    qsizetype end = from + 1;
    for (;;) {
        if (end >= n)
            throw DialectError(QStringLiteral("Unterminated string literal"), token.line, token.column);
        if (sql.at(end) == QLatin1Char('\'')) {
            // A doubled quote is content and is skipped as a pair. In 'a''b' the quotes at 2 and 3
            // are passed over and the one at 5 ends the literal, giving 6.
            if (end + 1 < n && sql.at(end + 1) == QLatin1Char('\'')) {
                end += 2;
                continue;
            }
            return end + 1;
        }
        ++end;
    }
}

} // namespace

QString SqlToken::unquoted() const
{
    if (kind == Kind::QuotedIdentifier) {
        QString inner = text.mid(1, text.size() - 2);
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    if (kind == Kind::String) {
        // A string token starts with a quote, q or n, so a leading n can only be the national
        // prefix, never content.
        const QString literal = text.startsWith(QLatin1Char('n'), Qt::CaseInsensitive) ? text.mid(1) : text;
        // Drops three characters in front (q, quote, delimiter) and two behind: q'[abc]' has 8,
        // leaving the 3 of abc. Doubled quotes stay as they are, because this form has no escapes.
        if (literal.startsWith(QLatin1Char('q'), Qt::CaseInsensitive))
            return literal.mid(3, literal.size() - 5);
        QString inner = literal.mid(1, literal.size() - 2);
        inner.replace(QLatin1String("''"), QLatin1String("'"));
        return inner;
    }
    // Other kinds have no quotes to remove and keep their case as written.
    return text;
}

QList<SqlToken> SqlTokenizer::tokenize(const QString &sql)
{
    QList<SqlToken> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype lineStart = 0;

    // Line and column bookkeeping walks every consumed character once, so newlines inside strings
    // and comments move the position of what follows as an editor would show it.
    auto advanceTo = [&](qsizetype end) {
        // Must run before i changes, since it counts the newlines between the old position and
        // end.
        for (qsizetype k = i; k < end; ++k) {
            if (sql.at(k) == QLatin1Char('\n')) {
                ++line;
                lineStart = k + 1;
            }
        }
        i = end;
    };

    // end starts at i + 1 and no branch sets it lower, so each round consumes at least one
    // character and the loop terminates.
    while (i < n) {
        SqlToken token;
        token.offset = i;
        token.line = line;
        token.column = int(i - lineStart) + 1;
        const QChar c = sql.at(i);
        // At the end of the input next is a null character, which matches none of the tests below.
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        qsizetype end = i + 1;

        if (c.isSpace()) {
            token.kind = SqlToken::Kind::Whitespace;
            while (end < n && sql.at(end).isSpace())
                ++end;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            token.kind = SqlToken::Kind::Comment;
            // The newline is left out of the comment and starts the following whitespace token.
            end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            token.kind = SqlToken::Kind::Comment;
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                throw DialectError(QStringLiteral("Unterminated comment"), token.line, token.column);
            end = close + 2;
        } else if ((c == QLatin1Char('n') || c == QLatin1Char('N')) && i + 1 < n &&
                   (next == QLatin1Char('\'') || ((next == QLatin1Char('q') || next == QLatin1Char('Q')) &&
                                                  i + 2 < n && sql.at(i + 2) == QLatin1Char('\'')))) {
            // N'...' and Nq'[...]' (national text) hold the same text as plain literals here.
            token.kind = SqlToken::Kind::String;
            // Prefixed literals are tested before identifiers; otherwise the N or q would become a
            // name of its own. The N is skipped only for the search and remains in the token text.
            end = endOfLiteral(sql, i + 1, token);
        } else if (((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'')) ||
                   c == QLatin1Char('\'')) {
            token.kind = SqlToken::Kind::String;
            end = endOfLiteral(sql, i, token);
        } else if (c == QLatin1Char('"')) {
            token.kind = SqlToken::Kind::QuotedIdentifier;
            for (;;) {
                if (end >= n)
                    throw DialectError(QStringLiteral("Unterminated quoted identifier"), token.line,
                                       token.column);
                if (sql.at(end) == c) {
                    // A doubled quote belongs to the name, so "a""b" is one token.
                    if (end + 1 < n && sql.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && isAsciiDigit(next))) {
            token.kind = SqlToken::Kind::Number;
            while (end < n && isAsciiDigit(sql.at(end)))
                ++end;
            // Takes a decimal point unless another dot follows, so 1. is a number but 1.. stops
            // after the 1. A number that began with a dot, like .5, gets no second one.
            if (c != QLatin1Char('.') && end < n && sql.at(end) == QLatin1Char('.') &&
                !(end + 1 < n && sql.at(end + 1) == QLatin1Char('.'))) {
                ++end;
                while (end < n && isAsciiDigit(sql.at(end)))
                    ++end;
            }
            if (end < n && (sql.at(end) == QLatin1Char('e') || sql.at(end) == QLatin1Char('E'))) {
                qsizetype e = end + 1;
                if (e < n && (sql.at(e) == QLatin1Char('+') || sql.at(e) == QLatin1Char('-')))
                    ++e;
                // The exponent counts only if a digit follows e and its optional sign. 1e-3 is one
                // token, while 2else gives the number 2 and the identifier else.
                if (e < n && isAsciiDigit(sql.at(e))) {
                    end = e;
                    while (end < n && isAsciiDigit(sql.at(end)))
                        ++end;
                }
            }
        } else if (isIdentStart(c)) {
            token.kind = SqlToken::Kind::Identifier;
            while (end < n && isIdentPart(sql.at(end)))
                ++end;
        } else if (c == QLatin1Char(':') && isParameterChar(next)) {
            // The colon needs a parameter character right after it, so := and :: fall through to
            // the operators.
            token.kind = SqlToken::Kind::Parameter;
            end = i + 1;
            while (end < n && isParameterChar(sql.at(end)))
                ++end;
        } else {
            token.kind = SqlToken::Kind::Operator;
            static const QLatin1String twoChar[] = {
                QLatin1String("||"), QLatin1String("<>"), QLatin1String("!="), QLatin1String("^="),
                QLatin1String("<="), QLatin1String(">="), QLatin1String("=="), QLatin1String("=>"),
                QLatin1String(":="), QLatin1String("<<"), QLatin1String(">>"), QLatin1String("::")};
            for (const QLatin1String &op : twoChar) {
                // On the last character mid returns just one, which matches no entry, and the
                // operator stays one character long.
                if (sql.mid(i, 2) == op) {
                    end = i + 2;
                    break;
                }
            }
            // Characters outside the basic plane take two UTF-16 units, and neither half counts as
            // a letter, so they arrive here. Both halves are kept in one token.
            if (end == i + 1 && c.isHighSurrogate() && next.isLowSurrogate())
                end = i + 2;
        }

        // Cut before advanceTo, which sets i to end.
        token.text = sql.mid(i, end - i);
        advanceTo(end);
        tokens.append(std::move(token));
    }
    return tokens;
}

} // namespace plantdb
