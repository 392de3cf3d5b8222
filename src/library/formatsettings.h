#pragma once

#include <QChar>
#include <QString>

namespace library {

// The library's own date and number format settings, not shared with the host.
class FormatSettings
{
public:
    // As a QDate format: "dd/MM/yyyy" with the date separator in place of the slash. Set by the
    // start-up.
    static QString shortDateFormat();
    static void setShortDateFormat(const QString &format);
    static QChar dateSeparator();
    // The plant's number format, whatever the machine's locale: decimal comma, a dot for thousands.
    // The pages print with the same (report::DisplayFormat::locale()).
    static QChar decimalSeparator();
    static QChar thousandSeparator();
};

} // namespace library
