/*
 * Turns the command line's database and company options into values and connection settings text.
 * parseCompany(), oneLine() and databaseSettings() return an empty string on success or the error
 * text for the user, and the first and last hand their result over by reference.
 * addDatabaseOptions() declares --db and --settings, and databaseSettings() later enforces that
 * exactly one of them was given. Errors thrown by the library become returned texts here.
 */
#include "arguments.h"

#include "argumentparser.h"

#include "db/error.h"
#include "library/companycode.h"
#include "library/settingstext.h"

#include <QFileInfo>

#include <QLocale>

namespace cli {

QString parseCompany(const QString &option, const QString &text, double &company)
{
    // The library's own reading of a company code, the one DEFAULT COMPANY and SetEmpresa follow: the
    // same in every locale ("2,5" under a Brazilian locale or "2.5" under a German one never quietly
    // becomes company 0 or 25). A line end is refused here too: the text is one line of the settings.
    const QString usage = QStringLiteral("%1 leva um código de empresa de %2 a %3, com \".\" antes das "
                                         "decimais, não \"%4\"")
                              .arg(option, QString::number(-library::CompanyCode::Limit, 'f', 0),
                                   QString::number(library::CompanyCode::Limit, 'f', 0), text);
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return usage;
    try {
        // When fromText() throws, the assignment does not happen and `company` keeps its earlier
        // value.
        company = library::CompanyCode::fromText(text, option);
    } catch (const db::Error &) {
        return usage;
    }
    return {};
}

QString companyText(double company)
{
    // The fewest digits that still identify the number, with no exponent and with "." in every
    // locale: 25.0 gives "25" and 2.5 gives "2.5".
    return QString::number(company, 'f', QLocale::FloatingPointShortest);
}

QString oneLine(const QString &option, const QString &value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("%1 tem uma quebra de linha (CR ou LF), que acrescentaria uma linha às "
                              "configurações de conexão; dê o valor em uma linha só")
            .arg(option);
    return {};
}

// `settings` is meaningful only when the returned text is empty. `company` is not checked for line
// ends here, so the caller has to pass a single line, such as companyText() makes, or an empty
// string for none.
QString databaseSettings(const QString &database, const QString &settingsFile, const QString &user,
                         const QString &company, QString &settings)
{
    using library::SettingsText;
    // Equal emptiness means both or neither were given; the inner test then tells which, as both
    // empty makes `database` empty.
    if (database.isEmpty() == settingsFile.isEmpty())
        return database.isEmpty() ? QStringLiteral("falta --db ARQUIVO ou --settings ARQUIVO")
                                  : QStringLiteral("dê --db ou --settings, não os dois");
    try {
        if (!database.isEmpty()) {
            // The path is checked in its absolute form, so a line end in the name of a folder
            // above the file is refused too, even when the user typed a relative path.
            for (const auto &[option, value] :
                 {std::pair{QStringLiteral("--db"), QFileInfo(database).absoluteFilePath()},
                  std::pair{QStringLiteral("--user"), user}}) {
                if (const QString error = oneLine(option, value); !error.isEmpty())
                    return error;
            }
            // A mistyped path or a folder is reported here by name, before any settings are built.
            if (!QFileInfo(database).isFile())
                return QStringLiteral("%1 não é um arquivo de banco de dados").arg(database);
            settings = SettingsText::embedded(database, user);
        } else {
            settings = SettingsText::readFile(settingsFile);
        }
        // the first line of a name wins: the command line's company comes before the file's
        if (!company.isEmpty())
            settings =
                SettingsText::line(SettingsText::DefaultCompany, company) + QStringLiteral("\r\n") + settings;
    } catch (const db::Error &e) {
        return e.message();
    }
    return {};
}

// `unlessVerifying` changes only the help wording. Neither option is declared Required, since the
// parser checks options one by one and cannot express "one of these two"; that rule is left to
// databaseSettings().
void addDatabaseOptions(ArgumentParser &parser, bool unlessVerifying)
{
    const QString required = unlessVerifying ? QStringLiteral("sem --verify, um dos dois é obrigatório.")
                                             : QStringLiteral("um dos dois é obrigatório.");
    parser.addOption(QStringLiteral("db"), QStringLiteral("ARQUIVO"),
                     QStringLiteral("O banco de dados da planta: o arquivo SQLite embutido, como o que "
                                    "demo-db cria (forma curta de --settings)."),
                     QStringLiteral("--settings diz qual é o banco; ") + required);
    parser.addOption(QStringLiteral("settings"), QStringLiteral("ARQUIVO"),
                     QStringLiteral("Um arquivo com o texto de configurações que o sistema entrega a "
                                    "DBSyncXE (SERVER NAME=serviço Oracle, DSN ODBC ou sqlite:ARQUIVO; USER "
                                    "NAME; a senha do papel vem da sua configuração, nunca da linha de "
                                    "comando)."),
                     QStringLiteral("--db diz qual é o banco; ") + required);
}

} // namespace cli
