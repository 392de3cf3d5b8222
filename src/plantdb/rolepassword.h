#pragma once

#include <QString>

namespace plantdb {

// How the embedded database keeps the password of an application role: a random salt and the
// SHA-256 of salt and password, both as lower-case hex. The password itself is never stored.
class RolePassword
{
public:
    // A new salt and the hash of password with it.
    static RolePassword fromPassword(const QString &password);
    RolePassword(const QString &salt, const QString &hash) : m_salt(salt), m_hash(hash) {}

    QString salt() const { return m_salt; }
    QString hash() const { return m_hash; }

    // Compares in time independent of where the hashes differ.
    bool matches(const QString &password) const;

    static QString hashOf(const QString &salt, const QString &password);

private:
    QString m_salt;
    QString m_hash;
};

} // namespace plantdb
