/*
 * Changes the session state read by the built-in functions. The number characters are set as a
 * pair, and nextShuffleKey() advances m_shuffleState each time, so equal seeds give equal keys in
 * equal order.
 */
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

std::uint64_t OracleSession::nextShuffleKey()
{
    // splitmix64: every seed gives its own well-spread sequence.
    std::uint64_t z = (m_shuffleState += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace plantdb
