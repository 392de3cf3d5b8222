/*
 * Counts the rows of ORVEN_FIS.EMPRESA that carry a company code, over the library's main
 * connection, and turns a zero count into a Portuguese message for the command line.
 */
#include "companycheck.h"

#include "arguments.h"

#include "db/queryresult.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"

namespace cli {

QString unknownCompany(double company)
{
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(
        QStringLiteral("SELECT COUNT(*) QUANTOS FROM ORVEN_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"));
    query.bindFloat(QStringLiteral("EMPRESA"), company);
    const db::QueryResult result = query.open();
    // COUNT(*) gives a row even when nothing matches, so the value decides, not the number of
    // rows.
    if (!result.rows.isEmpty() && result.rows.first().value(0).toLongLong() > 0)
        return {};
    return QStringLiteral("--company %1: o banco de dados não tem empresa com esse código (CODIGO_EMPRESA "
                          "de ORVEN_FIS.EMPRESA); confira o código da empresa")
        .arg(companyText(company));
}

} // namespace cli
