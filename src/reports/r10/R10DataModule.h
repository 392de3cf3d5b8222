#pragma once

#include "db/dataset.h"
#include "db/query.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The data chains of the pH register of half carcasses: every query with its in-memory data set,
// under the names the report's bands and handlers use, and the two data sets the report fills while
// it prints (grand totals and general legend). Runs on the library's main connection, where the
// staging lists live. Both versions of the window (11 and 6) use it unchanged; the window owns its
// filters and passes them in, nothing here looks at widgets.
class R10DataModule : public QObject
{
    Q_OBJECT
public:
    // Staging keys of ORVEN.CLAUSULA_IN read by the report's queries.
    static constexpr int ChaveCamaras = 2;
    static constexpr int ChaveProcedencias = 3;
    static constexpr int ChaveLotes = 4;
    static constexpr int ChaveHabilitacoes = 5; // pH destination of every reading of the report
    static constexpr int ChaveAnomalias = 6;    // every anomaly code of every reading of the report

    // The values one run binds into the queries.
    struct Filtros
    {
        double idLinhaProducao = 0;
        QDate dataAbate;
        int situacao = 2; // 0 "Conforme", 1 "Não Conforme", 2 "Todas"
        int filtrarCamara = 0;
        int filtrarProcedencia = 0;
        int filtrarLote = 0;
    };

    explicit R10DataModule(db::Connection &connection, QObject *parent = nullptr);
    ~R10DataModule() override;

    // The stored text of a query of this report (resource :/reports/r10/<name>.sql).
    static QString storedSql(const QString &queryName);

    db::Query Q_LinhaProducao;
    db::DataSet cds_LinhaProducao;
    db::Query Q_Relatorio;
    db::DataSet cds_Relatorio;
    db::Query Q_RelatorioItem;
    db::DataSet cds_RelatorioItem;
    db::Query Q_Lotes;
    db::DataSet cds_lotes;
    db::Query Q_Total;
    db::DataSet CDS_Total;
    db::Query Q_Legenda;
    db::DataSet CDS_Legenda;
    db::Query qLegendaAnomalias;
    db::DataSet cdsLegendaAnomalias;
    db::Query Q_Anomalias;
    // Filled while the report prints; emptied at every report start.
    db::DataSet CDS_TotalGeral;   // status, quantidade
    db::DataSet CDS_LegendaGeral; // descricao, ph

    // The production lines the user may report on, the current company's first.
    void AbrirLinhaProducao();

    // ImprimiDataEmissao of a company: DATA_EMISSAO_RELATORIO equal to 1; a missing row or a null reads
    // as false.
    bool LerImprimiDataEmissao(double codigoEmpresa);

    // The master: one row per chamber opening of the line and date that has a reading passing the
    // filters, ordered by chamber.
    void AbrirRelatorio(const Filtros &filtros);

    // The readings of every opening of cds_Relatorio in one query, rebuilt from the stored text with
    // the master's opening and chamber ids, linked to the master on opening and chamber. The master
    // is left on its first row.
    void AbrirRelatorioItem(const Filtros &filtros);

    // The lots of every opening of the run in one query, linked to the master on the chamber: at any
    // moment cds_lotes holds the lots of all openings of the chamber on which cds_Relatorio stands.
    // Needs AbrirRelatorioItem first (the run's opening and chamber ids).
    void AbrirLotes(const Filtros &filtros);

    // The status totals and the destinations' pH limits of the chamber on which cds_Relatorio stands,
    // over every opening of that chamber in the run (a chamber opened twice on the day counts the
    // readings listed under both openings).
    void AbrirTotal(const Filtros &filtros);
    void AbrirLegenda();

    static inline const QString SituacaoAprovadas = QStringLiteral("Número de Carcaças Aprovadas:");
    static inline const QString PhAceitoMaturacao = QStringLiteral("pH Aceito Maturacao");
    // The current status row of CDS_Total counts rejected half carcasses whose conforms-to text is
    // also counted among the approved ones: the row that must be told apart from its twin.
    bool totalReprovadoDestacado() const;
    // True when the chamber's legend has destinations of openings with and without maturation: its
    // rows then say which kind each limit is for.
    bool legendaMisturaMaturacao() const { return m_legendaMisturaMaturacao; }
    // The description a chamber legend row prints: with " com Maturação" or " sem Maturação" when the
    // legend mixes both kinds, as it is otherwise.
    QString descricaoLegenda(const QString &descricao) const;

    // Restages keys 5 and 6 from every reading of the report: the pH destination's code under key 5
    // (a failure ends the staging with the database's error) and each anomaly code under key 6 (an
    // item that cannot be stored is skipped).
    void PrepararAnomalias(const Filtros &filtros);
    // One value with its quantity under a staging key, in its own statement.
    static void InserirClausulaQtde(int chave, const QString &texto, double quantidade);

    void AbrirLegendaAnomalias();

    // Grand totals and general legend. A status or description is matched whole and case-sensitively
    // and kept at any length; rows keep the order in which they first appeared.
    void LimparTotalGeral();
    void SomarTotalGeral(const QString &status, double quantidade);
    void LimparLegendaGeral();
    // Adds the description with its range unless it is already there (the first range is kept).
    void IncluirLegendaGeral(const QString &descricao, const QString &ph);

    // The opening ids of the run, chamber by chamber (from the master, never from typed text).
    QList<qint64> aberturasDaCamara(qint64 idCamara) const { return m_aberturasPorCamara.value(idCamara); }

    // Restriction of a column to a list of ids: "COL IN (1, 2)", split into lists of at most 1,000
    // joined by OR; "COL IN (NULL)" for no id.
    static QString listaNumeros(const QList<qint64> &valores, const QString &coluna);

private:
    void bindFiltrosItem(db::Query &query, const Filtros &filtros);
    void recarregarTotalGeral();
    void recarregarLegendaGeral();
    qint64 camaraAtual() const;

    QString m_sqlRelatorioItem;
    QString m_sqlLotes;
    QString m_sqlTotal;
    QString m_sqlLegenda;
    QList<qint64> m_aberturas; // of the run, in the master's order, each once
    QList<qint64> m_camaras;
    QHash<qint64, QList<qint64>> m_aberturasPorCamara;
    QSet<QString> m_statusAprovadoEReprovado;
    bool m_legendaMisturaMaturacao = false;
    QList<QPair<QString, double>> m_totalGeral;
    QList<QPair<QString, QString>> m_legendaGeral;
};
