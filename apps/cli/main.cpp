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

static void printUsage()
{
    QTextStream err(stderr);
    err << "usage: orven-reports COMMAND [ARGS...]\n";
    for (const auto &c : cli::commands())
        err << "  orven-reports " << c.name << ' ' << c.usage << '\n';
}

// Qt's platform plug-ins talk on a headless run ("QStandardPaths: XDG_RUNTIME_DIR not set", "This
// plugin does not support propagateSizeHints()"); the command line prints its own output and errors
// only. Setting QT_LOGGING_RULES brings every message back.
static QtMessageHandler qtHandler = nullptr;

static void quietPlatformMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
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
        printUsage();
        return cli::BadArguments;
    }
    const QString name = args.at(1);
    for (const auto &c : cli::commands()) {
        if (name == QLatin1String(c.name))
            return c.run(args.mid(2));
    }
    QTextStream(stderr) << "orven-reports: unknown command \"" << name << "\"\n";
    printUsage();
    return cli::BadArguments;
}
