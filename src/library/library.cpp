#include "library.h"

#include "U_Global_Library.h"
#include "companycode.h"
#include "db/error.h"
#include "formatsettings.h"
#include "hostmessageguard.h"
#include "libraryinstances.h"
#include "librarylogging.h"
#include "modalwindow.h"
#include "plantdb/embeddedbackend.h"
#include "qttranslations.h"
#include "reportwindowregistry.h"
#include "runstate.h"
#include "settingstext.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <dlfcn.h>
#endif

namespace library {

namespace {

// QApplication keeps references to argc and argv for its whole life.
int applicationArgc = 1;
char applicationName[] = "orven-reports";
char *applicationArgv[] = {applicationName, nullptr};

struct State
{
    bool started = false;
    bool connectionSet = false;
    QApplication *ownApplication = nullptr;
    QList<LibraryInstances::Instance> created;
    // Calls that came in during a run, done once it is over.
    bool exitPending = false;
    std::optional<double> pendingCompany;
};

State &state()
{
    static State s;
    return s;
}

void ensureApplication()
{
    QCoreApplication *existing = QCoreApplication::instance();
    if (existing) {
        if (!qobject_cast<QApplication *>(existing))
            throw db::Error(
                QStringLiteral("O programa hospedeiro não tem uma aplicação gráfica (QApplication)."));
        return;
    }
    // The host is not a Qt program: the library brings its own application object, whose event loop
    // never runs; the host's message loop drives the windows.
    HostMessageGuard::install();
    auto *app = new QApplication(applicationArgc, applicationArgv);
    app->setQuitOnLastWindowClosed(false);
    state().ownApplication = app;
    qCDebug(lcLibrary) << "created the application object";
}

void releaseInstances()
{
    State &s = state();
    const QList<LibraryInstances::Instance> created = std::exchange(s.created, {});
    for (const LibraryInstances::Instance &instance : created) {
        if (instance.release)
            instance.release();
    }
    delete Global_Library;
    Global_Library = nullptr;
}

void requireConnectionSet()
{
    if (!state().connectionSet) {
        throw db::Error(QStringLiteral(
            "A conexão com o banco de dados não foi configurada: chame DBSyncXE antes desta função."));
    }
}

// A LibExit deferred until the run underneath it ends returns to a host that may unload the library at
// once, while the run's own code is still on the stack below the host's call: the library stays
// loaded until the process ends from then on.
void keepLibraryLoaded()
{
    static bool kept = false;
    if (std::exchange(kept, true))
        return;
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&keepLibraryLoaded), &module))
        qCWarning(lcLibrary) << "could not keep the library loaded:" << GetLastError();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&keepLibraryLoaded), &info) && info.dli_fname) {
        if (!dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            qCDebug(lcLibrary) << "could not keep the library loaded:" << dlerror();
    }
#endif
}

QString refusedDuringRun(const QString &what)
{
    return QStringLiteral("%1 não pode ser atendida agora: a biblioteca está no meio de outra chamada ou de "
                          "um relatório (consultando o banco, montando as páginas ou mostrando uma janela "
                          "modal ou a visualização). Chame-a de novo depois que ele terminar.")
        .arg(what);
}

} // namespace

void Library::start()
{
    State &s = state();
    if (s.started)
        return;
    ensureApplication();
    QtTranslations::install();
    plantdb::registerEmbeddedBackend();
    try {
        // Windows bind their queries to the main connection: the session module comes first.
        Global_Library = new TGlobal_Library;
        for (const LibraryInstances::Instance &instance : LibraryInstances::inOrder()) {
            if (instance.create)
                instance.create();
            s.created.append(instance);
        }
    } catch (...) {
        releaseInstances();
        throw;
    }
    FormatSettings::setShortDateFormat(QStringLiteral("dd%1MM%1yyyy").arg(FormatSettings::dateSeparator()));
    s.started = true;
    s.connectionSet = false;
}

bool Library::isStarted()
{
    return state().started;
}

void Library::exit()
{
    State &s = state();
    if (RunState::callIsNested()) {
        // Freeing the windows now would pull them from under the run that took the host's message:
        // the run stops at its next step, the modal windows close, and the library is released when
        // the outermost call ends.
        if (!s.started && !s.ownApplication)
            return;
        keepLibraryLoaded();
        s.exitPending = true;
        RunState::setStopRequested(true);
        ModalWindow::closeAll();
        qCDebug(lcLibrary) << "LibExit deferred until the run in progress ends";
        return;
    }
    release(true);
}

void Library::release(bool withApplication)
{
    State &s = state();
    s.exitPending = false;
    s.pendingCompany.reset();
    RunState::setStopRequested(false);
    if (!s.started && !s.ownApplication)
        return;
    // Windows left open by non-modal launchers hold code of this library: they cannot outlive it.
    ReportWindowRegistry::freeOpenWindows();
    releaseInstances();
    deliverDeferredDeletes();
    QtTranslations::remove();
    s.started = false;
    s.connectionSet = false;
    if (!withApplication)
        return;
    if (QApplication *app = std::exchange(s.ownApplication, nullptr)) {
        delete app;
        HostMessageGuard::remove();
        qCDebug(lcLibrary) << "destroyed the application object";
    }
}

void Library::syncConnection(const QString &settingsText)
{
    if (RunState::callIsNested())
        throw db::Error(refusedDuringRun(QStringLiteral("DBSyncXE")));
    start();
    const SettingsText settings(settingsText);
    if (const QString stray = settings.strayLine(); !stray.isNull())
        throw db::Error(
            QStringLiteral("O texto de configuração de DBSyncXE tem uma linha sem \"=\" (\"%1\"): cada linha "
                           "é NOME=VALOR, e nenhum valor pode conter quebra de linha.")
                .arg(stray.size() > 60 ? stray.left(60) + QStringLiteral("...") : stray));
    db::Connection &connection = Global_Library->DBXConnection;
    connection.setDatabase(settings.value(SettingsText::ServerName));
    connection.setUserName(settings.value(SettingsText::UserName));
    connection.setPassword(settings.value(SettingsText::Password));
    connection.setParam(TGlobal_Library::DefaultCompany, settings.value(SettingsText::DefaultCompany));
    state().connectionSet = true;
    if (const QString company = settings.value(SettingsText::DefaultCompany); !company.isEmpty())
        CompanyCode::fromText(company, SettingsText::DefaultCompany);
    if (settings.value(SettingsText::ServerName).isEmpty())
        throw db::Error(QStringLiteral("O nome do servidor do banco de dados não foi informado: o texto de "
                                       "configuração de DBSyncXE precisa de uma linha \"SERVER NAME=...\" "
                                       "com o serviço Oracle (ou sqlite:ARQUIVO para o banco embutido)."));
    connection.open();
}

void Library::setCompany(double company)
{
    if (RunState::callIsNested()) {
        // The run underneath keeps the company, logo and lists it started with; the code is checked now.
        if (!state().started)
            throw db::Error(QStringLiteral(
                "A conexão com o banco de dados não foi configurada: chame DBSyncXE antes desta função."));
        requireConnectionSet();
        CompanyCode::check(company);
        state().pendingCompany = company;
        return;
    }
    start();
    requireConnectionSet();
    state().pendingCompany.reset();
    Global_Library->SetEmpresa(company);
}

void Library::launch(const QString &className, bool modal)
{
    if (RunState::callIsNested())
        throw db::Error(refusedDuringRun(QStringLiteral("A abertura do relatório %1").arg(className)));
    start();
    requireConnectionSet();
    ReportWindowRegistry::launch(className, modal);
}

void Library::beforeOutermostCall()
{
    // a LibExit deferred at the end of a window's run and not done yet
    if (state().exitPending)
        release(true);
}

void Library::afterOutermostFrame(bool exportCall)
{
    State &s = state();
    if (s.exitPending) {
        if (exportCall) {
            release(true);
            return;
        }
        // The run was a window's handler: its window is still on the stack. Released from the host's
        // next message, with nothing of the library's underneath; the application object, when the
        // library made it, goes at the next export (its event dispatcher is the one delivering).
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QTimer::singleShot(0, app, [] {
                if (state().exitPending && RunState::depth() == 0)
                    release(false);
            });
        }
        return;
    }
    if (const std::optional<double> company = std::exchange(s.pendingCompany, std::nullopt)) {
        if (s.started && s.connectionSet && Global_Library)
            Global_Library->SetEmpresa(*company);
    }
}

void Library::deliverDeferredDeletes()
{
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace library
