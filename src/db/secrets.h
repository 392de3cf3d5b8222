#pragma once

#include <QString>

namespace db {

// The text with the role password of every "IDENTIFIED BY <password>" replaced by mask. The role
// password reaches the database only inside "SET ROLE ... IDENTIFIED BY ..."; no message, log line or
// statement trace ever holds it.
QString withoutSecrets(const QString &text, const QString &mask = QStringLiteral("***"));

} // namespace db
