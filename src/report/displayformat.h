#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

// Turns a field value into its printed text, reading the report designer's (Delphi-style) patterns:
// numbers "#,0;-#,0", "#,0.00", "0" (sections positive;negative;zero) and dates "dd/mm/yyyy hh:nn:ss".
// Separators come from the default QLocale.
class DisplayFormat
{
public:
    static QString format(const QVariant &value, const QString &pattern, const QLocale &locale = QLocale());
    static QString formatNumber(double value, const QString &pattern, const QLocale &locale = QLocale());
    // Delphi date pattern to Qt's ("nn" and an "mm" after hours are minutes).
    static QString qtDatePattern(const QString &delphiPattern);

private:
    static QString convertDatePattern(const QString &delphiPattern);
};

} // namespace report
