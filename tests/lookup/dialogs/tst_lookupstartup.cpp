/*
 * Checks the lifetime of the two global lookup dialogs. One case starts and exits the library and
 * looks at the pointers; the other sets up a session against a planted database and gets a result
 * from each dialog. Both end with exit(), so the globals do not outlive the case that made them.
 */
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "lookup/dialogs/C_PesquisaGlobal7.h"
#include "lookup/dialogs/C_PesquisaGlobal7Report.h"
#include "lookupfixture.h"

#include <QPointer>

// The two lookup dialogs as the library's start-up and LibExit create and free them.
class tst_LookupStartup : public QObject
{
    Q_OBJECT

private slots:
    void startUpCreatesBothOnTheMainConnection();
    void dialogsRunThroughTheSession();
};

void tst_LookupStartup::startUpCreatesBothOnTheMainConnection()
{
    library::Library::start();
    QVERIFY(Global_Library);
    QVERIFY(F_PesquisaGlobal7);
    QVERIFY(F_PesquisaGlobal7Report);
    // Addresses are compared, so an equal but separate connection would fail.
    QCOMPARE(&F_PesquisaGlobal7->query.connection(), &Global_Library->DBXConnection);
    QCOMPARE(&F_PesquisaGlobal7Report->query.connection(), &Global_Library->DBXConnection);
    QVERIFY(F_PesquisaGlobal7Report->parametrosPesquisa.Sql.isEmpty());
    // A QPointer turns null when its object is destroyed, so these two show that exit() deletes
    // the dialogs and does not merely clear the globals.
    const QPointer<QDialog> single = F_PesquisaGlobal7;
    const QPointer<QDialog> multiple = F_PesquisaGlobal7Report;

    library::Library::exit();
    QVERIFY(!F_PesquisaGlobal7);
    QVERIFY(!F_PesquisaGlobal7Report);
    QVERIFY(!Global_Library);
    QVERIFY(!single);
    QVERIFY(!multiple);
}

void tst_LookupStartup::dialogsRunThroughTheSession()
{
    LookupFixture fixture;
    qputenv("ORVEN_ROLE_PASSWORD", plantdb::FixtureBuilder::RolePassword.toLatin1());
    library::Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=1")
                                         .arg(fixture.plant->serverName(), plantdb::FixtureBuilder::User));

    // The step is handed over before Open, which returns only once the dialog is closed. Ordered
    // by SIGLA the first row is CHI, and OK takes it.
    whileShown(F_PesquisaGlobal7, [] { F_PesquisaGlobal7->B_OKClick(); });
    const QVariant picked =
        F_PesquisaGlobal7->Open(QStringLiteral("SELECT SIGLA, DESCRICAO FROM ORVEN_PEC.DESTINO_ABATE"), 1, 2,
                                3, pgWordSearch, QStringLiteral("SIGLA"));
    QCOMPARE(picked, QVariant(QStringLiteral("CHI")));

    F_PesquisaGlobal7Report->parametrosPesquisa.Sql = QStringLiteral(
        "select 0 SEL, SIGLA \"Destino\", DESCRICAO \"Descrição\", ATIVO from ORVEN_PEC.DESTINO_ABATE "
        "order by ID_DESTINO_ABATE");
    F_PesquisaGlobal7Report->parametrosPesquisa.utilizaMultiplasSelecao = true;
    whileShown(F_PesquisaGlobal7Report, [] {
        F_PesquisaGlobal7Report->b_SelecionarTodosClick();
        F_PesquisaGlobal7Report->B_OKClick();
    });
    // The statement selects ATIVO, so selecting everything reaches the active rows only, and RUS
    // is not in the list.
    const std::optional<QStringList> ticked = F_PesquisaGlobal7Report->Open();
    QCOMPARE(ticked, std::optional<QStringList>(QStringList{"UE", "CHI", "EXP", "HIL"}));

    library::Library::exit();
}

QTEST_MAIN(tst_LookupStartup)
#include "tst_lookupstartup.moc"
