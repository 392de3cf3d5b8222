// orven-host [--library PATH] [DATABASE]
#include "hostwindow.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orven-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads the report library as the plant's host does."));
    parser.addHelpOption();
    const QCommandLineOption library(QStringLiteral("library"), QStringLiteral("The report library to load."),
                                     QStringLiteral("PATH"));
    parser.addOption(library);
    parser.addPositionalArgument(QStringLiteral("DATABASE"),
                                 QStringLiteral("An embedded plant database file."));
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    HostWindow window(parser.isSet(library) ? parser.value(library) : HostWindow::defaultLibraryPath(),
                      positional.isEmpty() ? QString() : positional.first());
    window.resize(640, 720);
    window.show();
    return app.exec();
}
