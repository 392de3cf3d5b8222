#include "parameterscanner.h"

#include <QStringList>

namespace db {

namespace {

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u == '#';
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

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

} // namespace

QList<ParameterScanner::Placeholder> ParameterScanner::scan(const QString &sql)
{
    QList<Placeholder> found;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside is part of the literal; scanning on past it does just that.
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':') && isNameChar(next)) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            found.append({i, end - i, sql.mid(i + 1, end - i - 1)});
            i = end;
        } else if (isIdentifierChar(c)) {
            // A whole word at once, so that a "q" inside a name never opens a literal.
            const qsizetype start = i;
            while (i < n && isIdentifierChar(sql.at(i)))
                ++i;
            const QStringView word = QStringView(sql).mid(start, i - start);
            if (i + 1 < n && sql.at(i) == QLatin1Char('\'') &&
                (word.compare(u"q", Qt::CaseInsensitive) == 0 ||
                 word.compare(u"nq", Qt::CaseInsensitive) == 0)) {
                // Alternative quoting: q'[it's]' ends at the closing delimiter followed by a quote.
                const QChar close = closingQuoteDelimiter(sql.at(i + 1));
                const qsizetype end = sql.indexOf(QString(close) + QLatin1Char('\''), i + 2);
                i = end < 0 ? n : end + 2;
            }
        } else {
            ++i;
        }
    }
    return found;
}

QString ParameterScanner::toPositional(const QString &sql, QStringList *names)
{
    const QList<Placeholder> placeholders = scan(sql);
    QString out;
    out.reserve(sql.size());
    qsizetype from = 0;
    for (const Placeholder &p : placeholders) {
        out += QStringView(sql).mid(from, p.offset - from);
        out += QLatin1Char('?');
        from = p.offset + p.length;
        if (names)
            names->append(p.name);
    }
    out += QStringView(sql).mid(from);
    return out;
}

} // namespace db
