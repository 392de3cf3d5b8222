#pragma once

#include "db/connection.h"

#include <QObject>

// The library's session data module: owns the main connection through which every query of the
// library runs, and sets up the database session each time that connection connects (application
// role, the plant's session format settings, the company of "DEFAULT COMPANY").
class TGlobal_Library : public QObject
{
    Q_OBJECT
public:
    static inline const QString DefaultCompany = QStringLiteral("DEFAULT COMPANY");

    explicit TGlobal_Library(QObject *parent = nullptr);
    ~TGlobal_Library() override;

    // The main connection. Its after-connect hook runs the session script.
    db::Connection DBXConnection;

    // Offline point-of-sale mode of the wider plant system; nothing in this library sets it. While it
    // is true the session script does not run.
    bool ePDVOFFLine = false;

    // Switches the database session's current company. A code that is not a finite number in the
    // company codes' range is refused (library::CompanyCode); database errors pass through unchanged.
    void SetEmpresa(double codigo_empresa);

    // The session script, on the connection that has just connected.
    void DBXConnectionAfterConnect(db::Connection &connection);

    // "DEFAULT COMPANY" of connection as a number: 0 when missing or empty; throws db::Error for text
    // that is no company code (library::CompanyCode::fromText).
    static double defaultCompany(const db::Connection &connection);
};

// The single instance, created by the library start-up and freed by LibExit.
extern TGlobal_Library *Global_Library;
