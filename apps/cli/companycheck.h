#pragma once

#include <QString>

namespace cli {

// Why the command line may not work for `company`, or an empty string: the plant database has no
// company with that code (ORVEN_FIS.EMPRESA). The library itself selects whatever code it is given,
// as the host asks; the command line refuses a code no company has before it renders or queries.
// Needs the main connection open (after syncConnection); throws db::Error when the lookup fails.
QString unknownCompany(double company);

} // namespace cli
