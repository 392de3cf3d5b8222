#pragma once

#include "db/dataset.h"
#include "db/query.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The data chains of the cooling-chamber mapping report: every query with its in-memory data set,
// under the names the report's bands and handlers use. Runs on the library's main connection (the
// staging lists it writes live in that session). The window owns its filters and flags and passes
// them in; nothing here looks at widgets.
//
// Version 6 of the window differs only in its summary query (a chamber condition put in place of a
// marker at every run, AbrirResumoV6); everything else is shared.
class R08DataModule : public QObject
{
    Q_OBJECT
public:
    enum class Version
    {
        V8,
        V6
    };

    // Values the window keeps from the company of the first production line.
    struct ParametrosEmpresa
    {
        bool ImprimiDataEmissao = false;
        int considerar_carcaca_A_AB = 0;
    };

    // Staging keys of ORVEN.CLAUSULA_IN read by the report's queries.
    static constexpr int ChaveCamaras = 1;
    static constexpr int ChaveClassificacoes = 5;
    static constexpr int ChaveAnomalias = 6;
    static constexpr int ChaveConformePara = 7;

    // Marker of the version 6 summary query where the chamber condition goes.
    static inline const QString FiltroIdCamaras = QStringLiteral("/*FILTRO_ID_CAMARAS*/");

    explicit R08DataModule(db::Connection &connection, Version version = Version::V8,
                           QObject *parent = nullptr);
    ~R08DataModule() override;

    Version version() const { return m_version; }

    // The stored text of a query of this report (resource :/reports/r08/<name>.sql).
    static QString storedSql(const QString &queryName);

    db::Query Q_LinhaProducao;
    db::DataSet cds_LinhaProducao;
    db::Query Q_Relatorio;
    db::DataSet cds_Relatorio;
    db::Query Q_Classificado;
    db::DataSet cds_classificado;
    db::Query Q_Lotes;
    db::DataSet cds_lotes;
    db::Query Q_Resumo;
    db::DataSet cds_Resumo;
    db::Query Q_Legenda;
    db::DataSet cds_Legenda;
    db::Query Q_LegendaAnomallias;
    db::DataSet cds_LegendaAnomalias;
    db::Query Q_ConformePara;
    db::DataSet cds_ConformePara;

    // The production lines the user may report on, the current company's first.
    void AbrirLinhaProducao();

    // Reads ORVEN_PEC.PARAMETROS of a company; a missing row or null values read as 0.
    ParametrosEmpresa LerParametrosEmpresa(double codigoEmpresa);

    // Stages the chamber box (key 1): every non-blank line as a whole number, in box order. A line that
    // is not one throws db::Error naming it; the lines before it stay staged. Returns the codes staged.
    static QList<int> PrepararFiltroCamaras(const QStringList &linhas);

    // The master: one row per chamber (and opening, and lot date) for the line and slaughter date.
    void AbrirRelatorio(double idLinhaProducao, QDate dataAbate, int filtrarProcedencia, int filtrarLote);

    // The carcass sides of every chamber of cds_Relatorio in one query, linked to the master on
    // ID_CAMARA. The chamber restriction is rebuilt from the stored text at every call with the
    // master's chamber ids; the master is left on its first row.
    void AbrirClassificados(double idLinhaProducao, QDate dataAbate, int filtrarProcedencia, int filtrarLote);

    // The lots of every chamber of cds_Relatorio in one query, linked to the master on ID_CAMARA:
    // the distinct lots of the carcass sides the detail lists for that chamber (same selection and
    // filters as AbrirClassificados). The master stays on its row.
    void AbrirLotes(double idLinhaProducao, QDate dataAbate, int filtrarProcedencia, int filtrarLote);

    // The summary (version 8: chamber filter of key 1).
    void AbrirResumo(double idLinhaProducao, QDate dataAbate, int filtrarProcedencia, int filtrarLote);

    // Version 6: the summary rebuilt from sqlResumoOriginal (the text saved when the window was shown);
    // with chamber codes the marker becomes a condition on them, without it stays a comment.
    void AbrirResumoV6(const QString &sqlResumoOriginal, const QList<int> &codigosCamara,
                       double idLinhaProducao, QDate dataAbate, int filtrarProcedencia, int filtrarLote);

    // Stages the legends from every row of cds_Resumo: classifications (key 5), anomaly codes (key 6)
    // and "Conforme Para" items (key 7). Never fails because of the texts' content.
    void PrepararLegendas();

    // Reopens cds_Legenda, cds_LegendaAnomalias and cds_ConformePara, in that order.
    void AbrirLegendas();

    // Items of a comma-separated ANOMALIAS or STATUS text (ItemSplitter::SepararItens).
    static QStringList SepararItens(const QString &texto);

private:
    void bindRunParameters(db::Query &query, double idLinhaProducao, QDate dataAbate, int filtrarProcedencia,
                           int filtrarLote);

    // Distinct ID_CAMARA of cds_Relatorio in master order; leaves the master past its last row.
    QList<qint64> camarasDoRelatorio();

    Version m_version;
    QString m_sqlClassificado; // the detail's template, with the comparison on :ID_CAMARA
    QString m_sqlLotes;        // the lots' template, the same comparison
};
