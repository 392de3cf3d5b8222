#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace lookup {

// The search and order lines of a lookup statement. The statement is kept as lines:
//
//     SELECT * FROM (
//     <the caller's statement>
//     )
//     /* Clausula WHERE */
//     WHERE TRANSLATE(UPPER("Descrição"), ...) LIKE TRANSLATE(UPPER(:VALOR), ...)
//                                                 <- search line, after a search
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

    // Accented letters and the plain letters they compare as: a search forgives accents in every case
    // mode ("otavio" finds "OTÁVIO", "otávio" finds "OTAVIO"), in the statement itself, so that the
    // plant's Oracle and the embedded database find the same rows.
    static inline const QString AccentedLetters =
        QStringLiteral("ÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑáàâãäéèêëíìîïóòôõöúùûüçñ");
    static inline const QString PlainLetters =
        QStringLiteral("AAAAAEEEEIIIIOOOOOUUUUCNaaaaaeeeeiiiiooooouuuucn");
    // `expression` (a column or the parameter) with the case mode's function and accents taken off:
    // TRANSLATE(UPPER(x), '<accented>', '<plain>').
    static QString withoutAccents(const QString &expression, CaseMode mode);

    // A whole search: the line after the WHERE marker (empty: no search, every row) and the value
    // VALOR is bound to.
    struct Search
    {
        QString line;
        QVariant value;
    };
    // Text columns compare without accents on both sides, the typed text bound as a text. A numeric
    // column ("Código", "Sequência") never meets a text: with "=", "<", ... the typed text is read as a
    // number here (decimal comma, thousands dots: "1.234,5") and bound as one, and a text that is no
    // number throws db::Error saying a number is expected; "Contendo", "Iniciado" and "Finalizado"
    // compare the column's digits, TO_CHAR("x"). An empty or blank text is no search at all: every row
    // shows, the same on the plant's Oracle (where a bound empty text is NULL and would match nothing)
    // as here.
    static Search search(const QString &fieldName, bool numericField, const QString &operatorName,
                         const QString &text, CaseMode mode);
    // The typed text as a number: blanks around it, an optional sign, digits with thousands dots in
    // groups of three or none, a decimal comma. Throws db::Error naming the field otherwise.
    static QVariant numberFromText(const QString &text, const QString &fieldName);

    // A field name as a double-quoted identifier, inner double quotes doubled, so that no name can
    // end the identifier and add to the statement.
    static QString quoteIdentifier(const QString &fieldName);

    // Puts searchLine right after the WHERE marker, dropping an earlier search line (an empty one
    // only drops it). Throws db::Error when a marker is missing.
    static void setSearchLine(QStringList &lines, const QString &searchLine);
    // Drops everything after the last ORDER BY marker and appends tail after it.
    static void setOrderTail(QStringList &lines, const QString &tail);

private:
    static int lastLineContaining(const QStringList &lines, const QString &marker);
};

} // namespace lookup
