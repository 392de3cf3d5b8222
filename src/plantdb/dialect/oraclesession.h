#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

namespace plantdb {

// What the built-in functions of one embedded connection need to know about its session.
// Owned by the connection's backend; must outlive the sqlite3 handle it was registered on.
class OracleSession
{
public:
    QString userName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }

    // The "D" and "G" characters of number masks, and the decimal character of TO_NUMBER and of
    // numbers turned into text. Oracle's defaults are "." and ",".
    QChar decimalSeparator() const { return m_decimal; }
    QChar groupSeparator() const { return m_group; }
    void setNumericCharacters(QChar decimal, QChar group);

    // Mask of TO_CHAR(date) and TO_DATE(text) without a mask, and of dates turned into text.
    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString &mask) { m_dateFormat = mask; }

    // Month and day names (MON, MONTH, DY, DAY) in Portuguese instead of English.
    bool portugueseNames() const { return m_portugueseNames; }
    void setPortugueseNames(bool portuguese) { m_portugueseNames = portuguese; }

    // The database server's clock: SYSDATE is the client's local time moved by this many seconds (the
    // plant server may run in another time zone or simply be wrong).
    qint64 serverClockOffsetSecs() const { return m_serverClockOffsetSecs; }
    void setServerClockOffsetSecs(qint64 seconds) { m_serverClockOffsetSecs = seconds; }

    // The shuffled order's keys: a pseudo-random sequence of the connection, from seed.
    void setShuffleSeed(std::uint64_t seed) { m_shuffleState = seed; }
    std::uint64_t nextShuffleKey();

    // The plant's Brazilian session settings: decimal ",", group ".", dates as DD/MM/YYYY,
    // Portuguese names.
    void useBrazilianSettings();

private:
    QString m_userName;
    QChar m_decimal = QLatin1Char('.');
    QChar m_group = QLatin1Char(',');
    QString m_dateFormat = QStringLiteral("DD-MON-RR");
    bool m_portugueseNames = false;
    qint64 m_serverClockOffsetSecs = 0;
    std::uint64_t m_shuffleState = 0;
};

} // namespace plantdb
