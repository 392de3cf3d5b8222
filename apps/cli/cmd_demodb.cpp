// orven-reports demo-db FILE [--days N] [--heads-per-day N] [--last-day DD/MM/YYYY] [--seed N] [--force]
#include "argumentparser.h"
#include "command.h"

#include "db/error.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <filesystem>
#include <system_error>

namespace {

// Implements the demo-db command: it validates the arguments, settles on one role password,
// generates a demo SQLite database under a temporary name, renames it onto the requested path and
// prints a summary. runDemoDb drives everything, with parse filling an Arguments value and the
// small file helpers dealing with paths, the password file and leftovers. The order matters:
// refusals come before the first deletion or write, generation comes before the password file
// changes, and the database rename comes last. Failures below the argument checks travel as
// db::Error to one catch block that removes the temporary files.
cli::ArgumentParser demoDbArguments()
{
    cli::ArgumentParser p(
        QStringLiteral("demo-db"),
        QStringLiteral("Cria um banco de dados de demonstração da planta (empresas, linhas, câmaras, lotes, "
                       "carcaças, meias-carcaças, leituras de pH e anomalias) e imprime o que ele tem e o "
                       "último dia de abate (\"Último dia de abate: DD/MM/AAAA\"). O banco novo é feito ao "
                       "lado e toma o nome de uma vez: um banco anterior fica como estava se algo falhar."));
    p.addPositional(QStringLiteral("ARQUIVO"), QStringLiteral("O arquivo do banco de dados a criar."));
    // The default given here is only text: parse() assigns a field just when its option is
    // present, so the number really used comes from DemoGenerator::Options and the two must be
    // kept in step.
    p.addOption(QStringLiteral("days"), QStringLiteral("N"),
                QStringLiteral("Quantos dias de abate, até o último (número inteiro, no mínimo 1)."),
                QStringLiteral("5."));
    p.addOption(
        QStringLiteral("heads-per-day"), QStringLiteral("N"),
        QStringLiteral("Quantas cabeças abatidas por dia, somando as linhas (número inteiro, no mínimo "
                       "1)."),
        QStringLiteral("800."));
    p.addOption(QStringLiteral("last-day"), QStringLiteral("DD/MM/AAAA"),
                QStringLiteral("O último dia de abate."), QStringLiteral("a data de hoje (do computador)."));
    p.addOption(
        QStringLiteral("seed"), QStringLiteral("N"),
        QStringLiteral("A semente dos números aleatórios (número inteiro, 0 ou mais): a mesma semente "
                       "e o mesmo último dia dão os mesmos dados."),
        QStringLiteral("1."));
    // A switch carries no value, hence the empty value name; parse() reads it with isSet alone.
    p.addOption(QStringLiteral("force"), {}, QStringLiteral("Substitui ARQUIVO se ele já existe."),
                QStringLiteral("um ARQUIVO que já existe é recusado (código 2)."),
                cli::ArgumentParser::Switch);
    p.addNote(QStringLiteral("A senha do papel da aplicação vem de ORVEN_ROLE_PASSWORD; sem ela, demo-db "
                             "inventa uma e a deixa em ARQUIVO.env (legível só pelo dono), que as próximas "
                             "execuções leem."));
    p.addExitCode(cli::Ok, QStringLiteral("o banco foi criado."));
    p.addExitCode(cli::Failure, QStringLiteral("o banco não pôde ser gravado (disco cheio, permissões): a "
                                               "mensagem diz por quê; um banco anterior ficou como estava."));
    p.addExitCode(
        cli::BadArguments,
        QStringLiteral("argumentos inválidos, ARQUIVO já existe sem --force, ou a senha do papel não "
                       "combina: nada foi gravado."));
    return p;
}

struct Arguments
{
    QString file;
    // Starts with the generator's own defaults; parse() overwrites the fields whose options were
    // given, and runDemoDb adds rolePassword later.
    plantdb::DemoGenerator::Options options;
    bool force = false;
};

// Returns an error text, or an empty string when the arguments are good.
QString parse(cli::ArgumentParser &parser, const QStringList &args, Arguments &out)
{
    if (const QString error = parser.parse(args); !error.isEmpty())
        return error;
    out.file = parser.positionals().value(0);
    out.force = parser.isSet(QStringLiteral("force"));
    // Both counts share one check. The conditional at the end of the loop yields the field itself,
    // not a copy, so "--days 7" stores 7 in options.days and leaves headsPerDay alone.
    for (const QString &option : {QStringLiteral("days"), QStringLiteral("heads-per-day")}) {
        if (!parser.isSet(option))
            continue;
        bool ok = false;
        // toInt reports failure through ok for text such as "1.5" and for numbers too large for an
        // int, such as 3000000000. "0" converts well, so the n < 1 test is what rejects it.
        const int n = parser.value(option).toInt(&ok);
        if (!ok || n < 1)
            return QStringLiteral("--%1 leva um número inteiro de no mínimo 1, não \"%2\"")
                .arg(option, parser.value(option));
        (option == QLatin1String("days") ? out.options.days : out.options.headsPerDay) = n;
    }
    if (parser.isSet(QStringLiteral("last-day"))) {
        // A date that does not exist, such as 31/02/2024, gives an invalid QDate rather than a
        // neighbouring day, so the isValid test covers bad format and bad calendar dates alike.
        out.options.lastDay =
            QDate::fromString(parser.value(QStringLiteral("last-day")), QStringLiteral("dd/MM/yyyy"));
        if (!out.options.lastDay.isValid())
            return QStringLiteral("--last-day leva uma data DD/MM/AAAA, não \"%1\"")
                .arg(parser.value(QStringLiteral("last-day")));
    }
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // The conversion is the whole range check: 0 is accepted, and a number that does not fit
        // in 64 bits leaves ok false.
        out.options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            return QStringLiteral("--seed leva um número inteiro de 0 para cima, não \"%1\"")
                .arg(parser.value(QStringLiteral("seed")));
    }
    return {};
}

// Turns a Qt path into the form std::filesystem expects: wide characters on Windows, elsewhere the
// bytes QFile itself would use, so that both libraries name the same file even when the path has
// accents.
std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Renames from over to, replacing to (a link at to is replaced, never followed). Throws db::Error.
void renameOver(const QString &from, const QString &to)
{
    // The error_code overload keeps a failed rename from throwing filesystem_error, which the
    // db::Error handlers in runDemoDb would not catch.
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        throw db::Error(QStringLiteral("Cannot move %1 to %2: %3")
                            .arg(from, to, QString::fromLocal8Bit(error.message().c_str())));
}

bool isPlainFile(const QString &path)
{
    const QFileInfo info(path);
    // isFile() looks through a link to its destination, so a link to a regular file would pass
    // without the isSymLink() test.
    return info.isFile() && !info.isSymLink();
}

// The role password a password file beside the database holds, or an empty string when there is
// none that can be used: missing, not a plain file (a link is never read through), or not the one
// line "ORVEN_ROLE_PASSWORD=<password>" that demo-db writes.
QString envFilePassword(const QString &envFile)
{
    if (!isPlainFile(envFile))
        return {};
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The '=' is part of the prefix, so a longer setting name that merely begins the same way does
    // not match.
    const QByteArray prefix = QByteArray(plantdb::DemoRolePassword::SettingName) + '=';
    // The read is capped at 256 bytes, which bounds the work on an unrelated large file. The final
    // newline is required, so a line cut off by the cap or by an incomplete write is rejected.
    const QByteArray line = file.read(256);
    if (!line.startsWith(prefix) || !line.endsWith('\n'))
        return {};
    // With "abc" as the password, mid() leaves "abc\n" and chopped(1) leaves "abc". A second line
    // would survive both tests above, so isWellFormed has the last word.
    const QString password = QString::fromLatin1(line.mid(prefix.size()).chopped(1));
    return plantdb::DemoRolePassword::isWellFormed(password) ? password : QString();
}

// Temporary files of a run that was killed before it could clean up.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QDir dir(info.path());
    // Hidden is needed because names starting with a dot are otherwise left out on Unix. The list
    // is taken once up front, so deleting entries inside the loop does not disturb it.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        // The name test must stay first: it is all that keeps the other files of the directory
        // from being deleted. A file that cannot be removed is passed over without a message.
        if (plantdb::DemoRolePassword::isLeftoverOf(target, path) && QFile::remove(path))
            QTextStream(stderr) << "orven-reports demo-db: apagado " << path
                                << ", deixado por uma execução interrompida.\n";
    }
}

// SQLite says "database or disk is full"; the user needs to hear that the disk is full.
QString diskFullInWords(const QString &message)
{
    // Matches both SQLite's wording and the operating system's, since the error may come from the
    // database or from a plain file operation. The original text is kept in parentheses.
    if (message.contains(QLatin1String("database or disk is full")) ||
        message.contains(QLatin1String("No space left on device")))
        return QStringLiteral("Disco cheio: o banco de dados de demonstração não foi gravado e o anterior "
                              "ficou como estava. Libere espaço no disco e rode o comando de novo.\n(%1)")
            .arg(message);
    return message;
}

void printSummary(const QString &file, const plantdb::DemoGenerator::Summary &s)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    QTextStream out(stdout);
    out << "Banco de demonstração da planta " << QDir::toNativeSeparators(file) << '\n';
    // Decodes to QString before padding so that the width counts characters, not bytes: "câmaras"
    // is 7 characters but 8 bytes in UTF-8, and gets 9 spaces to reach 16.
    auto row = [&out](const char *name, int value) {
        out << "  " << QString::fromUtf8(name).leftJustified(16) << value << '\n';
    };
    row("empresas", s.companies);
    row("linhas", s.lines);
    row("câmaras", s.chambers);
    row("dias de abate", s.days);
    row("lotes", s.lots);
    row("carcaças", s.carcasses);
    row("meias-carcaças", s.sides);
    row("leituras de pH", s.readings);
    row("anomalias", s.anomalies);
    // scripts read this line: "Último dia de abate: DD/MM/AAAA"
    out << "Último dia de abate: " << s.lastDay.toString(format) << '\n';
}

int runDemoDb(const QStringList &args)
{
    cli::ArgumentParser parser = demoDbArguments();
    // Help is handled before parsing, so asking for it does not require ARQUIVO.
    if (cli::ArgumentParser::wantsHelp(args)) {
        QTextStream(stdout) << parser.help();
        return cli::Ok;
    }
    Arguments a;
    if (const QString error = parse(parser, args, a); !error.isEmpty())
        return parser.badArguments(error);
    const auto badArguments = [&parser](const QString &message) { return parser.badArguments(message); };

    // An unset variable and one set to an empty string both give an empty string here, and both
    // count as not defined from now on.
    const QString setting = qEnvironmentVariable(plantdb::DemoRolePassword::SettingName);
    const QFileInfo target(a.file);
    if (target.exists() && !a.force)
        return badArguments(QStringLiteral("%1 já existe; use --force para substituí-lo").arg(a.file));
    // Reached for an existing path only with --force, which lets a file be replaced but not a
    // directory.
    if (target.exists() && !target.isFile())
        return badArguments(QStringLiteral("%1 existe e não é um arquivo").arg(a.file));
    // The password file and the temporary database derive their names from this path, which puts
    // the temporary database in the target's directory, where the final rename need not cross file
    // systems.
    const QString targetPath = target.absoluteFilePath();
    const QString envFile = plantdb::DemoRolePassword::envFilePath(targetPath);
    const bool replacing = target.exists();

    // The database and its password file are one pair, and a pair cannot change its password in one
    // step: two names are two renames. So a database is only ever replaced by one with the same
    // password file (kept as it is), and a new password file is written only where no database
    // stands yet; a kill at any point then leaves a pair that opens.
    const QString kept = envFilePassword(envFile);
    // The environment setting wins over the password kept in the file, and a new one is generated
    // only when both are empty. This flag later decides whether a password file gets written.
    const bool generated = setting.isEmpty() && kept.isEmpty();
    if (!setting.isEmpty())
        a.options.rolePassword = setting;
    else if (!kept.isEmpty())
        a.options.rolePassword = kept;
    else
        a.options.rolePassword = plantdb::DemoRolePassword::generate();
    // Runs while nothing has been written or deleted, so bad options end as an argument error. The
    // handler looks at the setting first in order to name the variable when that is the cause.
    try {
        plantdb::DemoGenerator::checkOptions(a.options);
    } catch (const db::Error &e) {
        if (!setting.isEmpty() && !plantdb::DemoRolePassword::isWellFormed(setting))
            return badArguments(QStringLiteral("%1 está definida mas não é uma senha de papel válida: %2")
                                    .arg(QLatin1String(plantdb::DemoRolePassword::SettingName), e.message()));
        return badArguments(e.message());
    }
    if (replacing && generated)
        return badArguments(QStringLiteral("%1 existe e a senha do papel dele não está em %2: defina %3 com "
                                           "a senha que o banco novo deve ter, ou apague %1 antes")
                                .arg(a.file, envFile, QLatin1String(plantdb::DemoRolePassword::SettingName)));
    // A kept password equal to the setting passes, as does a kept password with no setting; only
    // two different passwords beside an existing database are refused.
    if (replacing && !kept.isEmpty() && kept != setting && !setting.isEmpty())
        return badArguments(QStringLiteral("%2 tem a senha do papel de %1 e %3 é outra: tire %3 para manter "
                                           "essa senha, ou apague %2 antes")
                                .arg(a.file, envFile, QLatin1String(plantdb::DemoRolePassword::SettingName)));

    // Placed after the last refusal, so a rejected command deletes nothing. The database and the
    // password file have temporary names of their own, hence two calls.
    removeLeftovers(targetPath);
    removeLeftovers(envFile);

    // Build beside the target and swap at the end, so a failed run leaves an existing database as it
    // was.
    const QString staging =
        targetPath + QLatin1Char('.') + plantdb::DemoRolePassword::temporaryTag() + QStringLiteral(".tmp");
    // Holds a name only between writing the temporary password file and renaming it; the outer
    // handler deletes whatever is named here.
    QString envStaging;
    // Records that this run put the password file in place, so a failed database rename removes
    // only a file this run created.
    bool envWritten = false;
    try {
        // Generation goes first because it is the long step: if it throws, the password file has
        // not been touched.
        plantdb::DemoGenerator(a.options).generate(staging);
        if (generated) {
            // No database stands here: the password file goes first, so the database is never
            // without it.
            envStaging = plantdb::DemoRolePassword::writeTemporaryEnvFile(envFile, a.options.rolePassword);
            renameOver(envStaging, envFile);
            envStaging.clear();
            envWritten = true;
        } else if (!setting.isEmpty() && kept.isEmpty() && isPlainFile(envFile) && QFile::remove(envFile)) {
            QTextStream(stderr) << "orven-reports demo-db: apagado " << envFile
                                << ", que não tinha uma senha de papel utilizável.\n";
        } else if (!setting.isEmpty() && !kept.isEmpty() && kept != setting && QFile::remove(envFile)) {
            // Only reachable when no database stood at the target, because the earlier check
            // refuses two different passwords when replacing one. The removal is part of the
            // condition, so the message appears only if it succeeded.
            QTextStream(stderr) << "orven-reports demo-db: apagado " << envFile
                                << ", que tinha outra senha de papel e nenhum banco.\n";
        }
        try {
            // One atomic step replaces the old file: there is never a moment without a database.
            renameOver(staging, targetPath);
        } catch (const db::Error &) {
            // Without this, a password file would remain for a database that was never put in
            // place. The rethrow then lets the outer handler delete the temporary database and
            // report the error.
            if (envWritten)
                QFile::remove(envFile);
            throw;
        }

        // These notices go to stderr, which keeps stdout to the summary that scripts read.
        if (generated) {
            QTextStream(stderr) << "orven-reports demo-db: " << plantdb::DemoRolePassword::SettingName
                                << " não está definida; uma senha de papel nova foi gravada em " << envFile
                                << " (legível só por você). Defina-a a partir dele antes de usar o banco.\n";
        } else if (setting.isEmpty()) {
            QTextStream(stderr) << "orven-reports demo-db: " << plantdb::DemoRolePassword::SettingName
                                << " não está definida; o banco novo mantém a senha de papel de " << envFile
                                << ".\n";
        }
        printSummary(a.file, plantdb::DemoGenerator::summarize(a.file));
    } catch (const db::Error &e) {
        for (const QString &leftover : {staging, envStaging}) {
            if (!leftover.isEmpty())
                QFile::remove(leftover);
        }
        // SQLite names its rollback journal after the database with "-journal" added, so an
        // interrupted write can leave this second file beside the temporary database.
        QFile::remove(staging + QStringLiteral("-journal"));
        QTextStream(stderr) << "orven-reports demo-db: " << diskFullInWords(e.message()) << '\n';
        return cli::Failure;
    }
    return cli::Ok;
}

// Constructed during static initialisation, this object ties the command name and its one-line
// description to runDemoDb; nothing else in the file calls that function.
const cli::CommandRegistrar registrar({"demo-db", "cria um banco de dados de demonstração da planta",
                                       runDemoDb});

} // namespace
