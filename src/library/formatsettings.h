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
    // The decimal separator of the system's locale.
    static QChar decimalSeparator();
};

} // namespace library
