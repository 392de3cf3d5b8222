#include "command.h"

#include <QApplication>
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
    out << "usage: orven-reports COMMAND [ARGS...]\n";
    for (const auto &c : cli::commands())
        out << "  orven-reports " << c.name << ' ' << c.usage << '\n';
    out << "  orven-reports COMMAND --help\n";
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
    for (const auto &c : cli::commands()) {
        if (name != QLatin1String(c.name))
            continue;
        // render answers --help itself, with the list of its reports
        if (args.mid(2) == QStringList{QStringLiteral("--help")} && name != QLatin1String("render")) {
            QTextStream(stdout) << "usage: orven-reports " << c.name << ' ' << c.usage << '\n';
            return cli::Ok;
        }
        return c.run(args.mid(2));
    }
    QTextStream(stderr) << "orven-reports: unknown command \"" << name << "\"\n";
    printUsage(stderr);
    return cli::BadArguments;
}
