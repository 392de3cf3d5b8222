/*
 * Derives and checks salted password hashes, with hashOf shared by creation and checking so that
 * both digest the same bytes.
 */
#include "rolepassword.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace plantdb {

RolePassword RolePassword::fromPassword(const QString &password)
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // Four 32-bit words make 16 random bytes, so 32 hex digits.
    const QByteArray salt = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    const QString saltText = QString::fromLatin1(salt);
    return RolePassword(saltText, hashOf(saltText, password));
}

QString RolePassword::hashOf(const QString &salt, const QString &password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The salt goes in as its hex text, before the password; changing either makes stored hashes
    // stop matching.
    hash.addData(salt.toUtf8());
    hash.addData(password.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

bool RolePassword::matches(const QString &password) const
{
    const QByteArray expected = m_hash.toLatin1().toLower();
    const QByteArray actual = hashOf(m_salt, password).toLatin1();
    if (expected.size() != actual.size())
        return false;
    unsigned char difference = 0;
    // Differing bits accumulate without an early exit: '3' against '7' leaves 0x04.
    for (qsizetype i = 0; i < actual.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ actual[i]);
    return difference == 0;
}

} // namespace plantdb
