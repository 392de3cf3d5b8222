/*
 * Reads the pH report's data in stages that depend on each other. AbrirRelatorio opens the master
 * rows, then AbrirRelatorioItem walks them and keeps the opening and chamber ids that the lots,
 * totals and chamber legend queries reuse. Those queries are rebuilt from saved SQL texts in which
 * a comparison with one id becomes a list of ids, so one query can serve many openings. Totals and
 * chamber legend follow the row on which the master stands. The grand totals and general legend
 * come from no query: they grow in member lists that are copied into data sets after each change.
 */
#include "R10DataModule.h"

#include "db/error.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/databasehelpers.h"
#include "reports/common/itemsplitter.h"
#include "reports/common/storedsql.h"

#include <QSet>

namespace {

// Oracle takes at most 1000 expressions in one IN list.
constexpr int MaxItensIn = 1000;

// The comparisons of the stored texts that a run turns into lists of ids.
const QString ComparacaoAberturaItem =
    QStringLiteral("I.ID_HISTORICO_ABERTURA_CAMARA = :Id_Historico_Abertura_Camara");
// These texts must match the stored SQL character by character, apart from case. If a stored query
// is respaced or reworded, the replacement finds nothing and the single-id parameter stays in the
// text with no value bound to it.
const QString ComparacaoCamaraItem = QStringLiteral("H.ID_CAMARA = :id_camara");
const QString ComparacaoAberturaLegenda =
    QStringLiteral("H.ID_HISTORICO_ABERTURA_CAMARA = :ID_HISTORICO_ABERTURA_CAMARA");

// Builds a result with columns but no rows, so a data set loaded from an empty list still has its
// fields.
db::QueryResult emptyResult(const QList<QPair<QString, QMetaType>> &fields)
{
    db::QueryResult result;
    for (const auto &f : fields)
        result.fields.append(db::FieldDef{f.first, f.second, false, {}});
    return result;
}

// Replaces every occurrence of `comparison` (matched without regard to case) by the column's
// restriction to `ids`.
QString restrict(QString text, const QString &comparison, const QString &column, const QList<qint64> &ids)
{
    // The text is passed by value, so the saved template stays unchanged. With ids 7 and 9,
    // "H.ID_CAMARA = :id_camara" becomes "H.ID_CAMARA IN (7,9)".
    return text.replace(comparison, R10DataModule::listaNumeros(ids, column), Qt::CaseInsensitive);
}

// Throws when the column is absent instead of returning -1, so callers can index rows with the
// result directly.
int indiceCampo(const db::QueryResult &result, const QString &name)
{
    for (int i = 0; i < result.fields.size(); ++i) {
        if (result.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw db::Error(QStringLiteral("Campo %1 não encontrado.").arg(name));
}

} // namespace

R10DataModule::R10DataModule(db::Connection &connection, QObject *parent)
    : QObject(parent), Q_LinhaProducao(connection), Q_Relatorio(connection), Q_RelatorioItem(connection),
      Q_Lotes(connection), Q_Total(connection), Q_Legenda(connection), qLegendaAnomalias(connection),
      Q_Anomalias(connection)
{
    Q_LinhaProducao.setSql(storedSql(QStringLiteral("Q_LinhaProducao")));
    Q_Relatorio.setSql(storedSql(QStringLiteral("Q_Relatorio")));
    // Four texts are kept in members besides being set on their queries. Each run must start from
    // the kept text: one that is already restricted has no comparison left to replace and would
    // keep the previous run's ids.
    m_sqlRelatorioItem = storedSql(QStringLiteral("Q_RelatorioItem"));
    Q_RelatorioItem.setSql(m_sqlRelatorioItem);
    m_sqlLotes = storedSql(QStringLiteral("Q_Lotes"));
    Q_Lotes.setSql(m_sqlLotes);
    m_sqlTotal = storedSql(QStringLiteral("Q_Total"));
    Q_Total.setSql(m_sqlTotal);
    m_sqlLegenda = storedSql(QStringLiteral("Q_Legenda"));
    Q_Legenda.setSql(m_sqlLegenda);
    qLegendaAnomalias.setSql(storedSql(QStringLiteral("qLegendaAnomalias")));
    Q_Anomalias.setSql(storedSql(QStringLiteral("Q_Anomalias")));

    // Q_Anomalias gets no partner here because PrepararAnomalias reads it through a local data
    // set. CDS_TotalGeral and CDS_LegendaGeral have no query at all.
    cds_LinhaProducao.setQuery(&Q_LinhaProducao);
    cds_Relatorio.setQuery(&Q_Relatorio);
    cds_RelatorioItem.setQuery(&Q_RelatorioItem);
    cds_lotes.setQuery(&Q_Lotes);
    CDS_Total.setQuery(&Q_Total);
    CDS_Legenda.setQuery(&Q_Legenda);
    cdsLegendaAnomalias.setQuery(&qLegendaAnomalias);
}

R10DataModule::~R10DataModule()
{
    // The details follow the master through a pointer; unlink before either goes.
    cds_RelatorioItem.setMaster(nullptr, QString());
    cds_lotes.setMaster(nullptr, QString());
}

QString R10DataModule::storedSql(const QString &queryName)
{
    return StoredSql::text(QStringLiteral("r10"), queryName);
}

QString R10DataModule::listaNumeros(const QList<qint64> &valores, const QString &coluna)
{
    // Cuts the ids into groups of MaxItensIn: 2,500 ids give groups starting at 0, 1000 and 2000,
    // with 1,000, 1,000 and 500 numbers.
    QStringList partes;
    for (qsizetype i = 0; i < valores.size(); i += MaxItensIn) {
        QStringList numeros;
        for (qsizetype k = i; k < qMin(valores.size(), i + MaxItensIn); ++k)
            numeros.append(QString::number(valores.at(k)));
        partes.append(QStringLiteral("%1 IN (%2)").arg(coluna, numeros.join(QStringLiteral(","))));
    }
    // An IN list cannot be empty in Oracle. Comparing with NULL is not true for any row, so the
    // statement stays valid and this condition selects nothing.
    if (partes.isEmpty())
        return QStringLiteral("%1 IN (NULL)").arg(coluna);
    if (partes.size() == 1)
        return partes.constFirst();
    // The parentheses keep the OR together when the stored text joins this condition to others
    // with AND.
    return QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

void R10DataModule::AbrirLinhaProducao()
{
    cds_LinhaProducao.close();
    cds_LinhaProducao.open();
}

bool R10DataModule::LerImprimiDataEmissao(double codigoEmpresa)
{
    db::TempQuery query(Q_LinhaProducao.connection());
    query.sql() = QStringList{QStringLiteral("select data_emissao_relatorio"),
                              QStringLiteral("  from orven_pec.parametros"),
                              QStringLiteral("  where codigo_empresa = :codigo_empresa")};
    query.bindFloat(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    db::DataSet &parametros = query.openDataSet();
    if (parametros.isEmpty())
        return false;
    const db::Field dataEmissao = parametros.fieldByName(QStringLiteral("DATA_EMISSAO_RELATORIO"));
    // A double holds 1 exactly, so the equality test is reliable; 0 or 2 reads as false.
    return !dataEmissao.isNull() && dataEmissao.asFloat() == 1.0;
}

// This query's text is set once, in the constructor, and each run overwrites the same six
// parameters, so the bindings need no clearing as they do in the queries rebuilt per run.
void R10DataModule::AbrirRelatorio(const Filtros &filtros)
{
    cds_Relatorio.close();
    Q_Relatorio.bindFloat(QStringLiteral("ID_LINHA_PRODUCAO"), filtros.idLinhaProducao);
    Q_Relatorio.bindDate(QStringLiteral("DATA_ABATE"), filtros.dataAbate);
    Q_Relatorio.bindInteger(QStringLiteral("SITUACAO"), filtros.situacao);
    Q_Relatorio.bindInteger(QStringLiteral("FILTRARPROCEDENCIA"), filtros.filtrarProcedencia);
    Q_Relatorio.bindInteger(QStringLiteral("FILTRARLOTE"), filtros.filtrarLote);
    Q_Relatorio.bindInteger(QStringLiteral("FILTRARCAMARA"), filtros.filtrarCamara);
    cds_Relatorio.open();
}

// Binds just the filters that apply to single readings. Line, date and chamber filter are left out
// because the id lists come from master rows that were already selected by them.
void R10DataModule::bindFiltrosItem(db::Query &query, const Filtros &filtros)
{
    query.bindInteger(QStringLiteral("SITUACAO"), filtros.situacao);
    query.bindInteger(QStringLiteral("FILTRARPROCEDENCIA"), filtros.filtrarProcedencia);
    query.bindInteger(QStringLiteral("FILTRARLOTE"), filtros.filtrarLote);
}

void R10DataModule::AbrirRelatorioItem(const Filtros &filtros)
{
    // The ids come from the master's rows, never from what the user typed.
    QList<qint64> &aberturas = m_aberturas;
    QList<qint64> &camaras = m_camaras;
    // The sets answer whether an id was seen; the lists keep the master's order.
    QSet<qint64> aberturasVistas, camarasVistas;
    aberturas.clear();
    camaras.clear();
    m_aberturasPorCamara.clear();
    const db::Field idAbertura = cds_Relatorio.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"));
    const db::Field idCamara = cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA"));
    // The walk starts at the current row without rewinding, so it relies on AbrirRelatorio having
    // just opened the master. Rows (opening 11, chamber 3), (12, 3) and (20, 4) give openings 11,
    // 12, 20, chambers 3, 4, and the map 3 to 11, 12 and 4 to 20.
    for (; !cds_Relatorio.eof(); cds_Relatorio.next()) {
        const qint64 abertura = idAbertura.asInteger();
        const qint64 camara = idCamara.asInteger();
        if (!aberturasVistas.contains(abertura)) {
            aberturasVistas.insert(abertura);
            aberturas.append(abertura);
            m_aberturasPorCamara[camara].append(abertura);
        }
        if (!camarasVistas.contains(camara)) {
            camarasVistas.insert(camara);
            camaras.append(camara);
        }
    }
    // The walk ended past the last row, while the linked details and camaraAtual() depend on the
    // current one.
    cds_Relatorio.first();

    cds_RelatorioItem.close();
    // The link is removed while the data set is reloaded for all openings and set again once the
    // rows are in. The index begins with the two link fields, so the readings of one opening lie
    // together, ordered by SEQUENCIAL and BANDA.
    cds_RelatorioItem.setMaster(nullptr, QString());
    cds_RelatorioItem.setIndexFieldNames(
        QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA;ID_CAMARA;SEQUENCIAL;BANDA"));
    QString sql = restrict(m_sqlRelatorioItem, ComparacaoAberturaItem,
                           QStringLiteral("I.ID_HISTORICO_ABERTURA_CAMARA"), aberturas);
    sql = restrict(sql, ComparacaoCamaraItem, QStringLiteral("H.ID_CAMARA"), camaras);
    Q_RelatorioItem.setSql(sql);
    Q_RelatorioItem.clearBindings();
    bindFiltrosItem(Q_RelatorioItem, filtros);
    cds_RelatorioItem.open();
    cds_RelatorioItem.setMaster(&cds_Relatorio, QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA;ID_CAMARA"));
}

// Depends on the master's position: AbrirTotal and AbrirLegenda work for whichever chamber is
// current when they are called.
qint64 R10DataModule::camaraAtual() const
{
    return cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA")).asInteger();
}

void R10DataModule::AbrirLotes(const Filtros &filtros)
{
    cds_lotes.close();
    cds_lotes.setMaster(nullptr, QString());
    QString sql = restrict(m_sqlLotes, ComparacaoAberturaItem,
                           QStringLiteral("I.ID_HISTORICO_ABERTURA_CAMARA"), m_aberturas);
    sql = restrict(sql, ComparacaoCamaraItem, QStringLiteral("H.ID_CAMARA"), m_camaras);
    Q_Lotes.setSql(sql);
    Q_Lotes.clearBindings();
    bindFiltrosItem(Q_Lotes, filtros);
    cds_lotes.open();
    // The opening is left out of the link on purpose: if chamber 3 has openings 11 and 12, both
    // master rows must show the same joint set of lots.
    cds_lotes.setMaster(&cds_Relatorio, QStringLiteral("ID_CAMARA"));
}

void R10DataModule::AbrirTotal(const Filtros &filtros)
{
    const qint64 camara = camaraAtual();
    CDS_Total.close();
    // Just the openings become a list here. The chamber is a single value and stays a bound
    // parameter.
    Q_Total.setSql(restrict(m_sqlTotal, ComparacaoAberturaItem,
                            QStringLiteral("I.ID_HISTORICO_ABERTURA_CAMARA"), aberturasDaCamara(camara)));
    Q_Total.clearBindings();
    Q_Total.bindFloat(QStringLiteral("id_camara"), double(camara));
    bindFiltrosItem(Q_Total, filtros);
    CDS_Total.open();

    // a conforms-to text counted among the approved and among the rejected half carcasses
    m_statusAprovadoEReprovado.clear();
    const int status = CDS_Total.fieldIndex(QStringLiteral("STATUS"));
    const int situacao = CDS_Total.fieldIndex(QStringLiteral("SITUACAO"));
    QSet<QString> aprovados, reprovados;
    for (int row = 0; row < CDS_Total.recordCount(); ++row) {
        // A row counts as approved when SITUACAO equals SituacaoAprovadas exactly; any other text
        // puts its status among the rejected.
        const QString texto = CDS_Total.value(row, status).toString();
        (CDS_Total.value(row, situacao).toString() == SituacaoAprovadas ? aprovados : reprovados)
            .insert(texto);
    }
    // With approved statuses A and B and rejected statuses B and C, only B remains.
    m_statusAprovadoEReprovado = aprovados.intersect(reprovados);
    CDS_Total.first();
}

// Tests the current row of CDS_Total, so AbrirTotal must have run. If B is in both groups, its
// approved row gives false and its rejected row true.
bool R10DataModule::totalReprovadoDestacado() const
{
    return CDS_Total.fieldByName(QStringLiteral("SITUACAO")).asString() != SituacaoAprovadas &&
           m_statusAprovadoEReprovado.contains(CDS_Total.fieldByName(QStringLiteral("STATUS")).asString());
}

void R10DataModule::AbrirLegenda()
{
    const qint64 camara = camaraAtual();
    CDS_Legenda.close();
    Q_Legenda.setSql(restrict(m_sqlLegenda, ComparacaoAberturaLegenda,
                              QStringLiteral("H.ID_HISTORICO_ABERTURA_CAMARA"), aberturasDaCamara(camara)));
    Q_Legenda.clearBindings();
    Q_Legenda.bindFloat(QStringLiteral("ID_CAMARA"), double(camara));
    // Opened directly instead of through CDS_Legenda, so that repeated rows can be dropped before
    // the data set receives them.
    const db::QueryResult lido = Q_Legenda.open();

    // Openings of one chamber with and without maturation: one row per destination and kind. An
    // opening whose maturation is unset reads its ranges as matured, so it shares the matured row.
    db::QueryResult linhas;
    linhas.fields = lido.fields;
    const int descricao = indiceCampo(lido, QStringLiteral("DESCRICAO"));
    const int descricaoPh = indiceCampo(lido, QStringLiteral("DESCRICAO_PH"));
    QSet<QPair<QString, QString>> vistas;
    QSet<QString> tipos;
    for (const QVariantList &row : lido.rows) {
        // The first row of each pair of description and kind is kept with all its columns; later
        // ones are skipped. For (X, matured), (X, not matured), (X, matured) two rows remain, and
        // the two kinds set the mixed flag below. An empty legend leaves the flag false.
        const QPair<QString, QString> chave{row.at(descricao).toString(), row.at(descricaoPh).toString()};
        if (vistas.contains(chave))
            continue;
        vistas.insert(chave);
        tipos.insert(chave.second);
        linhas.rows.append(row);
    }
    m_legendaMisturaMaturacao = tipos.size() > 1;
    CDS_Legenda.load(linhas);
}

// The kind is read from the current row of CDS_Legenda, not derived from the argument, so the
// description passed in must belong to that row.
QString R10DataModule::descricaoLegenda(const QString &descricao) const
{
    if (!m_legendaMisturaMaturacao)
        return descricao;
    return descricao +
           (CDS_Legenda.fieldByName(QStringLiteral("DESCRICAO_PH")).asString() == PhAceitoMaturacao
                ? QStringLiteral(" com Maturação")
                : QStringLiteral(" sem Maturação"));
}

void R10DataModule::InserirClausulaQtde(int chave, const QString &texto, double quantidade)
{
    // A static method has no member query to borrow a connection from, so it takes the library's,
    // where the staging lists live.
    db::TempQuery query(Global_Library->DBXConnection);
    query.sql() = QStringList{QStringLiteral("INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)"),
                              QStringLiteral("VALUES ( :CHAVE , :HABILITACAO, :QTDE )")};
    query.bindInteger(QStringLiteral("CHAVE"), chave);
    query.bindString(QStringLiteral("HABILITACAO"), texto);
    query.bindFloat(QStringLiteral("QTDE"), quantidade);
    query.exec();
}

void R10DataModule::PrepararAnomalias(const Filtros &filtros)
{
    // Both keys are emptied before anything is read, so codes of an earlier run cannot mix with
    // this one's.
    ClearClausulaIn(ChaveHabilitacoes);
    ClearClausulaIn(ChaveAnomalias);

    Q_Anomalias.clearBindings();
    Q_Anomalias.bindFloat(QStringLiteral("ID_LINHA_PRODUCAO"), filtros.idLinhaProducao);
    Q_Anomalias.bindDate(QStringLiteral("DATA_ABATE"), filtros.dataAbate);
    Q_Anomalias.bindInteger(QStringLiteral("SITUACAO"), filtros.situacao);
    Q_Anomalias.bindInteger(QStringLiteral("FILTRARPROCEDENCIA"), filtros.filtrarProcedencia);
    Q_Anomalias.bindInteger(QStringLiteral("FILTRARLOTE"), filtros.filtrarLote);
    Q_Anomalias.bindInteger(QStringLiteral("FILTRARCAMARA"), filtros.filtrarCamara);
    db::DataSet leituras;
    leituras.open(Q_Anomalias);
    const db::Field anomalias = leituras.fieldByName(QStringLiteral("ANOMALIAS"));
    const db::Field sigla = leituras.fieldByName(QStringLiteral("SIGLA"));
    QStringList siglas, codigos;
    // Every reading adds its SIGLA, repeated or not, while ANOMALIAS is split into single codes
    // and skipped when null. Readings with "A" and "A" therefore stage "A" twice under key 5.
    for (leituras.first(); !leituras.eof(); leituras.next()) {
        siglas.append(sigla.asString());
        if (!anomalias.isNull())
            codigos.append(ItemSplitter::SepararItens(anomalias.asString()));
    }
    InsertClausulaInQtde(ChaveHabilitacoes, siglas, 1);
    // a code the staging list refuses has no line in the reasons' legend; the others do
    InsertClausulaInQtde(ChaveAnomalias, codigos, 1, RefusedValues::Skip);
}

// Binds nothing: the rows depend on the staged codes, so PrepararAnomalias has to come first.
void R10DataModule::AbrirLegendaAnomalias()
{
    cdsLegendaAnomalias.close();
    cdsLegendaAnomalias.open();
}

void R10DataModule::LimparTotalGeral()
{
    // Reloading after the clear leaves the data set empty but with its columns.
    m_totalGeral.clear();
    recarregarTotalGeral();
}

void R10DataModule::SomarTotalGeral(const QString &status, double quantidade)
{
    // Adding A 2, B 1 and A 3 leaves A 5 and B 1, in that order.
    auto it = std::find_if(m_totalGeral.begin(), m_totalGeral.end(),
                           [&](const QPair<QString, double> &row) { return row.first == status; });
    if (it == m_totalGeral.end())
        m_totalGeral.append({status, quantidade});
    else
        it->second += quantidade;
    recarregarTotalGeral();
}

void R10DataModule::LimparLegendaGeral()
{
    m_legendaGeral.clear();
    recarregarLegendaGeral();
}

void R10DataModule::IncluirLegendaGeral(const QString &descricao, const QString &ph)
{
    // A known description returns before the reload, so the data set is not touched.
    for (const auto &row : std::as_const(m_legendaGeral)) {
        if (row.first == descricao)
            return;
    }
    m_legendaGeral.append({descricao, ph});
    recarregarLegendaGeral();
}

void R10DataModule::recarregarTotalGeral()
{
    db::QueryResult result = emptyResult({{QStringLiteral("status"), QMetaType::fromType<QString>()},
                                          {QStringLiteral("quantidade"), QMetaType::fromType<double>()}});
    for (const auto &row : std::as_const(m_totalGeral))
        result.rows.append(QVariantList{row.first, row.second});
    // The list holds the real totals; the data set is a copy replaced as a whole after each
    // change.
    CDS_TotalGeral.close();
    CDS_TotalGeral.load(result);
}

void R10DataModule::recarregarLegendaGeral()
{
    db::QueryResult result = emptyResult({{QStringLiteral("descricao"), QMetaType::fromType<QString>()},
                                          {QStringLiteral("ph"), QMetaType::fromType<QString>()}});
    // A null range is stored as a null variant of string type, which keeps it distinct from an
    // empty text.
    for (const auto &row : std::as_const(m_legendaGeral))
        result.rows.append(QVariantList{row.first, row.second.isNull()
                                                       ? QVariant(QMetaType::fromType<QString>())
                                                       : QVariant(row.second)});
    // The sort order set on the data set is read before closing and put back after loading, so it
    // survives each reload. With none set, rows stay in list order.
    const QString ordem = CDS_LegendaGeral.indexFieldNames();
    CDS_LegendaGeral.close();
    CDS_LegendaGeral.load(result);
    if (!ordem.isEmpty())
        CDS_LegendaGeral.setIndexFieldNames(ordem);
}
