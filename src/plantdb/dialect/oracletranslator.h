#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace plantdb {

// Turns one statement written for the plant's Oracle into the SQLite statements the embedded database
// runs, in order (an anonymous block gives one statement per call inside). Strict: what Oracle would
// reject, and what the embedded database does not emulate, throws DialectError naming the construct
// and its line:column. Bind parameters (:name) and comments come out unchanged.
//
// What changes on the way:
// - plant objects SCHEMA.NAME become SCHEMA__NAME; a package routine without arguments gets "()";
//   a plant table without alias keeps its bare name as alias; DELETE gets its FROM;
// - BEGIN call; ... END; gives "SELECT call" per call; SET ROLE r IDENTIFIED BY p gives
//   SELECT ORVEN__SET_ROLE('R', 'p');
// - || becomes ORA_CONCAT (NULL counts as empty text), / becomes ORA_DIV (real division, error on
//   zero), binary + and - become ORA_ADD / ORA_SUB (day arithmetic on dates);
// - DECODE becomes CASE (only the chosen branch runs), CAST goes through TO_CHAR / TO_NUMBER /
//   TO_DATE, '' becomes NULL, DATE 'yyyy-mm-dd' the stored date text;
// - ORDER BY items get Oracle's NULL placement, MINUS becomes EXCEPT, UNIQUE becomes DISTINCT,
//   WM_CONCAT becomes group_concat, SYSDATE and USER become ORA_SYSDATE() and ORA_USER();
// - every ORDER BY key orders text with the session's linguistic order (COLLATE ORA_LINGUISTIC);
//   comparisons stay binary, as with NLS_COMP BINARY;
// - * becomes ORA_MUL (text operands read as numbers with the session's decimal character);
// - unquoted names and aliases are folded to upper case, so result columns are named as on Oracle.
class OracleTranslator
{
public:
    QStringList translate(const QString &oracleSql) const;

    // Shuffled order: every top-level SELECT gets a pseudo-random key after its last ORDER BY key (or
    // as its only key), so rows the statement leaves in no fixed order come out in another order than
    // SQLite's natural one. A check that no page or list depends on an order the plant's Oracle does
    // not promise.
    void setShuffleOrder(bool shuffle) { m_shuffleOrder = shuffle; }
    bool shuffleOrder() const { return m_shuffleOrder; }

    // The collation that orders text as the plant's session does (see registerOracleBuiltins).
    static inline const QString TextOrderCollation = QStringLiteral("ORA_LINGUISTIC");
    // The function whose value is the shuffled order's key.
    static inline const QString ShuffleFunction = QStringLiteral("ORA_SHUFFLE");

    // The declared types of the plant's columns (table as SQLite names it, ORVEN_MAT__CAMARA; column
    // upper case). With them a comparison of text with a NUMBER column converts the text as Oracle
    // does (TO_NUMBER, ORA-01722 for text that is no number), a NUMBER compared with a text column
    // converts the column, and a text literal compared with a DATE column is refused.
    enum class ColumnType : char
    {
        Other,
        Number,
        Text,
        Date,
    };
    using ColumnTypes = QHash<QString, QHash<QString, ColumnType>>;
    void setColumnTypes(std::shared_ptr<const ColumnTypes> types) { m_columnTypes = std::move(types); }

private:
    bool m_shuffleOrder = false;
    std::shared_ptr<const ColumnTypes> m_columnTypes;
};

} // namespace plantdb
