#include "oraclesession.h"

namespace plantdb {

void OracleSession::setNumericCharacters(QChar decimal, QChar group)
{
    m_decimal = decimal;
    m_group = group;
}

void OracleSession::useBrazilianSettings()
{
    setNumericCharacters(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace plantdb
