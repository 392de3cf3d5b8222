#include "formatsettings.h"

#include <QLocale>

namespace library {

namespace {

QString &storedShortDateFormat()
{
    static QString format = QStringLiteral("dd/MM/yyyy");
    return format;
}

} // namespace

QString FormatSettings::shortDateFormat()
{
    return storedShortDateFormat();
}

void FormatSettings::setShortDateFormat(const QString &format)
{
    storedShortDateFormat() = format;
}

QChar FormatSettings::dateSeparator()
{
    return QLatin1Char('/');
}

QChar FormatSettings::decimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

} // namespace library
