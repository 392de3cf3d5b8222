#include "arguments.h"

#include "db/error.h"
#include "library/companycode.h"

#include <QLocale>

namespace cli {

QString parseCompany(const QString &option, const QString &text, double &company)
{
    // The library's own reading of a company code, the one DEFAULT COMPANY and SetEmpresa follow: the
    // same in every locale ("2,5" under a Brazilian locale or "2.5" under a German one never quietly
    // becomes company 0 or 25). A line end is refused here too: the text is one line of the settings.
    const QString usage = QStringLiteral("%1 leva um código de empresa de %2 a %3, com \".\" antes das "
                                         "decimais, não \"%4\"")
                              .arg(option, QString::number(-library::CompanyCode::Limit, 'f', 0),
                                   QString::number(library::CompanyCode::Limit, 'f', 0), text);
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return usage;
    try {
        company = library::CompanyCode::fromText(text, option);
    } catch (const db::Error &) {
        return usage;
    }
    return {};
}

QString companyText(double company)
{
    return QString::number(company, 'f', QLocale::FloatingPointShortest);
}

QString oneLine(const QString &option, const QString &value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("%1 tem uma quebra de linha (CR ou LF), que acrescentaria uma linha às "
                              "configurações de conexão; dê o valor em uma linha só")
            .arg(option);
    return {};
}

} // namespace cli
