#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

// The one reading of a subcommand's arguments: every subcommand declares its options and positional
// arguments here, and gets the same rules, the same Portuguese error texts and a --help built from
// the same declarations.
//
// Rules: an option is "--name VALUE" or "--name=VALUE"; a switch takes no value; an option given
// twice is refused unless it is declared repeatable; an option's value is one line (a carriage return
// or a line feed is refused in every value of every command, whatever the value is for); a positional
// argument is one line too unless declared otherwise (the statement of `sql`).
class ArgumentParser
{
public:
    enum Flag
    {
        NoFlags = 0,
        Required = 1,   // the option must be given
        Switch = 2,     // takes no value
        Repeatable = 4, // may be given more than once; values() holds them in order
        MultiLine = 8,  // a positional argument that may span lines
    };

    // `command` is the subcommand's name; `summary` says in a sentence or two what it does.
    ArgumentParser(QString command, QString summary);

    // `valueName` shows in the usage ("ARQUIVO"); `meaning` and `defaultText` in --help. A
    // `defaultText` says what happens when the option is not given; it is left out for a required
    // option and a switch.
    void addOption(const QString &name, const QString &valueName, const QString &meaning,
                   const QString &defaultText = {}, int flags = NoFlags);
    void addPositional(const QString &valueName, const QString &meaning, int flags = Required);
    // A paragraph printed after the options (what a set of options means together, examples).
    void addNote(const QString &text);
    // The command's exit codes and what each means, in the order they are printed.
    void addExitCode(int code, const QString &meaning);

    // Reads `args` (the words after the subcommand's name). Returns the error text for the user, or
    // an empty string when the arguments follow the rules above.
    QString parse(const QStringList &args);

    bool isSet(const QString &name) const { return m_values.contains(name); }
    QString value(const QString &name, const QString &fallback = {}) const;
    QStringList values(const QString &name) const { return m_values.value(name); }
    // The options given, each with its last value, by name without the dashes.
    QHash<QString, QString> options() const;
    QStringList positionals() const { return m_positionals; }

    // "--db ARQUIVO --report NOME [--company N] ..."
    QString usage() const;
    // The whole --help text: usage, summary, every option with its meaning and default, the notes,
    // the exit codes.
    QString help() const;

    // Prints "orven-reports COMMAND: message" and the usage line on standard error; returns the exit
    // code of bad arguments.
    int badArguments(const QString &message) const;

    // True when `args` asks for --help (alone or among other words).
    static bool wantsHelp(const QStringList &args);

private:
    struct Option
    {
        QString name;
        QString valueName;
        QString meaning;
        QString defaultText;
        int flags = NoFlags;
    };
    struct Positional
    {
        QString valueName;
        QString meaning;
        int flags = Required;
    };
    struct ExitCode
    {
        int code;
        QString meaning;
    };

    const Option *option(const QString &name) const;
    QStringList usageItems() const;

    QString m_command;
    QString m_summary;
    QList<Option> m_options;
    QList<Positional> m_positionalSpecs;
    QStringList m_notes;
    QList<ExitCode> m_exitCodes;
    QHash<QString, QStringList> m_values;
    QStringList m_positionals;
};

} // namespace cli
