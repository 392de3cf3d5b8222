#pragma once

#include <QString>
#include <QStringList>

namespace library {

// The connection settings text the host hands to DBSyncXE: one "NAME=VALUE" pair per line.
// A key matches a line when the text before the line's first "=" equals it ignoring case; nothing is
// trimmed, so blanks around "=" belong to the name or the value; the first matching line wins.
class SettingsText
{
public:
    static inline const QString ServerName = QStringLiteral("SERVER NAME");
    static inline const QString UserName = QStringLiteral("USER NAME");
    static inline const QString Password = QStringLiteral("PASSWORD");
    static inline const QString DefaultCompany = QStringLiteral("DEFAULT COMPANY");

    explicit SettingsText(const QString &text);

    // The host's zero-terminated 8-bit text in the Windows ANSI code page (Windows-1252 where there
    // is no such code page). A null pointer is an empty text.
    static QString fromAnsi(const char *text);

    // Lines end at CR LF, a lone CR or a lone LF.
    static QStringList splitLines(const QString &text);

    // The value of the first line whose name matches key; empty when no line matches.
    QString value(const QString &key) const;

    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace library
