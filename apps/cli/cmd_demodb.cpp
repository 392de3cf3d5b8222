// orven-reports demo-db FILE [--days N] [--heads-per-day N] [--seed N] [--force]
#include "command.h"

#include "db/error.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUuid>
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
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < 1)
                return QStringLiteral("%1 needs a whole number of at least 1, not \"%2\"").arg(arg, value);
            (arg == QLatin1String("--days") ? out.options.days : out.options.headsPerDay) = n;
        } else if (arg == QLatin1String("--seed")) {
            if (!takeValue())
                return QStringLiteral("--seed needs a number");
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
    const bool generated = setting.isEmpty();
    a.options.rolePassword = generated ? plantdb::DemoRolePassword::generate() : setting;
    try {
        plantdb::DemoGenerator::checkOptions(a.options);
    } catch (const db::Error &e) {
        if (!generated && !plantdb::DemoRolePassword::isWellFormed(setting))
            return badArguments(QStringLiteral("%1 is set but is not a valid role password: %2")
                                    .arg(QLatin1String(plantdb::DemoRolePassword::SettingName), e.message()));
        return badArguments(e.message());
    }

    const QFileInfo target(a.file);
    if (target.exists() && !a.force)
        return badArguments(QStringLiteral("%1 already exists; use --force to replace it").arg(a.file));
    if (target.exists() && !target.isFile())
        return badArguments(QStringLiteral("%1 exists and is not a file").arg(a.file));

    // Build beside the target and swap at the end, so a failed run leaves an existing database as it was.
    const QString staging = target.absoluteFilePath() + QStringLiteral(".") +
                            QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
    try {
        plantdb::DemoGenerator(a.options).generate(staging);
        // One atomic step replaces the old file: there is never a moment without a database.
        std::error_code error;
        std::filesystem::rename(nativePath(staging), nativePath(a.file), error);
        if (error)
            throw db::Error(QStringLiteral("Cannot move the new database to %1: %2")
                                .arg(a.file, QString::fromLocal8Bit(error.message().c_str())));

        const QString envFile = plantdb::DemoRolePassword::envFilePath(a.file);
        if (generated) {
            plantdb::DemoRolePassword::writeEnvFile(envFile, a.options.rolePassword);
            QTextStream(stderr) << "orven-reports demo-db: " << plantdb::DemoRolePassword::SettingName
                                << " is not set; a new role password was written to " << envFile
                                << " (readable by you only). Set it from there before using the database.\n";
        } else if (QFileInfo::exists(envFile) && QFile::remove(envFile)) {
            QTextStream(stderr) << "orven-reports demo-db: removed " << envFile
                                << ", which held the role password of the replaced database.\n";
        }
        printSummary(a.file, plantdb::DemoGenerator::summarize(a.file));
    } catch (const db::Error &e) {
        QFile::remove(staging);
        QTextStream(stderr) << "orven-reports demo-db: " << e.message() << '\n';
        return cli::Failure;
    }
    return cli::Ok;
}

const cli::CommandRegistrar registrar({"demo-db", Usage, runDemoDb});

} // namespace
