// orven-reports demo-db FILE [--days N] [--heads-per-day N] [--seed N] [--force]
#include "arguments.h"
#include "command.h"

#include "db/error.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <filesystem>
#include <system_error>

namespace {

const char *const Usage = "FILE [--days N] [--heads-per-day N] [--seed N] [--force]";

int badArguments(const QString &message)
{
    QTextStream(stderr) << "orven-reports demo-db: " << message << '\n'
                        << "usage: orven-reports demo-db " << Usage << '\n';
    return cli::BadArguments;
}

struct Arguments
{
    QString file;
    plantdb::DemoGenerator::Options options;
    bool force = false;
};

// Returns an error text, or an empty string when the arguments are good.
QString parse(const QStringList &args, Arguments &out)
{
    QHash<QString, QString> given; // --days, --heads-per-day, --seed: once each
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString value;
        bool hasValue = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            value = arg.section(QLatin1Char('='), 1);
            arg = arg.section(QLatin1Char('='), 0, 0);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args.at(++i);
            return true;
        };
        if (arg == QLatin1String("--force")) {
            if (hasValue)
                return QStringLiteral("--force takes no value");
            out.force = true;
        } else if (arg == QLatin1String("--days") || arg == QLatin1String("--heads-per-day")) {
            if (!takeValue())
                return QStringLiteral("%1 needs a number").arg(arg);
            if (const QString error = cli::takeOnce(given, arg.mid(2), value); !error.isEmpty())
                return error;
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < 1)
                return QStringLiteral("%1 needs a whole number of at least 1, not \"%2\"").arg(arg, value);
            (arg == QLatin1String("--days") ? out.options.days : out.options.headsPerDay) = n;
        } else if (arg == QLatin1String("--seed")) {
            if (!takeValue())
                return QStringLiteral("--seed needs a number");
            if (const QString error = cli::takeOnce(given, arg.mid(2), value); !error.isEmpty())
                return error;
            bool ok = false;
            out.options.seed = value.toULongLong(&ok);
            if (!ok)
                return QStringLiteral("--seed needs a whole number of at least 0, not \"%1\"").arg(value);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            return QStringLiteral("unknown option \"%1\"").arg(arg);
        } else if (out.file.isEmpty()) {
            out.file = arg;
        } else {
            return QStringLiteral("only one database file, got \"%1\" and \"%2\"").arg(out.file, arg);
        }
    }
    if (out.file.isEmpty())
        return QStringLiteral("the database file is missing");
    return {};
}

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
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        throw db::Error(QStringLiteral("Cannot move %1 to %2: %3")
                            .arg(from, to, QString::fromLocal8Bit(error.message().c_str())));
}

bool isPlainFile(const QString &path)
{
    const QFileInfo info(path);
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
    const QByteArray prefix = QByteArray(plantdb::DemoRolePassword::SettingName) + '=';
    const QByteArray line = file.read(256);
    if (!line.startsWith(prefix) || !line.endsWith('\n'))
        return {};
    const QString password = QString::fromLatin1(line.mid(prefix.size()).chopped(1));
    return plantdb::DemoRolePassword::isWellFormed(password) ? password : QString();
}

// Temporary files of a run that was killed before it could clean up.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QDir dir(info.path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (plantdb::DemoRolePassword::isLeftoverOf(target, path) && QFile::remove(path))
            QTextStream(stderr) << "orven-reports demo-db: removed " << path
                                << ", left by an interrupted run.\n";
    }
}

// SQLite says "database or disk is full"; the user needs to hear that the disk is full.
QString diskFullInWords(const QString &message)
{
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
    out << "Demo plant database " << QDir::toNativeSeparators(file) << '\n';
    auto row = [&out](const char *name, int value) {
        out << "  " << QString::fromLatin1(name).leftJustified(11) << value << '\n';
    };
    row("companies", s.companies);
    row("lines", s.lines);
    row("chambers", s.chambers);
    row("days", s.days);
    row("lots", s.lots);
    row("carcasses", s.carcasses);
    row("sides", s.sides);
    row("readings", s.readings);
    row("anomalies", s.anomalies);
    out << "Last slaughter day: " << s.lastDay.toString(format) << '\n';
}

int runDemoDb(const QStringList &args)
{
    Arguments a;
    if (const QString error = parse(args, a); !error.isEmpty())
        return badArguments(error);

    const QString setting = qEnvironmentVariable(plantdb::DemoRolePassword::SettingName);
    const QFileInfo target(a.file);
    if (target.exists() && !a.force)
        return badArguments(QStringLiteral("%1 already exists; use --force to replace it").arg(a.file));
    if (target.exists() && !target.isFile())
        return badArguments(QStringLiteral("%1 exists and is not a file").arg(a.file));
    const QString targetPath = target.absoluteFilePath();
    const QString envFile = plantdb::DemoRolePassword::envFilePath(targetPath);
    const bool replacing = target.exists();

    // The database and its password file are one pair, and a pair cannot change its password in one
    // step: two names are two renames. So a database is only ever replaced by one with the same
    // password file (kept as it is), and a new password file is written only where no database
    // stands yet; a kill at any point then leaves a pair that opens.
    const QString kept = envFilePassword(envFile);
    const bool generated = setting.isEmpty() && kept.isEmpty();
    if (!setting.isEmpty())
        a.options.rolePassword = setting;
    else if (!kept.isEmpty())
        a.options.rolePassword = kept;
    else
        a.options.rolePassword = plantdb::DemoRolePassword::generate();
    try {
        plantdb::DemoGenerator::checkOptions(a.options);
    } catch (const db::Error &e) {
        if (!setting.isEmpty() && !plantdb::DemoRolePassword::isWellFormed(setting))
            return badArguments(QStringLiteral("%1 is set but is not a valid role password: %2")
                                    .arg(QLatin1String(plantdb::DemoRolePassword::SettingName), e.message()));
        return badArguments(e.message());
    }
    if (replacing && generated)
        return badArguments(QStringLiteral("%1 exists and its role password is not in %2: set %3 to the "
                                           "password the new database is to have, or remove %1 first")
                                .arg(a.file, envFile, QLatin1String(plantdb::DemoRolePassword::SettingName)));
    if (replacing && !kept.isEmpty() && kept != setting && !setting.isEmpty())
        return badArguments(QStringLiteral("%2 holds the role password of %1 and %3 is another one: unset %3 "
                                           "to keep that password, or remove %2 first")
                                .arg(a.file, envFile, QLatin1String(plantdb::DemoRolePassword::SettingName)));

    removeLeftovers(targetPath);
    removeLeftovers(envFile);

    // Build beside the target and swap at the end, so a failed run leaves an existing database as it
    // was.
    const QString staging =
        targetPath + QLatin1Char('.') + plantdb::DemoRolePassword::temporaryTag() + QStringLiteral(".tmp");
    QString envStaging;
    bool envWritten = false;
    try {
        plantdb::DemoGenerator(a.options).generate(staging);
        if (generated) {
            // No database stands here: the password file goes first, so the database is never
            // without it.
            envStaging = plantdb::DemoRolePassword::writeTemporaryEnvFile(envFile, a.options.rolePassword);
            renameOver(envStaging, envFile);
            envStaging.clear();
            envWritten = true;
        } else if (!setting.isEmpty() && kept.isEmpty() && isPlainFile(envFile) && QFile::remove(envFile)) {
            QTextStream(stderr) << "orven-reports demo-db: removed " << envFile
                                << ", which held no usable role password.\n";
        } else if (!setting.isEmpty() && !kept.isEmpty() && kept != setting && QFile::remove(envFile)) {
            QTextStream(stderr) << "orven-reports demo-db: removed " << envFile
                                << ", which held another role password and no database.\n";
        }
        try {
            // One atomic step replaces the old file: there is never a moment without a database.
            renameOver(staging, targetPath);
        } catch (const db::Error &) {
            if (envWritten)
                QFile::remove(envFile);
            throw;
        }

        if (generated) {
            QTextStream(stderr) << "orven-reports demo-db: " << plantdb::DemoRolePassword::SettingName
                                << " is not set; a new role password was written to " << envFile
                                << " (readable by you only). Set it from there before using the database.\n";
        } else if (setting.isEmpty()) {
            QTextStream(stderr) << "orven-reports demo-db: " << plantdb::DemoRolePassword::SettingName
                                << " is not set; the new database keeps the role password in " << envFile
                                << ".\n";
        }
        printSummary(a.file, plantdb::DemoGenerator::summarize(a.file));
    } catch (const db::Error &e) {
        for (const QString &leftover : {staging, envStaging}) {
            if (!leftover.isEmpty())
                QFile::remove(leftover);
        }
        QFile::remove(staging + QStringLiteral("-journal"));
        QTextStream(stderr) << "orven-reports demo-db: " << diskFullInWords(e.message()) << '\n';
        return cli::Failure;
    }
    return cli::Ok;
}

const cli::CommandRegistrar registrar({"demo-db", Usage, runDemoDb});

} // namespace
