#pragma once

#include <QString>

namespace plantdb {

// One lexical unit of a statement, with where it starts. text is exactly as written (quotes included),
// so joining the texts of all tokens gives the statement back.
struct SqlToken
{
    enum class Kind
    {
        Whitespace,
        Comment,          // -- to end of line, or /* ... */
        Identifier,       // unquoted name or keyword
        QuotedIdentifier, // "name" with "" for a quote inside
        String,           // 'text' with '' inside, or q'[text]'
        Number,           // 12, 1.5, .5, 1e3
        Parameter,        // :name
        Operator,         // + - * / || = <> != ^= < <= > >= ( ) , . ; and anything else of one character
    };

    Kind kind = Kind::Whitespace;
    QString text;
    qsizetype offset = 0; // 0-based, in UTF-16 units of the statement
    int line = 1;         // 1-based
    int column = 1;       // 1-based, in UTF-16 units

    bool isSignificant() const { return kind != Kind::Whitespace && kind != Kind::Comment; }
    // Identifier whose text equals word ignoring case (word in upper case).
    bool isWord(QLatin1StringView word) const
    {
        return kind == Kind::Identifier && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isOperator(QLatin1StringView op) const { return kind == Kind::Operator && text == op; }
    // The value of a string literal or the name of a quoted identifier, quotes removed.
    QString unquoted() const;
};

} // namespace plantdb
