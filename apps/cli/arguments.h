#pragma once

#include <QString>

namespace cli {

class ArgumentParser;

// Rules every subcommand applies to its arguments the same way (the reading of the words themselves
// is ArgumentParser's). Each returns an error text for the user, or an empty string when the value
// is good.

// A company code as the command line takes it: the library's rule for DEFAULT COMPANY, the same in
// every locale ("." before any decimals; no exponent, group separator or decimal comma).
QString parseCompany(const QString &option, const QString &text, double &company);
// The code as the settings text carries it: "2" for 2.0, "12.5", never an exponent.
QString companyText(double company);

// A value that goes into the connection settings text, one "NAME=VALUE" per line: a carriage return
// or a line feed would start another setting.
QString oneLine(const QString &option, const QString &value);

// The connection settings text of --db FILE (the embedded database, as `user`) or --settings FILE (a
// file holding the settings text the host gives DBSyncXE), exactly one of the two. A non-empty
// `company` (already checked) becomes DEFAULT COMPANY ahead of the file's own. Returns an error text
// for the user, or an empty string and the text in `settings`.
QString databaseSettings(const QString &database, const QString &settingsFile, const QString &user,
                         const QString &company, QString &settings);

// Declares --db FILE and --settings FILE, the two ways to name the plant's database, with the same
// words in every command; `unlessVerifying` says that --verify needs neither.
void addDatabaseOptions(ArgumentParser &parser, bool unlessVerifying);

} // namespace cli
