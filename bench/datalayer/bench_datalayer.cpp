// Data layer on growing slaughter days: how long a day's data takes to write, and how long the
// chamber map's join over carcass sides takes when it calls the conformity and destination routines
// for every side. Prints figures; never fails.
#include "db/connection.h"
#include "db/error.h"
#include "db/query.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"
#include "plantdb/embeddedbackend.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// The carcass sides of one line and day, with eligibility, "conforme para" and anomalies per side, as
// the chamber map reads them.
const char *const SidesOfTheDay =
    R"(SELECT /*PRG# 8425*/ SIDE.BANDA, SIDE.SEQUENCIA_ABATE, SIDE.SEQ_LOTE, SIDE.ID_CAMARA,
       SIDE.CLASSIFICACAO,
       SUBSTR(CASE WHEN SIDE.GRAXARIA = 1 THEN SIDE.MOTIVO_DESCLASSIFICACAO
                   ELSE ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(SIDE.ID_REGISTRO_ABATE, SIDE.BANDA)
              END, 1, 100) STATUS,
       SUBSTR(ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(SIDE.ID_REGISTRO_ABATE, 'CAM', 0, 0,
              SIDE.BANDA), 1, 40) ANOMALIAS,
       CASE WHEN EXISTS (SELECT 1
                           FROM ORVEN_PEC.HISTORICO_ANOMALIA HA
                           LEFT JOIN ORVEN_PEC.V_DESCRICAO_PONTO_CONTROLE V ON V.PONTO_CONTROLE = HA.PONTO_CONTROLE
                          WHERE HA.ID_REGISTRO_ABATE = SIDE.ID_REGISTRO_ABATE
                            AND HA.RESULTADO_CLASSIFICACAO IN ('NR', 'NE')
                            AND HA.BANDA = SIDE.BANDA
                            AND NVL(V.ORDEM, 0) < 7)
            THEN 'Carcaças não Conforme' ELSE 'Carcaças Conforme' END TIPO
  FROM (SELECT CASE WHEN NVL(P.UTILIZA_DESCLASSIFICACAO_BANDA, 0) = 1 THEN 'A' ELSE 'AB' END BANDA,
               R.ID_REGISTRO_ABATE, R.SEQUENCIA_ABATE, L.SEQUENCIA SEQ_LOTE, E.ID_CAMARA, DA.SIGLA CLASSIFICACAO,
               T.GRAXARIA, T.MOTIVO_DESCLASSIFICACAO
          FROM ORVEN_PEC.REGISTRO_ABATE R
          JOIN ORVEN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
          JOIN ORVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN ORVEN_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OC.ID_LINHA_PRODUCAO
          LEFT JOIN ORVEN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA
          JOIN ORVEN_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO
          JOIN ORVEN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO
          JOIN ORVEN_PEC.DESTINO_ABATE DA
            ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA, NVL(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE))
         WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
           AND R.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
           AND R.DATA_ABATE = :DATA_ABATE
        UNION ALL
        SELECT 'B', R.ID_REGISTRO_ABATE, R.SEQUENCIA_ABATE, L.SEQUENCIA, E.ID_CAMARA, DA.SIGLA, T.GRAXARIA,
               T.MOTIVO_DESCLASSIFICACAO
          FROM ORVEN_PEC.REGISTRO_ABATE R
          JOIN ORVEN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
          JOIN ORVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN ORVEN_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OC.ID_LINHA_PRODUCAO
          JOIN ORVEN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA
          JOIN ORVEN_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO_B
          JOIN ORVEN_MAT.ENDERECO_ALMOXARIFADO E
            ON E.ID_ENDERECO_ALMOXARIFADO = NVL(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO)
          JOIN ORVEN_PEC.DESTINO_ABATE DA
            ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA_B, NVL(R.PROCEDENCIA_CLASSFINAL_B, L.ID_DESTINO_ABATE))
         WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
           AND R.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
           AND R.DATA_ABATE = :DATA_ABATE
           AND P.UTILIZA_DESCLASSIFICACAO_BANDA = 1) SIDE
 ORDER BY SIDE.SEQ_LOTE, SIDE.SEQUENCIA_ABATE, SIDE.BANDA)";

// The busiest line of the demo plant, which classifies by side.
constexpr int BusiestLine = 11;

// One printed line of the table. measure() fills it by position, so the order of the members must
// match its return statement.
struct Figures
{
    int heads;
    double createSeconds; // the whole file: schema, master data and the day
    double daySeconds;    // the day's data alone
    // The fastest of the three runs, not their mean.
    double joinSeconds;
    // Rows the query returned: one per carcass where the company does not classify by side, two (A
    // and B) where it does.
    int sides;
};

// Builds a plant file of its own for the given head count, then opens it as a client would and
// times the join on it. It catches nothing, so a db::Error ends the whole series in main().
Figures measure(const QString &dir, int heads, const QString &password)
{
    // The same day goes to the generator as its last day and to the query as :DATA_ABATE. With one
    // day generated, a different date here would time a join that finds no carcasses.
    const QDate day(2026, 6, 1);
    plantdb::DemoGenerator::Options options;
    options.days = 1;
    options.headsPerDay = heads;
    // Each size uses the same seed, so the head count is the only option that differs between the
    // calls.
    options.seed = 42;
    options.lastDay = day;
    // The file is created with this password and the SET ROLE below uses it again, so both must
    // get the same string.
    options.rolePassword = password;
    // The head count is part of the name (day-500.db, day-1000.db), which keeps the sizes apart in
    // the one folder they share.
    const QString path = QStringLiteral("%1/day-%2.db").arg(dir).arg(heads);

    QElapsedTimer timer;
    timer.start();
    plantdb::DemoGenerator generator(options);
    generator.generate(path);
    // Covers the constructor and generate(). Nanoseconds over 1e9 give seconds: 2,500,000,000
    // becomes 2.5.
    const double create = timer.nsecsElapsed() / 1e9;
    // The generator's own count for the day, already contained in the figure above; the two must
    // not be added up.
    const double dayOnly = generator.daysNanoseconds() / 1e9;

    db::Connection connection;
    // The prefix picks the embedded backend, which main() has to register before the first call.
    connection.setDatabase(plantdb::EmbeddedBackend::Prefix + path);
    connection.setUserName(QStringLiteral("ORVEN"));
    // Has to be set before open(), since it prepares the new session: role first, then the NLS
    // settings, then the company. The password is captured by reference, which holds because the
    // caller's string outlives this local connection.
    connection.setAfterConnect([&password](db::Connection &c) {
        db::Query role(c);
        role.setSql(QStringLiteral("SET ROLE ORVEN_USER IDENTIFIED BY ") + password);
        role.exec();
        db::Query nls(c);
        nls.setSql(QStringLiteral("BEGIN ORVEN.SET_NLS_PARAMETERS; END;"));
        nls.exec();
        db::Query company(c);
        company.setSql(QStringLiteral("BEGIN ORVEN.PKG_ORVEN.SET_EMPRESA(:empresa); END;"));
        company.bindFloat(QStringLiteral("empresa"), 1);
        company.exec();
    });
    connection.open();

    // Best of three: the first run also warms the file cache and prepares the routines' statements.
    double best = 1e9;
    // Overwritten by each run; the data does not change in between, so the last value stands for
    // all three.
    int sides = 0;
    for (int run = 0; run < 3; ++run) {
        // The query object is new in each run but the connection is not, so what the first run
        // warmed up is still there for the second and third.
        db::Query query(connection);
        // The statement contains accented literals such as 'Carcaças não Conforme', so it has to
        // be read as UTF-8.
        query.setSql(QString::fromUtf8(SidesOfTheDay));
        // Each name occurs in both halves of the UNION ALL but is bound once, by name.
        query.bindFloat(QStringLiteral("ID_LINHA_PRODUCAO"), BusiestLine);
        query.bindDate(QStringLiteral("DATA_ABATE"), day);
        // Restarted only now, so that setting the text and binding the values stay out of the
        // figure.
        timer.restart();
        const auto rows = query.open();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        sides = int(rows.rows.size());
    }
    connection.close();
    return {heads, create, dayOnly, best, sides};
}

} // namespace

// Measures all sizes first and prints the table afterwards. A database error is reported as text
// and still ends with exit code 0.
int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which reads the variable when it starts. Offscreen lets
    // the program run without a display; a platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    plantdb::registerEmbeddedBackend();
    // Removes the folder and the generated files when main() returns, on the error path too.
    QTemporaryDir dir;
    const QString password = plantdb::DemoRolePassword::generate();

    QList<Figures> figures;
    // An error at any size drops the figures gathered so far: the message replaces the table.
    try {
        // The order matters, because the summary at the end picks the sizes by position.
        for (int heads : {500, 1000, 2000, 4000})
            figures << measure(dir.path(), heads, password);
    } catch (const db::Error &e) {
        out << "bench_datalayer: " << e.message() << '\n';
        return 0;
    }

    out << "head/day  create file (s)  write day (s)  sides of line " << BusiestLine
        << "  join with routines (s)\n";
    // as_const keeps the range-for from detaching the list.
    for (const Figures &f : std::as_const(figures)) {
        out << QString::number(f.heads).rightJustified(8)
            << QString::number(f.createSeconds, 'f', 3).rightJustified(16)
            << QString::number(f.daySeconds, 'f', 3).rightJustified(15)
            << QString::number(f.sides).rightJustified(16)
            << QString::number(f.joinSeconds, 'f', 3).rightJustified(24) << '\n';
    }
    // Positions 1 and 3 are the 1000 and 4000 of the list above. Both exist here, since a failed
    // size has already returned.
    const Figures &one = figures.at(1);
    const Figures &four = figures.at(3);
    // Four times the head would take 4.00x if time grew in step with the data, so 4.5x leaves one
    // eighth on top. A join of 0.5 s growing to 2.0 s prints 4.00. The target is only printed, not
    // checked.
    out << "4,000 head / 1,000 head: write day " << QString::number(four.daySeconds / one.daySeconds, 'f', 2)
        << "x, join " << QString::number(four.joinSeconds / one.joinSeconds, 'f', 2)
        << "x (target: at most 4.5x)\n";
    return 0;
}
