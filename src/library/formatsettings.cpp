/*
 * Keeps one short date format for the whole library, replaceable at run time, beside separators
 * fixed in code, so setting a format with another separator leaves dateSeparator() returning a
 * slash.
 */
#include "formatsettings.h"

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
    return QLatin1Char(',');
}

QChar FormatSettings::thousandSeparator()
{
    return QLatin1Char('.');
}

} // namespace library
