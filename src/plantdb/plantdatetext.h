#pragma once

#include <QDateTime>
#include <QString>

namespace plantdb {

// The embedded database keeps every date as text "YYYY-MM-DD HH:MM:SS" (midnight for a date without
// time). These helpers convert between that text and QDateTime.

// The date-time of text in that form, or also of a bare "YYYY-MM-DD" when dateOnlyAccepted; an
// invalid QDateTime for anything else (other layouts, impossible days or times).
QDateTime parseDateText(QStringView text, Qt::TimeSpec spec = Qt::LocalTime, bool dateOnlyAccepted = true);

// The stored form of a date-time: its wall-clock date and time, seconds truncated to whole seconds.
QString canonicalDateText(const QDateTime &dateTime);
QString canonicalDateText(QDate date);

} // namespace plantdb
