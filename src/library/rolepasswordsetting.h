#pragma once

#include <QString>

namespace library {

// The password of the plant's application role ORVEN_USER is a setting of the installation, never a
// value in the code: the environment variable ORVEN_ROLE_PASSWORD. It is never logged nor shown.
class RolePasswordSetting
{
public:
    static inline const char *EnvironmentVariable = "ORVEN_ROLE_PASSWORD";

    // The configured password, checked against the role's password form. Throws db::Error, whose text
    // names the setting but never its value, when it is missing or malformed.
    static QString value();

    // 29 characters, upper-case letters A-Z and digits, beginning with a letter.
    static bool isWellFormed(const QString &password);
};

} // namespace library
