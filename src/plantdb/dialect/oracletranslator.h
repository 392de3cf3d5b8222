#pragma once

#include <QString>
#include <QStringList>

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
// - unquoted names and aliases are folded to upper case, so result columns are named as on Oracle.
class OracleTranslator
{
public:
    QStringList translate(const QString &oracleSql) const;
};

} // namespace plantdb
