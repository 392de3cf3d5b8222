/*
 * Splits a statement, in one pass from left to right, into the spans that need special treatment;
 * text between spans is copied as it stands. scan() and both rewriting functions walk the list
 * that spansOf() returns, so they agree on what is a placeholder. The rewriters keep an index just
 * past the last span they handled and append the remaining tail after the loop. No state outlives
 * a call.
 */
#include "parameterscanner.h"

#include <QStringList>

namespace db {

namespace {

// Narrower than isIdentifierChar(): an accented letter ends a parameter name, so ":AÇO" yields the
// name "A".
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u == '#';
}

// Takes letters of any script, so that a name such as "AÇq" is consumed whole and its last letter
// is not read as the prefix of a q'...' literal.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// A bracket closes with its counterpart, any other delimiter with itself, as in q'!text!'.
QChar closingQuoteDelimiter(QChar open)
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

// Spans are listed in ascending order and never overlap; the copying loops rely on that.
struct Span
{
    enum Kind
    {
        Placeholder,
        Comment,
        AlternativeLiteral
    };
    Kind kind;
    qsizetype offset;
    qsizetype length;
};

// The parts of a statement that are not plain SQL text: placeholders, comments and q'[...]'
// literals. Ordinary literals and quoted identifiers are stepped over.
QList<Span> spansOf(const QString &sql)
{
    QList<Span> spans;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // At the last character this is a null QChar, which matches none of the two-character
        // openings below.
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The line feed stays outside the span, so it is copied even when the comment is
            // blanked.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            spans.append({Span::Comment, i, stop - i});
            i = stop;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            spans.append({Span::Comment, i, stop - i});
            i = stop;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside is part of the literal; scanning on past it does just that.
            const qsizetype end = sql.indexOf(c, i + 1);
            // An unclosed literal takes the rest of the text, and colons in it are not reported.
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':') && isNameChar(next)) {
            // A colon with no name character after it, as in ":=", never gets here and stays plain
            // text.
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            spans.append({Span::Placeholder, i, end - i});
            i = end;
        } else if (isIdentifierChar(c)) {
            // A whole word at once, so that a "q" inside a name never opens a literal.
            const qsizetype start = i;
            while (i < n && isIdentifierChar(sql.at(i)))
                ++i;
            const QStringView word = QStringView(sql).mid(start, i - start);
            // The word must touch the quote and something must follow it; otherwise i stays on the
            // quote and the next round reads an ordinary literal.
            if (i + 1 < n && sql.at(i) == QLatin1Char('\'') &&
                (word.compare(u"q", Qt::CaseInsensitive) == 0 ||
                 word.compare(u"nq", Qt::CaseInsensitive) == 0)) {
                const QChar close = closingQuoteDelimiter(sql.at(i + 1));
                // Only the closing delimiter directly followed by a quote ends the literal, so the
                // apostrophe in q'[it's]' does not.
                const qsizetype end = sql.indexOf(QString(close) + QLatin1Char('\''), i + 2);
                const qsizetype stop = end < 0 ? n : end + 2;
                spans.append({Span::AlternativeLiteral, start, stop - start});
                i = stop;
            }
        } else {
            ++i;
        }
    }
    return spans;
}

bool isHint(QStringView comment)
{
    return comment.size() > 2 && comment.at(2) == QLatin1Char('+');
}

} // namespace

QList<ParameterScanner::Placeholder> ParameterScanner::scan(const QString &sql)
{
    QList<Placeholder> found;
    for (const Span &span : spansOf(sql)) {
        if (span.kind == Span::Placeholder)
            found.append({span.offset, span.length, sql.mid(span.offset + 1, span.length - 1)});
    }
    return found;
}

QString ParameterScanner::replacePlaceholders(const QString &sql, const Replacement &replacement)
{
    QString out;
    out.reserve(sql.size());
    qsizetype from = 0;
    for (const Span &span : spansOf(sql)) {
        if (span.kind != Span::Placeholder)
            continue;
        out += QStringView(sql).mid(from, span.offset - from);
        // Called once per occurrence, with the name without its colon; the text it returns is not
        // scanned again.
        out += replacement(sql.mid(span.offset + 1, span.length - 1));
        from = span.offset + span.length;
    }
    out += QStringView(sql).mid(from);
    return out;
}

// A repeated name is appended each time: "A = :X OR B = :X" gives two "?" and the names X, X, so a
// name's index is its binding position. The list is appended to, not cleared.
QString ParameterScanner::toPositional(const QString &sql, QStringList *names, const Replacement &placeholder)
{
    QString out;
    out.reserve(sql.size());
    qsizetype from = 0;
    for (const Span &span : spansOf(sql)) {
        out += QStringView(sql).mid(from, span.offset - from);
        const QStringView text = QStringView(sql).mid(span.offset, span.length);
        from = span.offset + span.length;
        switch (span.kind) {
        case Span::Placeholder: {
            const QString name = text.mid(1).toString();
            out += placeholder ? placeholder(name) : QStringLiteral("?");
            if (names)
                names->append(name);
            break;
        }
        case Span::Comment:
            // Qt's SQL drivers look for placeholders and quotes without knowing comments: a colon,
            // question mark or quote in a comment would shift every binding after it.
            if (isHint(text)) {
                // A hint is kept as written because the server acts on it.
                out += text;
            } else {
                // One blank replaces one character, so the comment keeps its length and line
                // breaks.
                for (QChar c : text) {
                    const bool confusing = c == QLatin1Char(':') || c == QLatin1Char('?') ||
                                           c == QLatin1Char('\'') || c == QLatin1Char('"') ||
                                           c == QLatin1Char('`') || c == QLatin1Char('[') ||
                                           c == QLatin1Char(']');
                    out += confusing ? QLatin1Char(' ') : c;
                }
            }
            break;
        case Span::AlternativeLiteral: {
            // The same text as an ordinary literal, which every driver reads correctly.
            const bool national = text.at(0) == QLatin1Char('n') || text.at(0) == QLatin1Char('N');
            // Index of the delimiter: 2 in "q'[", 3 in "nq'[".
            const qsizetype open = national ? 3 : 2;
            const bool closed = text.size() >= open + 3 && text.endsWith(QLatin1Char('\''));
            // For q'[it's]', 9 characters long with open at 2, this takes 9 - 2 - 3 = 4 characters
            // from index 3: "it's", written out below as 'it''s'. Unclosed, it takes everything
            // after the delimiter.
            QString content = text.mid(open + 1, closed ? text.size() - open - 3 : -1).toString();
            content.replace(QLatin1Char('\''), QLatin1String("''"));
            if (national)
                out += QLatin1Char('N');
            out += QLatin1Char('\'') + content + QLatin1Char('\'');
            break;
        }
        }
    }
    out += QStringView(sql).mid(from);
    return out;
}

} // namespace db
