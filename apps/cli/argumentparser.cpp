/*
 * Reads a subcommand's words against the options and arguments declared for it, and writes its
 * usage and help from those same declarations. The add calls come first; parse() then clears the
 * earlier results, checks each word in turn and stops at the first error, which it returns as
 * text. The getters read what parse() stored, so after an error they may show only part of the
 * input. For output, items are joined with no-break spaces inside them, wrapped at plain blanks
 * and then turned back into ordinary text.
 */
#include "argumentparser.h"

#include "command.h"

#include <QTextStream>
#include <utility>

namespace cli {

namespace {

// wrapped() splits at the plain blank only, so this character holds an item such as "--db ARQUIVO"
// on one line. It has to be replaced by a blank before the text is shown.
const QChar NoBreak(0x00A0);

bool hasLineEnd(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// `text` broken into lines of at most `width` characters; lines after the first start with `indent`
// blanks (the first line continues where the caller's text stopped, at that column).
QString wrapped(const QString &text, int indent, int width = 100)
{
    QString result;
    // Starts at `indent` because the caller has already filled the line up to that column.
    int column = indent;
    bool first = true;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word. At column 95 and width 100 a word of 4 ends at 100
        // and stays, while one of 5 would end at 101 and moves down. A word longer than the line
        // is never cut.
        if (!first && column + 1 + word.size() > width) {
            result += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
            // Keeps the blank between words from being added after the indentation.
            first = true;
        }
        if (!first) {
            result += QLatin1Char(' ');
            ++column;
        }
        result += word;
        column += int(word.size());
        first = false;
    }
    return result;
}

} // namespace

ArgumentParser::ArgumentParser(QString command, QString summary)
    : m_command(std::move(command)), m_summary(std::move(summary))
{}

void ArgumentParser::addOption(const QString &name, const QString &valueName, const QString &meaning,
                               const QString &defaultText, int flags)
{
    m_options.append({name, valueName, meaning, defaultText, flags});
}

void ArgumentParser::addPositional(const QString &valueName, const QString &meaning, int flags)
{
    // The order of these calls is the order in which parse() assigns the words, so required
    // arguments have to be declared before optional ones.
    m_positionalSpecs.append({valueName, meaning, flags});
}

void ArgumentParser::addNote(const QString &text)
{
    m_notes.append(text);
}

void ArgumentParser::addExitCode(int code, const QString &meaning)
{
    m_exitCodes.append({code, meaning});
}

// The pointer leads into m_options and holds only until another option is added; null means the
// name was not declared.
const ArgumentParser::Option *ArgumentParser::option(const QString &name) const
{
    for (const Option &o : m_options) {
        if (o.name == name)
            return &o;
    }
    return nullptr;
}

QString ArgumentParser::parse(const QStringList &args)
{
    // Lets the same parser read a second list without values left from the first.
    m_values.clear();
    m_positionals.clear();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString arg = args.at(i);
        // A lone "-" is a positional argument. Other words with a leading dash are read as
        // options, so "-5" is refused here, though it can follow an option as its value.
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            QString name = arg.startsWith(QLatin1String("--")) ? arg.mid(2) : arg.mid(1);
            QString value;
            bool inlineValue = false;
            // Splits at the first "=" only: "--db=a=b" gives the name db and the value "a=b".
            if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
                value = name.mid(eq + 1);
                name = name.left(eq);
                inlineValue = true;
            }
            // Options match with two dashes only; "-db" ends as unknown even when db is declared.
            const Option *o = arg.startsWith(QLatin1String("--")) ? option(name) : nullptr;
            if (!o)
                return QStringLiteral("opção desconhecida \"%1\" (veja orven-reports %2 --help)")
                    .arg(inlineValue ? arg.left(arg.indexOf(QLatin1Char('='))) : arg, m_command);
            // A switch stores a fixed text so that isSet() and value() work for it as for other
            // options.
            if (o->flags & Switch) {
                if (inlineValue)
                    return QStringLiteral("--%1 não leva valor").arg(name);
                value = QStringLiteral("yes");
            } else if (!inlineValue) {
                if (i + 1 >= args.size())
                    return QStringLiteral("--%1 precisa de um valor (%2)").arg(name, o->valueName);
                // Takes the next word whatever it looks like, so a negative number works as a
                // value; advancing `i` keeps it from being read again as an argument of its own.
                value = args.at(++i);
            }
            // Tested before the value is appended, so the first use of a name always passes.
            if (m_values.contains(name) && !(o->flags & Repeatable))
                return QStringLiteral("--%1 foi dada duas vezes; dê uma vez só").arg(name);
            // The same in every command: some values go into the connection settings text, one
            // setting per line, and a line end there would add a setting of its own.
            if (hasLineEnd(value))
                return QStringLiteral("o valor de --%1 tem uma quebra de linha (CR ou LF); dê o valor em "
                                      "uma linha só")
                    .arg(name);
            m_values[name].append(value);
            continue;
        }
        const qsizetype index = m_positionals.size();
        // More words than declared arguments; the message differs when the command takes none at
        // all.
        if (index >= m_positionalSpecs.size()) {
            if (m_positionalSpecs.isEmpty())
                return QStringLiteral("argumento inesperado \"%1\"").arg(arg);
            return QStringLiteral("argumento a mais \"%1\": %2 leva um só %3")
                .arg(arg, m_command, m_positionalSpecs.last().valueName);
        }
        if (!(m_positionalSpecs.at(index).flags & MultiLine) && hasLineEnd(arg))
            return QStringLiteral("%1 tem uma quebra de linha (CR ou LF); dê-o em uma linha só")
                .arg(m_positionalSpecs.at(index).valueName);
        m_positionals.append(arg);
    }
    for (const Option &o : std::as_const(m_options)) {
        // An empty value counts as missing here, so "--db=" does not satisfy a required option.
        if ((o.flags & Required) && value(o.name).isEmpty())
            return QStringLiteral("falta --%1 %2").arg(o.name, o.valueName);
    }
    // Starts at the first argument left unfilled: with two declared and one given, only index 1 is
    // checked.
    for (qsizetype i = m_positionals.size(); i < m_positionalSpecs.size(); ++i) {
        if (m_positionalSpecs.at(i).flags & Required)
            return QStringLiteral("falta %1").arg(m_positionalSpecs.at(i).valueName);
    }
    return {};
}

// The last value wins for a repeated option. The fallback stands in only for an option not given,
// not for one given as empty. The stored lists are never empty, since parse() creates one only to
// append to it.
QString ArgumentParser::value(const QString &name, const QString &fallback) const
{
    const auto it = m_values.constFind(name);
    return it == m_values.cend() ? fallback : it->last();
}

QHash<QString, QString> ArgumentParser::options() const
{
    QHash<QString, QString> result;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        result.insert(it.key(), it->last());
    return result;
}

QString ArgumentParser::usage() const
{
    // The usage comes out as one unwrapped line with ordinary blanks, as badArguments() prints it.
    return usageItems().join(QLatin1Char(' ')).replace(NoBreak, QLatin1Char(' '));
}

// One item per option or argument ("[--company N]"), a no-break space inside, so that --help wraps the
// usage between items only.
QStringList ArgumentParser::usageItems() const
{
    QStringList words;
    for (const Option &o : m_options) {
        QString word = QStringLiteral("--") + o.name;
        if (!(o.flags & Switch))
            word += NoBreak + o.valueName;
        if (o.flags & Repeatable)
            word += NoBreak + QStringLiteral("...");
        // Square brackets mark what may be left out.
        words.append(o.flags & Required ? word : QLatin1Char('[') + word + QLatin1Char(']'));
    }
    for (const Positional &p : m_positionalSpecs) {
        QString word = p.valueName;
        word.replace(QLatin1Char(' '), NoBreak);
        words.append(p.flags & Required ? word : QLatin1Char('[') + word + QLatin1Char(']'));
    }
    return words;
}

QString ArgumentParser::help() const
{
    QString text;
    QTextStream out(&text);
    // Its length is also the indentation of the following usage lines: for the command sql it is
    // 23 characters, so they start at column 23.
    const QString lead = QStringLiteral("uso: orven-reports %1 ").arg(m_command);
    out << lead
        << wrapped(usageItems().join(QLatin1Char(' ')), int(lead.size())).replace(NoBreak, QLatin1Char(' '))
        << "\n\n"
        << wrapped(m_summary, 0) << '\n';
    // Puts the meaning at column 26. A head of 10 characters gets 14 blanks after it; one of 22
    // still leaves 2, and from 23 on the meaning starts on the next line.
    const auto item = [&out](const QString &head, const QString &body) {
        const int column = 26;
        out << "  " << head;
        if (head.size() + 2 < column - 1)
            out << QString(column - 2 - head.size(), QLatin1Char(' '));
        else
            out << '\n' << QString(column, QLatin1Char(' '));
        out << wrapped(body, column) << '\n';
    };
    if (!m_positionalSpecs.isEmpty() || !m_options.isEmpty())
        out << "\nArgumentos:\n";
    for (const Positional &p : m_positionalSpecs)
        item(p.valueName, p.meaning);
    for (const Option &o : m_options) {
        QString head = QStringLiteral("--") + o.name;
        if (!(o.flags & Switch))
            head += QLatin1Char(' ') + o.valueName;
        QString body = o.meaning;
        // A required option has no behaviour without it, so its default text is not printed even
        // if one was declared.
        if (o.flags & Required)
            body += QStringLiteral(" Obrigatória.");
        else if (!o.defaultText.isEmpty())
            body += QStringLiteral(" Sem ela: ") + o.defaultText;
        if (o.flags & Repeatable)
            body += QStringLiteral(" Pode ser repetida.");
        item(head, body);
    }
    for (const QString &note : m_notes)
        out << '\n' << wrapped(note, 0) << '\n';
    if (!m_exitCodes.isEmpty()) {
        out << "\nCódigos de saída:\n";
        for (const ExitCode &e : m_exitCodes)
            item(QString::number(e.code), e.meaning);
    }
    out << "\nO valor de cada opção é de uma linha só (sem CR nem LF).\n";
    out.flush();
    return text;
}

// Returning the code lets a command print the error and end in a single return statement.
int ArgumentParser::badArguments(const QString &message) const
{
    QTextStream(stderr) << "orven-reports " << m_command << ": " << message << '\n'
                        << "uso: orven-reports " << m_command << ' ' << usage() << '\n'
                        << "(orven-reports " << m_command << " --help explica cada opção)\n";
    return BadArguments;
}

// Looks for the whole word anywhere, even where it would be an option's value. It needs no
// declarations and has to be asked before parse(), which refuses "--help" as unknown unless it was
// declared.
bool ArgumentParser::wantsHelp(const QStringList &args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

} // namespace cli
