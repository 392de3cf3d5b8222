#pragma once

#include <QString>

namespace library {

// The company code, as "DEFAULT COMPANY" of the settings text (and the command line's --company)
// write it and SetEmpresa passes it: a finite number from -9999 to 9999, the codes the plant's
// company table can hold.
class CompanyCode
{
public:
    static constexpr double Limit = 9999;

    // The code written as text, read the same in every locale: blanks around it, an optional sign,
    // digits with an optional "." and decimals ("12", "2.0", "-3", " 7 "). No group separators, no
    // decimal comma, no exponent. Throws db::Error with a message naming source ("DEFAULT COMPANY",
    // "--company") for any other text or a code out of range.
    static double fromText(const QString &text, const QString &source);

    // Throws db::Error for a code that is not a finite number from -Limit to Limit.
    static void check(double code);
};

} // namespace library
