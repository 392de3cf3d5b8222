#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

// Turns a field value into its printed text, reading the report designer's (Delphi-style) patterns:
// numbers "#,0;-#,0", "#,0.00", "0" (sections positive;negative;zero) and dates "dd/mm/yyyy hh:nn:ss".
// Separators come from locale(), the plant's own format, never from the machine's.
class DisplayFormat
{
public:
    // The plant's number format on every page: decimal comma, a dot for thousands (Brazilian
    // Portuguese), whatever the locale the process runs under.
    static const QLocale &locale();

    static QString format(const QVariant &value, const QString &pattern,
                          const QLocale &locale = DisplayFormat::locale());
    static QString formatNumber(double value, const QString &pattern,
                                const QLocale &locale = DisplayFormat::locale());
    // Delphi date pattern to Qt's ("nn" and an "mm" after hours are minutes).
    static QString qtDatePattern(const QString &delphiPattern);

private:
    static QString convertDatePattern(const QString &delphiPattern);
};

} // namespace report
