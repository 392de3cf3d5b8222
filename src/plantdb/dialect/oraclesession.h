#pragma once

#include <QChar>
#include <QString>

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

    // The plant's Brazilian session settings: decimal ",", group ".", dates as DD/MM/YYYY,
    // Portuguese names.
    void useBrazilianSettings();

private:
    QString m_userName;
    QChar m_decimal = QLatin1Char('.');
    QChar m_group = QLatin1Char(',');
    QString m_dateFormat = QStringLiteral("DD-MON-RR");
    bool m_portugueseNames = false;
};

} // namespace plantdb
