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

    // The first line that is not empty and has no "=": what is left of a value that held a line end
    // and so was cut in two. Null when every line is NAME=VALUE.
    QString strayLine() const;

    // One "NAME=VALUE" line for a settings text, without its line end. Throws db::Error when the key
    // holds "=" or either holds CR or LF: the value would become lines of their own (another
    // "SERVER NAME", say).
    static QString line(const QString &key, const QString &value);

    // The settings text kept in a file, as a plant's scheduled job names its database: the file's
    // text (UTF-8, or the Windows ANSI code page when it is not valid UTF-8). Throws db::Error, with a
    // message that names the file and the problem but never a value, when the file is missing or
    // unreadable, when others may read it while it holds a PASSWORD, or when it is malformed (a line
    // without "=", no SERVER NAME, a DEFAULT COMPANY that is no company code).
    static QString readFile(const QString &fileName);

    // The settings text of the embedded plant database in `databaseFile` for `userName`.
    static QString embedded(const QString &databaseFile, const QString &userName);

private:
    QStringList m_lines;
};

} // namespace library
