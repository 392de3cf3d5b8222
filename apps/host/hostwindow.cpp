/*
 * Builds a window that calls the exported functions of the report library by name. A button's slot
 * gets the function's address from resolve(), casts it to the matching signature, calls it, and
 * then has report() read OrvenLastError into the log. The constructor already tries to load the
 * library, and the Carregar button loads again after the path was edited. DBSyncXE is sent the
 * text built from the four settings fields, while SetEmpresa takes its company from a spin box of
 * its own, so the two company values can differ.
 */
#include "hostwindow.h"

#include "orven_reports.h"

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

using SyncFn = void(ORVEN_CALL *)(void *, void *, const char *);
using SetEmpresaFn = void(ORVEN_CALL *)(double);
using LauncherFn = void(ORVEN_CALL *)(void *, unsigned char);
using LibExitFn = void(ORVEN_CALL *)();
using LastErrorFn = const char *(ORVEN_CALL *)();

struct LauncherInfo
{
    // Must match the exported symbol letter for letter: this string goes to resolve(), and is also
    // the tooltip of both buttons.
    const char *exportName;
    const char *caption;
};

// The constructor makes a label and two buttons from each row, so a new launcher needs only a row
// here, as long as its function has the LauncherFn signature.
const LauncherInfo Launchers[] = {
    {"Ex_F_RMapeamentoCamaraResfriamentoV8", "R08 - Mapeamento de Câmaras (versão 8)"},
    {"Ex_F_RMapeamentoCamaraResfriamentoV6", "R08 - Mapeamento de Câmaras (versão 6)"},
    {"Ex_F_RMapaRegistroPHV11", "R10 - Registro de pH (versão 11)"},
    {"Ex_F_RMapaRegistroPHV6", "R10 - Registro de pH (versão 6)"},
};

#ifdef Q_OS_WIN
const char *const LibraryFileName = "orven_reports.dll";
#else
const char *const LibraryFileName = "liborven_reports.so";
#endif

} // namespace

// The fields are created without a parent; putting them into the layouts makes them descendants of
// this window, which then deletes them.
HostWindow::HostWindow(const QString &libraryPath, const QString &databasePath, QWidget *parent)
    : QWidget(parent), m_libraryPath(new QLineEdit(libraryPath)), m_serverName(new QLineEdit),
      m_userName(new QLineEdit(QStringLiteral("ORVEN_APP"))), m_password(new QLineEdit),
      m_defaultCompany(new QLineEdit(QStringLiteral("1"))), m_preview(new QPlainTextEdit),
      m_company(new QDoubleSpinBox), m_log(new QPlainTextEdit)
{
    setWindowTitle(QStringLiteral("orven-host"));
    // Made absolute so that the setting does not depend on the current folder: plant.db given in
    // /data becomes sqlite:/data/plant.db. Without a database the field stays empty and shows its
    // placeholder.
    if (!databasePath.isEmpty())
        m_serverName->setText(QStringLiteral("sqlite:") + QFileInfo(databasePath).absoluteFilePath());
    m_serverName->setPlaceholderText(QStringLiteral("sqlite:/caminho/planta.db ou serviço Oracle"));
    m_password->setEchoMode(QLineEdit::Password);
    m_preview->setReadOnly(true);
    m_preview->setMaximumHeight(90);
    m_log->setReadOnly(true);
    m_company->setRange(0, 999999);
    m_company->setDecimals(0);
    m_company->setValue(1);

    auto *libraryRow = new QHBoxLayout;
    auto *load = new QPushButton(QStringLiteral("Carregar"));
    libraryRow->addWidget(m_libraryPath);
    libraryRow->addWidget(load);

    auto *settingsBox = new QGroupBox(QStringLiteral("DBSyncXE"));
    auto *settingsForm = new QFormLayout(settingsBox);
    settingsForm->addRow(QStringLiteral("SERVER NAME"), m_serverName);
    settingsForm->addRow(QStringLiteral("USER NAME"), m_userName);
    settingsForm->addRow(QStringLiteral("PASSWORD"), m_password);
    settingsForm->addRow(QStringLiteral("DEFAULT COMPANY"), m_defaultCompany);
    settingsForm->addRow(QStringLiteral("Texto enviado"), m_preview);
    auto *sync = new QPushButton(QStringLiteral("DBSyncXE"));
    settingsForm->addRow(sync);

    auto *companyRow = new QHBoxLayout;
    auto *setEmpresa = new QPushButton(QStringLiteral("SetEmpresa"));
    companyRow->addWidget(new QLabel(QStringLiteral("Empresa")));
    companyRow->addWidget(m_company);
    companyRow->addWidget(setEmpresa);
    companyRow->addStretch();

    auto *launchersBox = new QGroupBox(QStringLiteral("Relatórios"));
    auto *grid = new QGridLayout(launchersBox);
    int row = 0;
    for (const LauncherInfo &launcher : Launchers) {
        grid->addWidget(new QLabel(QString::fromUtf8(launcher.caption)), row, 0);
        auto *modal = new QPushButton(QStringLiteral("Modal"));
        auto *nonModal = new QPushButton(QStringLiteral("Não modal"));
        modal->setToolTip(QString::fromLatin1(launcher.exportName));
        nonModal->setToolTip(QString::fromLatin1(launcher.exportName));
        grid->addWidget(modal, row, 1);
        grid->addWidget(nonModal, row, 2);
        // The lambdas copy this pointer. It points to a string literal, so it is still valid when
        // a button is clicked long after the loop ended.
        const char *name = launcher.exportName;
        connect(modal, &QPushButton::clicked, this, [this, name] { callLauncher(name, true); });
        connect(nonModal, &QPushButton::clicked, this, [this, name] { callLauncher(name, false); });
        ++row;
    }

    auto *libExit = new QPushButton(QStringLiteral("LibExit"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(libraryRow);
    layout->addWidget(settingsBox);
    layout->addLayout(companyRow);
    layout->addWidget(launchersBox);
    layout->addWidget(libExit);
    layout->addWidget(m_log, 1);

    connect(load, &QPushButton::clicked, this, &HostWindow::loadLibrary);
    connect(sync, &QPushButton::clicked, this, &HostWindow::callDBSyncXE);
    connect(setEmpresa, &QPushButton::clicked, this, &HostWindow::callSetEmpresa);
    connect(libExit, &QPushButton::clicked, this, &HostWindow::callLibExit);
    for (QLineEdit *edit : {m_serverName, m_userName, m_password, m_defaultCompany})
        connect(edit, &QLineEdit::textChanged, this, &HostWindow::updatePreview);
    // The initial texts were set before the signals were connected, so the preview has to be
    // filled once by hand.
    updatePreview();
    // A failed load only adds a line to the log; the window still opens and the path can be
    // corrected.
    loadLibrary();
}

QString HostWindow::defaultLibraryPath()
{
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(LibraryFileName));
    if (QFileInfo::exists(beside))
        return beside;
#ifdef ORVEN_REPORTS_BUILD_PATH
    return QStringLiteral(ORVEN_REPORTS_BUILD_PATH);
#else
    // Returned although no such file exists: the path field then shows where the library was
    // expected, and loadLibrary() logs why it did not load.
    return beside;
#endif
}

void HostWindow::loadLibrary()
{
    // Loading the same path again is a no-op; only a changed path, or a library that is not loaded
    // yet, goes further.
    if (m_library.isLoaded() && m_library.fileName() == m_libraryPath->text())
        return;
    m_library.setFileName(m_libraryPath->text());
    if (m_library.load())
        m_log->appendPlainText(QStringLiteral("Biblioteca carregada: %1").arg(m_library.fileName()));
    else
        m_log->appendPlainText(QStringLiteral("Biblioteca não carregada: %1").arg(m_library.errorString()));
}

// Returns null after logging the name, so the callers test the pointer and simply do nothing more.
QFunctionPointer HostWindow::resolve(const char *name)
{
    // QLibrary::resolve() would try to load the library by itself; the isLoaded() test leaves
    // loading to loadLibrary(), which logs the result.
    QFunctionPointer f = m_library.isLoaded() ? m_library.resolve(name) : nullptr;
    if (!f)
        m_log->appendPlainText(QStringLiteral("%1: a função não está disponível (biblioteca não carregada?)")
                                   .arg(QLatin1String(name)));
    return f;
}

// Holds the real password, unlike the preview. The four values go through one arg() call, which
// replaces all markers in a single pass: a password containing %4 is sent as typed. Characters
// outside Latin-1 are lost in the conversion.
QByteArray HostWindow::settingsText() const
{
    // The plant's host hands over 8-bit ANSI text.
    return QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=%4")
        .arg(m_serverName->text(), m_userName->text(), m_password->text(), m_defaultCompany->text())
        .toLatin1();
}

void HostWindow::updatePreview()
{
    // Eight asterisks whatever the length, so the preview does not give it away; an empty password
    // stays visibly empty.
    const QString masked = m_password->text().isEmpty() ? QString() : QStringLiteral("********");
    m_preview->setPlainText(
        QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=%4")
            .arg(m_serverName->text(), m_userName->text(), masked, m_defaultCompany->text()));
}

void HostWindow::callDBSyncXE()
{
    if (auto f = reinterpret_cast<SyncFn>(resolve("DBSyncXE"))) {
        // The pointer passed below points into this array, which therefore has to live until the
        // call returns.
        const QByteArray text = settingsText();
        f(nullptr, nullptr, text.constData());
        report(QStringLiteral("DBSyncXE"));
    }
}

void HostWindow::callSetEmpresa()
{
    if (auto f = reinterpret_cast<SetEmpresaFn>(resolve("SetEmpresa"))) {
        f(m_company->value());
        // arg() writes a double with six significant digits, enough for the spin box's maximum of
        // 999999; 1000000 would be logged as 1e+06.
        report(QStringLiteral("SetEmpresa(%1)").arg(m_company->value()));
    }
}

void HostWindow::callLauncher(const char *exportName, bool modal)
{
    if (auto f = reinterpret_cast<LauncherFn>(resolve(exportName))) {
        f(nullptr, modal ? 1 : 0);
        // A modal launcher returns once its window has closed, so its log line carries the closing
        // time; a non-modal one is logged right after opening.
        report(QStringLiteral("%1(%2)").arg(QLatin1String(exportName),
                                            modal ? QStringLiteral("modal") : QStringLiteral("não modal")));
    }
}

// Calls the export only: m_library stays loaded, so the other buttons still find their functions
// afterwards.
void HostWindow::callLibExit()
{
    if (auto f = reinterpret_cast<LibExitFn>(resolve("LibExit"))) {
        f();
        report(QStringLiteral("LibExit"));
    }
}

// Has to run straight after the call it names, before another export can change the message. An
// empty message means success. The text is read as UTF-8 and copied into a QString, so the
// library's pointer is not kept.
void HostWindow::report(const QString &call)
{
    auto lastError = reinterpret_cast<LastErrorFn>(m_library.resolve("OrvenLastError"));
    const QString error = lastError ? QString::fromUtf8(lastError()) : QString();
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    m_log->appendPlainText(error.isEmpty() ? QStringLiteral("%1 %2: ok").arg(time, call)
                                           : QStringLiteral("%1 %2: ERRO: %3").arg(time, call, error));
}
