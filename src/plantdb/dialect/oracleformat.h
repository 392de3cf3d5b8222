#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace plantdb {

// Oracle's conversions between numbers, dates and text, as the built-in functions need them.
// Failures throw db::Error carrying the Oracle message ("ORA-01843: não é um mês válido").
class OracleFormat
{
public:
    // A number as decimal digits, so masks and rounding work on what Oracle's decimal NUMBER holds
    // rather than on the binary double (1.005 rounds to 1.01).
    struct Decimal
    {
        bool negative = false;
        QString integerDigits;  // no leading zeros, empty for 0
        QString fractionDigits; // no trailing zeros
        bool isZero() const { return integerDigits.isEmpty() && fractionDigits.isEmpty(); }
    };

    static Decimal fromInteger(qint64 value);
    // Fifteen significant digits, as many as a double holds faithfully.
    static Decimal fromDouble(double value);
    // Rounds half away from zero to places decimals (negative places round left of the point).
    static Decimal round(const Decimal &value, int places);
    static Decimal truncate(const Decimal &value, int places);
    static double toDouble(const Decimal &value);

    // The text Oracle gives a number without a mask: no trailing zeros, no zero before the point.
    static QString plainText(const Decimal &value, QChar decimalSeparator);
    // TO_CHAR with a number mask of FM, 9, 0, D, G, "." and ",". Too many digits give "#" characters.
    static QString formatNumber(const Decimal &value, const QString &mask, QChar decimalSeparator,
                                QChar groupSeparator);
    // Text to number as TO_NUMBER reads it; throws ORA-01722 for anything else.
    static Decimal parseNumber(const QString &text, QChar decimalSeparator, QChar groupSeparator,
                               bool allowGroups);

    // Dates as the embedded database stores them: "YYYY-MM-DD HH:MM:SS".
    static QString canonical(const QDateTime &dateTime);
    static std::optional<QDateTime> parseCanonical(const QString &text);

    // TO_CHAR with a date mask (DD, MM, YYYY, YY, RR, HH24, HH, MI, SS, AM, MON, MONTH, DY, DAY, D,
    // DDD, Q, FM, quoted text and punctuation).
    static QString formatDate(const QDateTime &dateTime, const QString &mask, bool portugueseNames);
    // TO_DATE: reads text with a date mask; separators and shortened numbers are accepted as Oracle
    // does; missing time is midnight.
    static QDateTime parseDate(const QString &text, const QString &mask, bool portugueseNames);
    // True when the mask holds a date element, so TO_CHAR formats a date rather than a number.
    static bool isDateMask(const QString &mask);
};

} // namespace plantdb
