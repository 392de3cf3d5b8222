#include "library.h"

#include "U_Global_Library.h"
#include "companycode.h"
#include "db/error.h"
#include "formatsettings.h"
#include "hostmessageguard.h"
#include "libraryinstances.h"
#include "librarylogging.h"
#include "plantdb/embeddedbackend.h"
#include "qttranslations.h"
#include "reportwindowregistry.h"
#include "settingstext.h"

#include <QApplication>
#include <QEvent>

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
    if (!s.started && !s.ownApplication)
        return;
    // Windows left open by non-modal launchers hold code of this library: they cannot outlive it.
    ReportWindowRegistry::freeOpenWindows();
    releaseInstances();
    deliverDeferredDeletes();
    QtTranslations::remove();
    s.started = false;
    s.connectionSet = false;
    if (QApplication *app = std::exchange(s.ownApplication, nullptr)) {
        delete app;
        HostMessageGuard::remove();
        qCDebug(lcLibrary) << "destroyed the application object";
    }
}

void Library::syncConnection(const QString &settingsText)
{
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
    start();
    requireConnectionSet();
    Global_Library->SetEmpresa(company);
}

void Library::launch(const QString &className, bool modal)
{
    start();
    requireConnectionSet();
    ReportWindowRegistry::launch(className, modal);
}

void Library::deliverDeferredDeletes()
{
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace library
