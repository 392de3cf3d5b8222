/*
 * Feeds the chamber report in stages that depend on one another. The constructor loads the SQL
 * texts and ties the data sets to their queries, but opens nothing. The master, cds_Relatorio, has
 * to be open before the sides and the lots, because their SQL is rebuilt around the chamber ids
 * found in its rows. The summary must likewise be open before PrepararLegendas, which turns its
 * rows into staging lists; AbrirLegendas comes last and reads them.
 */
#include "R08DataModule.h"

#include "db/error.h"
#include "db/tempquery.h"
#include "library/databasehelpers.h"
#include "lookup/staging/filterstaging.h"
#include "reports/common/itemsplitter.h"
#include "reports/common/storedsql.h"

#include <QSet>

namespace {

// The detail's chamber comparison in each branch of the stored text.
const QString ComparacaoCamara = QStringLiteral("EA.ID_CAMARA = :ID_CAMARA");

// Oracle takes at most 1000 expressions in one IN list.
constexpr int MaxItensIn = 1000;

// Splits the values into chunks of MaxItensIn and joins the chunks with OR: 1500 ids give (coluna
// IN (first 1000) OR coluna IN (other 500)). The numbers go into the text as literals, so no
// parameter has to be bound for them.
QString listaNumeros(const QList<qint64> &valores, const QString &coluna)
{
    QStringList partes;
    for (qsizetype i = 0; i < valores.size(); i += MaxItensIn) {
        QStringList numeros;
        for (qsizetype k = i; k < qMin(valores.size(), i + MaxItensIn); ++k)
            numeros.append(QString::number(valores.at(k)));
        partes.append(QStringLiteral("%1 IN (%2)").arg(coluna, numeros.join(QStringLiteral(", "))));
    }
    // IN (NULL) is true for no row, so an empty list selects nothing and the statement stays
    // valid, where empty parentheses would be a syntax error.
    if (partes.isEmpty())
        return QStringLiteral("%1 IN (NULL)").arg(coluna);
    if (partes.size() == 1)
        return partes.constFirst();
    // The parentheses hold the OR together: AbrirResumoV6 puts AND before the result, and AND
    // binds tighter, so it would otherwise apply to the first chunk alone.
    return QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace

R08DataModule::R08DataModule(db::Connection &connection, Version version, QObject *parent)
    : QObject(parent), Q_LinhaProducao(connection), Q_Relatorio(connection), Q_Classificado(connection),
      Q_Lotes(connection), Q_Resumo(connection), Q_Legenda(connection), Q_LegendaAnomallias(connection),
      Q_ConformePara(connection), m_version(version)
{
    Q_LinhaProducao.setSql(storedSql(QStringLiteral("Q_LinhaProducao")));
    Q_Relatorio.setSql(storedSql(QStringLiteral("Q_Relatorio")));
    // Kept apart from the query because each run replaces the chamber comparison in the query's
    // own text.
    m_sqlClassificado = storedSql(QStringLiteral("Q_Classificado"));
    Q_Classificado.setSql(m_sqlClassificado);
    m_sqlLotes = storedSql(QStringLiteral("Q_Lotes"));
    Q_Lotes.setSql(m_sqlLotes);
    Q_Resumo.setSql(
        storedSql(version == Version::V6 ? QStringLiteral("Q_ResumoV6") : QStringLiteral("Q_Resumo")));
    Q_Legenda.setSql(storedSql(QStringLiteral("Q_Legenda")));
    Q_LegendaAnomallias.setSql(storedSql(QStringLiteral("Q_LegendaAnomallias")));
    Q_ConformePara.setSql(storedSql(QStringLiteral("Q_ConformePara")));

    cds_LinhaProducao.setQuery(&Q_LinhaProducao);
    cds_Relatorio.setQuery(&Q_Relatorio);
    cds_classificado.setQuery(&Q_Classificado);
    cds_lotes.setQuery(&Q_Lotes);
    cds_Resumo.setQuery(&Q_Resumo);
    cds_Legenda.setQuery(&Q_Legenda);
    cds_LegendaAnomalias.setQuery(&Q_LegendaAnomallias);
    cds_ConformePara.setQuery(&Q_ConformePara);
}

R08DataModule::~R08DataModule()
{
    // The detail follows the master through a pointer; unlink before either goes.
    cds_classificado.setMaster(nullptr, QString());
    cds_lotes.setMaster(nullptr, QString());
}

QString R08DataModule::storedSql(const QString &queryName)
{
    return StoredSql::text(QStringLiteral("r08"), queryName);
}

void R08DataModule::AbrirLinhaProducao()
{
    cds_LinhaProducao.close();
    cds_LinhaProducao.open();
}

R08DataModule::ParametrosEmpresa R08DataModule::LerParametrosEmpresa(double codigoEmpresa)
{
    db::TempQuery query(Q_LinhaProducao.connection());
    query.setSql(storedSql(QStringLiteral("Q_ParametrosEmpresa")));
    query.bindFloat(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    db::DataSet &parametros = query.openDataSet();
    ParametrosEmpresa result;
    if (parametros.isEmpty())
        return result;
    const db::Field dataEmissao = parametros.fieldByName(QStringLiteral("DATA_EMISSAO_RELATORIO"));
    const db::Field banda = parametros.fieldByName(QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA"));
    // Only exactly 1 turns the flag on; null, 0 or 2 leave it off.
    result.ImprimiDataEmissao = !dataEmissao.isNull() && dataEmissao.asFloat() == 1.0;
    result.considerar_carcaca_A_AB = banda.isNull() ? 0 : int(banda.asInteger());
    return result;
}

QList<int> R08DataModule::PrepararFiltroCamaras(const QStringList &linhas)
{
    ClearClausulaIn(ChaveCamaras);
    QList<int> codigos;
    QVariantList valores;
    try {
        for (const QString &linha : linhas) {
            if (linha.trimmed().isEmpty())
                continue;
            const int codigo = staging::lineToInteger(linha);
            valores.append(codigo);
            codigos.append(codigo);
        }
    } catch (const db::Error &) {
        InsertClausulaInList(ChaveCamaras, valores); // the lines before the one that is no number
        throw;
    }
    InsertClausulaInList(ChaveCamaras, valores);
    return codigos;
}

// Walks the whole master, which must be open, skipping null ids and repeats: rows with 7, 7, null
// and 4 give 7, 4. The set tells whether an id was seen, the list keeps the order. Callers have to
// reposition the master afterwards.
QList<qint64> R08DataModule::camarasDoRelatorio()
{
    // The ids come from the master's rows, never from what the user typed.
    QList<qint64> camaras;
    QSet<qint64> vistas;
    const db::Field idCamara = cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA"));
    for (cds_Relatorio.first(); !cds_Relatorio.eof(); cds_Relatorio.next()) {
        if (idCamara.isNull())
            continue;
        const qint64 id = idCamara.asInteger();
        if (!vistas.contains(id)) {
            vistas.insert(id);
            camaras.append(id);
        }
    }
    return camaras;
}

// One place for the four run values, so that master, sides, lots and summary select on the same
// line, date and filters.
void R08DataModule::bindRunParameters(db::Query &query, double idLinhaProducao, QDate dataAbate,
                                      int filtrarProcedencia, int filtrarLote)
{
    query.bindFloat(QStringLiteral("ID_LINHA_PRODUCAO"), idLinhaProducao);
    query.bindDate(QStringLiteral("DATA_ABATE"), dataAbate);
    query.bindFloat(QStringLiteral("filtrarProcedencia"), filtrarProcedencia);
    query.bindFloat(QStringLiteral("FILTRARLOTE"), filtrarLote);
}

void R08DataModule::AbrirRelatorio(double idLinhaProducao, QDate dataAbate, int filtrarProcedencia,
                                   int filtrarLote)
{
    cds_Relatorio.close();
    bindRunParameters(Q_Relatorio, idLinhaProducao, dataAbate, filtrarProcedencia, filtrarLote);
    cds_Relatorio.open();
}

void R08DataModule::AbrirClassificados(double idLinhaProducao, QDate dataAbate, int filtrarProcedencia,
                                       int filtrarLote)
{
    const QList<qint64> camaras = camarasDoRelatorio();
    // Collecting the ids left the master past its end; the linked sides need a current chamber
    // when they open.
    cds_Relatorio.first();

    cds_classificado.close();
    // Start again from the template: the last run's text holds its own ids and no longer the
    // comparison to replace, so the old chambers would stay selected.
    Q_Classificado.setSql(m_sqlClassificado);
    // For chambers 7 and 4 the comparison becomes EA.ID_CAMARA IN (7, 4).
    ReplaceInSQL(Q_Classificado, ComparacaoCamara, listaNumeros(camaras, QStringLiteral("EA.ID_CAMARA")));
    Q_Classificado.clearBindings();
    bindRunParameters(Q_Classificado, idLinhaProducao, dataAbate, filtrarProcedencia, filtrarLote);
    // ID_CAMARA leads the index because the master link selects on it; lot, slaughter sequence and
    // side then order the rows within a chamber.
    cds_classificado.setIndexFieldNames(QStringLiteral("ID_CAMARA;SEQ_LOTE;SEQUENCIA_ABATE;BANDA"));
    cds_classificado.setMaster(&cds_Relatorio, QStringLiteral("ID_CAMARA"));
    cds_classificado.open();
}

void R08DataModule::AbrirLotes(double idLinhaProducao, QDate dataAbate, int filtrarProcedencia,
                               int filtrarLote)
{
    // One query for every chamber of the master, read once per generation: a chamber header printed
    // again on a continuation page shows its lots without asking the database.
    const int linhaAtual = cds_Relatorio.recNo();
    const QList<qint64> camaras = camarasDoRelatorio();
    cds_lotes.close();
    Q_Lotes.setSql(m_sqlLotes);
    ReplaceInSQL(Q_Lotes, ComparacaoCamara, listaNumeros(camaras, QStringLiteral("EA.ID_CAMARA")));
    Q_Lotes.clearBindings();
    bindRunParameters(Q_Lotes, idLinhaProducao, dataAbate, filtrarProcedencia, filtrarLote);
    cds_lotes.setIndexFieldNames(QStringLiteral("ID_CAMARA;LOTE"));
    cds_lotes.setMaster(&cds_Relatorio, QStringLiteral("ID_CAMARA"));
    // The master goes back to its row before the open, so the lots open on the chamber the caller
    // was at.
    if (linhaAtual > 0)
        cds_Relatorio.moveTo(linhaAtual);
    cds_lotes.open();
}

void R08DataModule::AbrirResumo(double idLinhaProducao, QDate dataAbate, int filtrarProcedencia,
                                int filtrarLote)
{
    cds_Resumo.close();
    bindRunParameters(Q_Resumo, idLinhaProducao, dataAbate, filtrarProcedencia, filtrarLote);
    cds_Resumo.open();
}

void R08DataModule::AbrirResumoV6(const QString &sqlResumoOriginal, const QList<int> &codigosCamara,
                                  double idLinhaProducao, QDate dataAbate, int filtrarProcedencia,
                                  int filtrarLote)
{
    cds_Resumo.close();
    // The marker is used up once it is replaced, so each run begins with the saved text; otherwise
    // the chambers of the previous run would remain.
    Q_Resumo.setSql(sqlResumoOriginal);
    if (!codigosCamara.isEmpty()) {
        QList<qint64> codigos;
        for (int codigo : codigosCamara)
            codigos.append(codigo);
        // Codes 3 and 5 turn the marker into AND C.CODIGO_CAMARA IN (3, 5). These are chamber
        // codes, not the ids that the sides and lots use.
        ReplaceInSQL(Q_Resumo, FiltroIdCamaras,
                     QStringLiteral("AND ") + listaNumeros(codigos, QStringLiteral("C.CODIGO_CAMARA")));
    }
    Q_Resumo.clearBindings();
    bindRunParameters(Q_Resumo, idLinhaProducao, dataAbate, filtrarProcedencia, filtrarLote);
    cds_Resumo.open();
}

QStringList R08DataModule::SepararItens(const QString &texto)
{
    return ItemSplitter::SepararItens(texto);
}

// Expects cds_Resumo to be open and leaves it past its last row. Repeats are not removed: a
// classification found on two summary rows is staged twice.
void R08DataModule::PrepararLegendas()
{
    ClearClausulaIn(ChaveClassificacoes);
    ClearClausulaIn(ChaveAnomalias);
    ClearClausulaIn(ChaveConformePara);

    const db::Field classificacao = cds_Resumo.fieldByName(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"));
    const db::Field anomalias = cds_Resumo.fieldByName(QStringLiteral("ANOMALIAS"));
    const db::Field status = cds_Resumo.fieldByName(QStringLiteral("STATUS"));
    // Each list goes in a few statements however many summary rows there are; within a list the rows
    // keep the summary's order.
    QVariantList classificacoes, codigosAnomalia, conformePara;
    for (cds_Resumo.first(); !cds_Resumo.eof(); cds_Resumo.next()) {
        classificacoes.append(classificacao.asString());
        if (!anomalias.isNull()) {
            // A code that is no number has no legend line; the others still get theirs.
            for (const QString &item : SepararItens(anomalias.asString())) {
                // toInt returns 0 on failure, so without this test a text such as 12a would be
                // staged as code 0.
                bool ok = false;
                const int codigo = item.toInt(&ok);
                if (ok)
                    codigosAnomalia.append(codigo);
            }
        }
        if (!status.isNull()) {
            for (const QString &item : SepararItens(status.asString()))
                conformePara.append(item);
        }
    }
    InsertClausulaInList(ChaveClassificacoes, classificacoes);
    InsertClausulaInList(ChaveAnomalias, codigosAnomalia);
    InsertClausulaInList(ChaveConformePara, conformePara);
}

// The legend queries read the staged keys, so PrepararLegendas has to run first; opening alone
// would show the lists of the run before.
void R08DataModule::AbrirLegendas()
{
    cds_Legenda.close();
    cds_Legenda.open();
    cds_LegendaAnomalias.close();
    cds_LegendaAnomalias.open();
    cds_ConformePara.close();
    cds_ConformePara.open();
}
