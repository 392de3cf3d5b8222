#include "command.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace cli {

static QList<Command> &registry()
{
    static QList<Command> list;
    return list;
}

CommandRegistrar::CommandRegistrar(Command command)
{
    registry().append(std::move(command));
}

const QList<Command> &commands()
{
    return registry();
}

} // namespace cli

static void printUsage(FILE *stream)
{
    QTextStream out(stream);
    out << "uso: orven-reports COMANDO [ARGUMENTOS...]\n\n"
           "Os relatórios do frigorífico (R08, mapeamento de câmaras de resfriamento; R10, registro de pH) "
           "pela linha\nde comando, sem tela. Comandos:\n";
    for (const auto &c : cli::commands())
        out << "  " << QString::fromLatin1(c.name).leftJustified(10) << QString::fromUtf8(c.summary) << '\n';
    out << "\n"
           "  orven-reports COMANDO --help   o que cada opção do comando quer dizer, seu padrão e os códigos "
           "de saída\n"
           "  orven-reports --version        a versão e as do Qt e do SQLite em uso\n"
           "\n"
           "Códigos de saída, os mesmos em todos os comandos: 0 feito; 1 erro (a mensagem diz qual); 2 "
           "argumentos\ninválidos, nada foi feito; 3 sem dados na data (render, archive).\n";
}

// The SQLite the Qt driver runs the embedded database with: asked from an in-memory database, since
// the driver may link it in (Windows) or load the system's library (Debian).
static QString sqliteVersion()
{
    QString version = QStringLiteral("(não encontrado: o driver QSQLITE do Qt não abriu)");
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("orven-version"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next())
                version = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("orven-version"));
    return version;
}

// "orven-reports 0.1", then the Qt and SQLite the program runs with (the libraries loaded, which
// may be newer than the ones it was built with).
static void printVersion()
{
    QTextStream(stdout) << "orven-reports " << ORVEN_VERSION << '\n'
                        << "Qt " << qVersion() << " (compilado com " << QT_VERSION_STR << ")\n"
                        << "SQLite " << sqliteVersion() << '\n';
}

// Qt's platform plug-ins talk on a headless run ("QStandardPaths: XDG_RUNTIME_DIR not set", "This
// plugin does not support propagateSizeHints()"); the command line prints its own output and errors
// only. Setting QT_LOGGING_RULES brings every message back.
static QtMessageHandler qtHandler = nullptr;

static void quietPlatformMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The PNG library's own words reach the user in Portuguese, its text kept for support.
    if (message.startsWith(QLatin1String("libpng warning: ")) ||
        message.startsWith(QLatin1String("libpng error: "))) {
        const bool warning = message.startsWith(QLatin1String("libpng warning: "));
        QTextStream(stderr) << (warning ? "Aviso" : "Erro")
                            << " da biblioteca de imagens PNG ao tratar uma imagem (" << message << ")\n";
        return;
    }
    static const QLatin1String noise[] = {QLatin1String("XDG_RUNTIME_DIR"),
                                          QLatin1String("propagateSizeHints")};
    if (type != QtCriticalMsg && type != QtFatalMsg) {
        for (const QLatin1String &text : noise) {
            if (message.contains(text))
                return;
        }
    }
    qtHandler(type, context, message);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qtHandler = qInstallMessageHandler(quietPlatformMessages);
#ifndef Q_OS_WIN
    // The report windows run offscreen here; a display is never needed. (Windows' own platform shows
    // nothing either until a window is shown.)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without TZ, glibc re-reads /etc/localtime on every local-time conversion: a report of thousands
    // of dated rows would spend most of its time there.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 2) {
        printUsage(stderr);
        return cli::BadArguments;
    }
    const QString name = args.at(1);
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printUsage(stdout);
        return cli::Ok;
    }
    if (name == QLatin1String("--version")) {
        printVersion();
        return cli::Ok;
    }
    for (const auto &c : cli::commands()) {
        if (name == QLatin1String(c.name))
            return c.run(args.mid(2));
    }
    QTextStream(stderr) << "orven-reports: comando desconhecido \"" << name << "\"\n";
    printUsage(stderr);
    return cli::BadArguments;
}
