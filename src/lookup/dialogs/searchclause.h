#pragma once

#include <QString>
#include <QStringList>

namespace lookup {

// The search and order lines of a lookup statement. The statement is kept as lines:
//
//     SELECT * FROM (
//     <the caller's statement>
//     )
//     /* Clausula WHERE */
//     WHERE UPPER("Descrição") LIKE :VALOR        <- search line, after a search
//     /* Clausula ORDER BY */
//     ORDER BY "Descrição"                        <- order line (or the active-flag line)
//
// The text the user typed never becomes part of the statement: it travels in the parameter VALOR.
class SearchClause
{
public:
    static inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
    static inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
    static inline const QString ValueParameter = QStringLiteral("VALOR");

    // The nine operators in the order the operator box lists them.
    static QStringList operators();

    enum class CaseMode
    {
        Upper,     // "&Maiúsculas"
        Lower,     // "Mi&núsculas"
        Identical, // "&Idêntico"
    };

    // The comparison of the search line and the value bound to VALOR.
    struct Predicate
    {
        QString comparison;
        QString value;
    };

    // The typed text as the case mode compares it, with the full Unicode case mapping, so that
    // "otávio" finds "OTÁVIO" as UPPER() gives it on the plant's database and on the embedded one.
    static QString caseText(const QString &text, CaseMode mode);
    // The searched column as the case mode compares it: UPPER("x"), LOWER("x") or "x".
    static QString columnExpression(const QString &fieldName, CaseMode mode);
    // A search needs the field it searches: without one (no field listed, or the preselection beyond
    // the fields) throws db::Error with NoField before any statement is formed.
    static inline const QString NoField = QStringLiteral("Escolha o campo da pesquisa.");
    static void requireField(const QString &fieldName);
    // Trims the text and picks the comparison by operator name; % and _ keep their LIKE meaning.
    // An operator outside the list throws db::Error.
    static Predicate predicate(const QString &operatorName, const QString &text);
    // "WHERE <column> <comparison> :VALOR".
    static QString searchLine(const QString &columnExpression, const Predicate &predicate);

    // A field name as a double-quoted identifier, inner double quotes doubled, so that no name can
    // end the identifier and add to the statement.
    static QString quoteIdentifier(const QString &fieldName);

    // Puts searchLine right after the WHERE marker, dropping an earlier search line. Throws
    // db::Error when a marker is missing.
    static void setSearchLine(QStringList &lines, const QString &searchLine);
    // Drops everything after the last ORDER BY marker and appends tail after it.
    static void setOrderTail(QStringList &lines, const QString &tail);

private:
    static int lastLineContaining(const QStringList &lines, const QString &marker);
};

} // namespace lookup
