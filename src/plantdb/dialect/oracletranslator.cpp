#include "oracletranslator.h"

namespace plantdb {

QStringList OracleTranslator::translate(const QString &oracleSql) const
{
    return {oracleSql};
}

} // namespace plantdb
