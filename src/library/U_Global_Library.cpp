#include "U_Global_Library.h"

#include "companycode.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "librarylogging.h"
#include "rolepasswordsetting.h"

TGlobal_Library *Global_Library = nullptr;

TGlobal_Library::TGlobal_Library(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Library"));
    DBXConnection.setAfterConnect(
        [this](db::Connection &connection) { DBXConnectionAfterConnect(connection); });
}

TGlobal_Library::~TGlobal_Library()
{
    DBXConnection.close();
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    // NaN would reach the session as NULL, a huge number as no company at all.
    library::CompanyCode::check(codigo_empresa);
    db::TempQuery query(DBXConnection);
    query.setSql(QStringLiteral("BEGIN ORVEN.PKG_ORVEN.SET_EMPRESA(:empresa); END;"));
    query.bindFloat(QStringLiteral("empresa"), codigo_empresa);
    query.exec();
}

void TGlobal_Library::DBXConnectionAfterConnect(db::Connection &connection)
{
    if (ePDVOFFLine)
        return;
    // The password is checked before the statement is formed: it goes into the text unquoted.
    const QString rolePassword = library::RolePasswordSetting::value();
    const double company = defaultCompany(connection);

    db::TempQuery query(connection);
    // A failing step names itself in words before the database's own text (whose statement shows the
    // password masked): the plant's staff see which part of the session was refused.
    const auto step = [&query](int number, const QString &what) {
        try {
            query.exec();
        } catch (const db::Error &e) {
            throw db::Error(
                QStringLiteral("A sessão do banco de dados não pôde ser preparada: o passo %1 de 3 (%2) "
                               "falhou. %3")
                    .arg(number)
                    .arg(what, e.message()));
        }
    };
    query.setSql(QStringLiteral("SET ROLE ORVEN_USER IDENTIFIED BY ") + rolePassword);
    step(1, QStringLiteral("ativar o papel ORVEN_USER"));
    query.setSql(QStringLiteral("BEGIN ORVEN.SET_NLS_PARAMETERS; END;"));
    step(2, QStringLiteral("ajustar os parâmetros de data e número da sessão"));
    query.setSql(QStringLiteral("BEGIN ORVEN.PKG_ORVEN.SET_EMPRESA(:empresa); END;"));
    query.bindFloat(QStringLiteral("empresa"), company);
    step(3, QStringLiteral("selecionar a empresa %1").arg(company));
    qCDebug(library::lcLibrary) << "session ready for company" << company;
}

double TGlobal_Library::defaultCompany(const db::Connection &connection)
{
    const QString text = connection.param(DefaultCompany);
    if (text.isEmpty())
        return 0;
    return library::CompanyCode::fromText(text, DefaultCompany);
}
