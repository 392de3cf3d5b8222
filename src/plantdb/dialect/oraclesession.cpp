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
    m_dateFormat = QStringLiteral("DD/MM/YYYY");
    m_portugueseNames = true;
}

} // namespace plantdb
