#pragma once

#include "TParametrosPesquisa.h"
#include "lookupdialog.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <source_location>

namespace db {
class Connection;
}

namespace Ui {
class TF_PesquisaGlobal7Report;
}

// The lookup behind the report filter pickers: the rows of the caller's SELECT with a tick box each,
// the search panel of the single-selection pick list, "Ativos" / "Inativos" boxes over the active-flag
// column, inactive rows in red. The caller fills parametrosPesquisa and calls Open; every use ends
// with the record back at its reset values.
class TF_PesquisaGlobal7Report : public lookup::LookupDialog
{
    Q_OBJECT
public:
    static inline const QString SelectionField = QStringLiteral("SEL");
    // Grid columns: the tick box, nine data columns, the hidden active flag.
    static constexpr int TickColumn = 0;
    static constexpr int ActiveColumn = 10;
    static constexpr int GridColumns = 11;

    explicit TF_PesquisaGlobal7Report(db::Connection &connection, QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    // Blocks until the dialog closes. Returns the chosen rows' values as texts, or no list when the
    // user cancelled or the dialog could not open; never throws and shows no message of its own.
    std::optional<QStringList> Open(std::source_location origin = std::source_location::current());

    // Handlers (the search panel's are LookupDialog's).
    void FormShow() override;
    void B_LocalizaClick() override;
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    lookup::DataSetTableModel::CellColours cxGrid1DBTableView1CustomDrawCell(int row) const;

    void resetParametrosPesquisa();

    TParametrosPesquisa parametrosPesquisa;
    // 0-based offset of the result column among the data columns.
    int ResultField = 0;
    bool vAtualizandoCheck = false;

protected:
    void done(int result) override;

private:
    enum class Tick
    {
        All,
        None,
        Invert
    };

    bool activeStripShown() const;
    void rebuildQuery();
    void search(bool singleMatchRule);
    void searchFromActiveBox();
    void tickRows(Tick tick);
    void bindGrid();
    QString resultText() const;

    std::unique_ptr<Ui::TF_PesquisaGlobal7Report> ui;
    bool m_multiple = false;
    // While the dialog is being shown, a single match only positions the cursor.
    bool m_showing = false;
};

// The library-wide instance, created at start-up and freed by LibExit.
extern TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report;
