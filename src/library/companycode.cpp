/*
 * Turns text into a company code and checks codes that are already numbers. Both paths share one
 * range test and one wording of the rule, and refuse by throwing db::Error.
 */
#include "companycode.h"

#include "db/error.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace library {

namespace {

QString rule()
{
    return QStringLiteral("um número de %1 a %2, com ponto antes das decimais (por exemplo 12 ou 2.5)")
        .arg(-CompanyCode::Limit)
        .arg(CompanyCode::Limit);
}

bool inRange(double code)
{
    return std::isfinite(code) && std::fabs(code) <= CompanyCode::Limit;
}

} // namespace

double CompanyCode::fromText(const QString &text, const QString &source)
{
    // Stricter than the conversion below, which would read "1e3" as 1000.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+)\s*$)"));
    constexpr qsizetype Shown = 40;
    const QString shown = text.size() > Shown ? text.left(Shown) + QStringLiteral("...") : text;
    bool ok = false;
    // Text that fails the pattern leaves ok false, so the 0 is never returned for it.
    const double code = pattern.match(text).hasMatch() ? QLocale::c().toDouble(text.trimmed(), &ok) : 0;
    if (!ok || !inRange(code))
        throw db::Error(QStringLiteral("O código da empresa em %1 (\"%2\") não é válido: informe %3.")
                            .arg(source, shown, rule()));
    return code;
}

void CompanyCode::check(double code)
{
    // Seventeen digits keep 9999.0001 from appearing in the message as 9999.
    if (!inRange(code))
        throw db::Error(QStringLiteral("O código da empresa %1 não é válido: informe %2.")
                            .arg(QString::number(code, 'g', 17), rule()));
}

} // namespace library
