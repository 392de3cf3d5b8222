#include "arguments.h"

#include <QLocale>
#include <QRegularExpression>

namespace cli {

QString parseCompany(const QString &option, const QString &text, double &company)
{
    // Parsed by hand rather than by the locale: "2,5" under a Brazilian locale or "2.5" under a
    // German one must not quietly become company 0 or 25.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)?")));
    const QString usage = QStringLiteral("%1 takes a company code: digits, with \".\" before any decimals, "
                                         "below %2, not \"%3\"")
                              .arg(option, QString::number(MaxCompany, 'f', 0), text);
    if (!plain.match(text).hasMatch())
        return usage;
    bool ok = false;
    const double value = QStringView(text).toDouble(&ok); // the C locale's reading: "." only
    if (!ok || !(value < MaxCompany))
        return usage;
    company = value;
    return {};
}

QString companyText(double company)
{
    return QString::number(company, 'f', QLocale::FloatingPointShortest);
}

QString oneLine(const QString &option, const QString &value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("%1 takes one line: a carriage return or line feed in its value would add a "
                              "line to the connection settings")
            .arg(option);
    return {};
}

QString takeOnce(QHash<QString, QString> &options, const QString &option, const QString &value)
{
    if (options.contains(option))
        return QStringLiteral("--%1 given twice; give it once").arg(option);
    options.insert(option, value);
    return {};
}

} // namespace cli
