#pragma once

#include <QLibrary>
#include <QWidget>

class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;

// A stand-in for the plant's host program: loads the report library, hands it the connection
// settings, switches the company, opens the report windows and releases the library, showing after
// each call the message the library kept for the host.
class HostWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HostWindow(const QString &libraryPath, const QString &databasePath, QWidget *parent = nullptr);

    // The library beside the executable, else the one in the build tree.
    static QString defaultLibraryPath();

private:
    void loadLibrary();
    QByteArray settingsText() const;
    void updatePreview();
    void callDBSyncXE();
    void callSetEmpresa();
    void callLauncher(const char *exportName, bool modal);
    void callLibExit();
    void report(const QString &call);
    QFunctionPointer resolve(const char *name);

    QLibrary m_library;
    QLineEdit *m_libraryPath;
    QLineEdit *m_serverName;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QLineEdit *m_defaultCompany;
    QPlainTextEdit *m_preview;
    QDoubleSpinBox *m_company;
    QPlainTextEdit *m_log;
};
