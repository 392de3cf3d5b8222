#pragma once

#include <QString>

namespace plantdb {

// The application role's password for a demo database: taken from the setting ORVEN_ROLE_PASSWORD, or
// made up and handed to the user in a private file beside the database. The password itself is never
// printed or logged.
class DemoRolePassword
{
public:
    static inline const char *SettingName = "ORVEN_ROLE_PASSWORD";

    // The role's password form: 29 characters, upper-case letters and digits, beginning with a letter.
    static bool isWellFormed(const QString &password);

    // A fresh password of that form from the system's random source.
    static QString generate();

    // Where a generated password is written for a database file: FILE.env beside it.
    static QString envFilePath(const QString &databasePath);

    // Writes "ORVEN_ROLE_PASSWORD=<password>" to a new temporary file beside path (path + ".XXXXXXXX.tmp"),
    // created exclusively, never through a link, readable and writable by the owner only, and
    // flushed to disk; returns its name. The caller renames it over path. Throws db::Error when the
    // file cannot be written (and removes what it started).
    static QString writeTemporaryEnvFile(const QString &path, const QString &password);

    // Whether fileName is a temporary file that writeTemporaryEnvFile() or a database build makes for
    // target (target + ".XXXXXXXX.tmp", also with "-journal"), left by a run that was killed.
    static bool isLeftoverOf(const QString &target, const QString &fileName);
    // A fresh "XXXXXXXX" for such names.
    static QString temporaryTag();
};

} // namespace plantdb
