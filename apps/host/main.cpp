// orven-host [--library PATH] [DATABASE]
#include "hostwindow.h"

#include <QApplication>
#include <QTextStream>

namespace {

const char *const Usage = "uso: orven-host [--library ARQUIVO] [BANCO]\n";

const char *const Help =
    "\n"
    "Carrega a biblioteca de relatórios como o sistema da planta carrega e mostra uma janela com um botão\n"
    "por função exportada (DBSyncXE, SetEmpresa, as quatro janelas de relatório, LibExit); depois de cada\n"
    "chamada, mostra o último erro da biblioteca. Precisa de uma tela (DISPLAY ou WAYLAND_DISPLAY).\n"
    "\n"
    "Argumentos:\n"
    "  BANCO                   Um banco de dados da planta (o arquivo SQLite embutido); o texto de\n"
    "                          configuração que DBSyncXE recebe aponta para ele. Sem ele: o texto fica\n"
    "                          para preencher na janela.\n"
    "  --library ARQUIVO       A biblioteca a carregar. Sem ela: a que está ao lado de orven-host, ou a\n"
    "                          da pasta de compilação.\n"
    "  -h, --help              Mostra esta ajuda.\n"
    "\n"
    "Códigos de saída:\n"
    "  0                       a janela foi fechada.\n"
    "  1                       não há tela onde abrir a janela.\n"
    "  2                       argumentos inválidos.\n";

struct Arguments
{
    // Empty means not given; main() then uses HostWindow::defaultLibraryPath().
    QString library;
    QString database;
    bool help = false;
};

// Read before QApplication exists: without a display, creating it ends the process, and --help or a
// bad argument must still get their answer.
QString parse(int argc, char **argv, Arguments &out)
{
    for (int i = 1; i < argc; ++i) {
        // There is no QApplication yet to decode the arguments, so the raw bytes are converted
        // from the local encoding here.
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            // Parsing goes on, so a bad argument after --help is still reported: "--help --x" ends
            // with exit code 2.
            out.help = true;
        } else if (arg == QLatin1String("--library") || arg.startsWith(QLatin1String("--library="))) {
            if (!out.library.isEmpty())
                return QStringLiteral("--library foi dada duas vezes; dê uma vez só");
            if (arg.contains(QLatin1Char('='))) {
                // Takes everything after the first equals sign, so --library=/tmp/a=b.so gives
                // /tmp/a=b.so.
                out.library = arg.section(QLatin1Char('='), 1);
            } else if (++i < argc) {
                // The next argument is the value whatever it looks like, even if it starts with a
                // dash.
                out.library = QString::fromLocal8Bit(argv[i]);
            } else {
                return QStringLiteral("--library precisa de um valor (ARQUIVO)");
            }
            // Catches "--library=" and an empty next argument. It also keeps the duplicate test
            // above reliable, since that test takes an empty string as not given.
            if (out.library.isEmpty())
                return QStringLiteral("--library precisa de um valor (ARQUIVO)");
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // A lone "-" does not get here because of the size test; it is taken as the database.
            return QStringLiteral("opção desconhecida \"%1\"").arg(arg);
        } else if (out.database.isEmpty()) {
            out.database = arg;
        } else {
            return QStringLiteral("argumento a mais \"%1\": orven-host leva um só BANCO").arg(arg);
        }
    }
    // An empty string means success; otherwise the text is the error that main() prints.
    return {};
}

// QT_QPA_PLATFORM counts as a display because it can name a platform that needs none, such as
// offscreen. Systems other than Linux and FreeBSD are not tested.
bool hasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    Arguments arguments;
    // The order matters: errors come before help, and both before the display test, so they are
    // answered in a session without a screen.
    if (const QString error = parse(argc, argv, arguments); !error.isEmpty()) {
        QTextStream(stderr) << "orven-host: " << error << '\n' << Usage << "(orven-host --help explica)\n";
        return 2;
    }
    if (arguments.help) {
        QTextStream(stdout) << Usage << Help;
        return 0;
    }
    if (!hasDisplay()) {
        QTextStream(stderr) << "orven-host: não há tela (DISPLAY e WAYLAND_DISPLAY vazios): a janela precisa "
                               "de uma. Rode numa sessão gráfica, ou com QT_QPA_PLATFORM=offscreen para "
                               "rodar sem mostrar nada.\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orven-host"));
    // Widgets need a living QApplication, so the window is created after it and, being a later
    // local, destroyed before it.
    HostWindow window(arguments.library.isEmpty() ? HostWindow::defaultLibraryPath() : arguments.library,
                      arguments.database);
    window.resize(640, 720);
    window.show();
    return app.exec();
}
