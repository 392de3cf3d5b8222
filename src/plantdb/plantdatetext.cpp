/*
 * Converts between the fixed-width date text of the embedded database and Qt's date types. The
 * parser reads digits at fixed positions after checking the length, so a text of another layout
 * gives an invalid QDateTime. The writers produce the 19-character layout that it accepts.
 */
#include "plantdatetext.h"

namespace plantdb {

namespace {

// The value of count digits at position, or -1 when one of them is not a digit.
int digits(QStringView text, qsizetype position, int count)
{
    // The caller must have checked that position + count lies within the text.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[position + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QDateTime parseDateText(QStringView text, Qt::TimeSpec spec, bool dateOnlyAccepted)
{
    const bool full = text.size() == 19;
    if (!full && !(dateOnlyAccepted && text.size() == 10))
        return {};
    if (text[4] != u'-' || text[7] != u'-')
        return {};
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    // The year needs its own test because QDate accepts negative years: "20x4" gives -1, a valid
    // year to QDate, whereas a month or day of -1 makes the date invalid.
    if (digits(text, 0, 4) < 0 || !date.isValid())
        return {};
    QTime time(0, 0, 0);
    if (full) {
        if (text[10] != u' ' || text[13] != u':' || text[16] != u':')
            return {};
        const int hour = digits(text, 11, 2);
        const int minute = digits(text, 14, 2);
        const int second = digits(text, 17, 2);
        if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
            return {};
        time = QTime(hour, minute, second);
    }
    return QDateTime(date, time, spec);
}

QString canonicalDateText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString canonicalDateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

} // namespace plantdb
