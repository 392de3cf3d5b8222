/*
 * Lets the user pick one or several rows of a statement and returns their result field as a list
 * of strings. The opener fills parametrosPesquisa; Open then builds the query, binds the grid and
 * blocks in exec(). Searches rebuild the query from the same record, so it must stay intact while
 * the dialog is up. The Ativo and Inativo boxes add a condition on the active field, and two
 * flags, m_showing and vAtualizandoCheck, keep searches started by opening or by a box from
 * closing the dialog.
 */
#include "C_PesquisaGlobal7Report.h"

#include "busycursor.h"
#include "db/error.h"
#include "library/U_Global_Library.h"
#include "library/eventhandler.h"
#include "library/formlook.h"
#include "library/libraryinstanceregistrar.h"
#include "library/messages.h"
#include "lookuplogging.h"
#include "lookuplook.h"
#include "ui_C_PesquisaGlobal7Report.h"

#include <QScopeGuard>

using lookup::SearchClause;

TF_PesquisaGlobal7Report *F_PesquisaGlobal7Report = nullptr;

namespace {

// The dialog is built on Global_Library's connection, so Global_Library must exist first; release
// also clears the pointer.
const library::LibraryInstanceRegistrar registrar(
    library::LibraryInstanceRegistrar::PesquisaGlobal7Report,
    [] { F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(Global_Library->DBXConnection); },
    [] {
        delete F_PesquisaGlobal7Report;
        F_PesquisaGlobal7Report = nullptr;
    });

const QColor SelectedRowBackground(10, 36, 106);

int itemIndex(const QVariant &position, int count)
{
    bool ok = false;
    const int index = position.toInt(&ok) - 1;
    // An unset or non-numeric position fails the conversion and selects nothing. Position 3 of 5
    // gives index 2, while 0 and 6 give -1.
    return ok && index >= 0 && index < count ? index : -1;
}

} // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(db::Connection &connection, QWidget *parent)
    : LookupDialog(connection, parent), ui(std::make_unique<Ui::TF_PesquisaGlobal7Report>())
{
    ui->setupUi(this);
    ui->B_Tabela->setVisible(false);
    using library::FormLook;
    const std::pair<QToolButton *, FormLook::Glyph> tickButtons[] = {
        {ui->b_SelecionarTodos, FormLook::Glyph::SelectAll},
        {ui->b_DesmarcarTodos, FormLook::Glyph::ClearAll},
        {ui->b_InverterSelecao, FormLook::Glyph::InvertSelection}};
    for (const auto &[button, glyph] : tickButtons) {
        button->setIcon(FormLook::icon(glyph));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Without focus of their own, the tick buttons leave the keyboard in the grid or the
        // search box when clicked.
        button->setFocusPolicy(Qt::NoFocus);
    }
    ui->ComboBox2->addItems(SearchClause::operators());
    lookup::applyLookupLook(this, ui->B_OK, ui->B_Cancela, ui->B_Localiza, ui->ComboBox2);

    cdsMain.setQuery(&query);
    DataSource1.setDataSet(&cdsMain);
    DataSource1.setColumns(GridColumns);
    DataSource1.setRowColours([this](int row) { return cxGrid1DBTableView1CustomDrawCell(row); });
    ui->cxGrid1->setDataSetModel(&DataSource1);
    QPalette palette = ui->cxGrid1->palette();
    // Setting the inactive group too keeps the selected row in the same colours while the focus is
    // in the search box.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, SelectedRowBackground);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    ui->cxGrid1->setPalette(palette);

    wireSearchPanel({ui->B_OK, ui->B_Cancela, ui->B_Localiza, ui->Word_Search, ui->ComboBox1, ui->ComboBox2,
                     ui->RadioMinuscula, ui->RadioIdentico, ui->cxGrid1});
    using library::EventHandler;
    // toggled also fires when code calls setChecked, so FormShow can reach these handlers as well
    // as the user.
    connect(ui->chkAtivos, &QCheckBox::toggled, this, EventHandler::wrap(this, [this] { chkAtivosClick(); }));
    connect(ui->chkInativos, &QCheckBox::toggled, this,
            EventHandler::wrap(this, [this] { chkInativosClick(); }));
    connect(ui->cxGrid1, &QAbstractItemView::doubleClicked, this,
            EventHandler::wrap(this, [this] { cxGrid1DBTableView1DblClick(); }));
    connect(ui->b_SelecionarTodos, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { b_SelecionarTodosClick(); }));
    connect(ui->b_DesmarcarTodos, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { b_DesmarcarTodosClick(); }));
    connect(ui->b_InverterSelecao, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { b_InverterSelecaoClick(); }));

    resetParametrosPesquisa();
}

TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report() = default;

void TF_PesquisaGlobal7Report::resetParametrosPesquisa()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// No list means the user cancelled; an empty list means OK with no row to return, or with nothing
// ticked among several rows.
std::optional<QStringList> TF_PesquisaGlobal7Report::Open(std::source_location origin)
{
    // The statement comes from parametrosPesquisa, filled by whoever opens the dialog.
    query.setOrigin(origin);
    std::optional<QStringList> list;
    try {
        m_multiple = parametrosPesquisa.utilizaMultiplasSelecao;
        ui->pnlMultiplasSelecao->setVisible(m_multiple);
        // An opener that names no active field gets ATIVO as soon as the statement's text contains
        // it in upper or lower case; this also brings up the strip with the two boxes.
        if (parametrosPesquisa.nomeCampoAtivo.isEmpty() &&
            parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        // The strip's visibility doubles as state: bindGrid, the search and the row colours ask
        // activeStripShown(), so it has to be settled before they run.
        ui->pnlAtivo->setVisible(!parametrosPesquisa.nomeCampoAtivo.isEmpty());

        rebuildQuery();
        cdsMain.close();
        cdsMain.open();

        ui->B_Localiza->setVisible(true);
        ui->Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        bindGrid();
        // Must follow bindGrid, which refills the box without the active and tick fields.
        // DefaultField counts what remains: with CODIGO, NOME, ATIVO and the strip shown, 2
        // selects NOME.
        ui->ComboBox1->setCurrentIndex(itemIndex(parametrosPesquisa.DefaultField, ui->ComboBox1->count()));
        ui->ComboBox2->setCurrentIndex(itemIndex(parametrosPesquisa.DefaultOperator, ui->ComboBox2->count()));
        m_searchMode = true;

        if (exec() == QDialog::Accepted) {
            list = QStringList();
            if (m_multiple) {
                // A single row is taken whether or not it is ticked, since confirming it can mean
                // nothing else.
                if (cdsMain.recordCount() == 1) {
                    cdsMain.first();
                    list->append(resultText());
                } else {
                    // The field is fetched once and reads whichever record is current, so the loop
                    // only has to move the cursor. Records count from 1.
                    const db::Field selection = cdsMain.fieldByName(SelectionField);
                    for (int row = 1; row <= cdsMain.recordCount(); ++row) {
                        cdsMain.moveTo(row);
                        if (selection.asInteger() == 1)
                            list->append(resultText());
                    }
                }
            } else if (!cdsMain.isEmpty()) {
                list->append(resultText());
            }
        }
    } catch (const std::exception &e) {
        // The pickers treat a lookup that could not open like a cancel; the user sees nothing.
        qCInfo(lookup::lcLookup) << "lookup closed without a list:" << e.what();
    }
    // Reached after OK, cancel and a caught failure alike, so the next opener of this shared
    // dialog does not inherit the record.
    resetParametrosPesquisa();
    cdsMain.close();
    return list;
}

QString TF_PesquisaGlobal7Report::resultText() const
{
    // With multiple selection the result sits one field further on, because the statement carries
    // the tick field as well.
    const db::Field field = cdsMain.field(m_multiple ? ResultField + 1 : ResultField);
    // An empty result field raises an error that Open catches and logs, so it does not reach the
    // opener.
    if (field.isNull())
        throw db::Error(QStringLiteral("O campo %1 está vazio.").arg(field.name()));
    return field.asString();
}

// Starts again from the opener's statement, dropping the search and active conditions of the
// previous run; otherwise they would pile up with each search.
void TF_PesquisaGlobal7Report::rebuildQuery()
{
    query.sql() = {QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                   SearchClause::WhereMarker, SearchClause::OrderByMarker};
}

// Maps the statement's fields to a fixed set of grid columns and fills the search field box. With
// multiple selection field i goes to column i; otherwise it goes to column i + 1 and column 0
// stays out of sight.
void TF_PesquisaGlobal7Report::bindGrid()
{
    const QString activeName = parametrosPesquisa.nomeCampoAtivo;
    DataSource1.setColumns(GridColumns);
    DataSource1.setCheckColumn(m_multiple ? TickColumn : -1);
    // This column is never shown; it is bound so that the row colouring can read the active flag
    // from it.
    if (activeStripShown())
        DataSource1.bindColumn(ActiveColumn, cdsMain.fieldIndex(activeName));

    ui->ComboBox1->clear();
    ui->ComboBox1->addItems(cdsMain.fieldNames());
    int activeItem = -1;
    int selectionItem = -1;
    for (int i = 0; i < ui->ComboBox1->count(); ++i) {
        const QString name = ui->ComboBox1->itemText(i).toUpper();
        // The field name is upper-cased but activeName is not, so the opener has to give it in
        // upper case.
        if (!activeName.isEmpty() && name == activeName)
            activeItem = i;
        if (m_multiple) {
            if (name == SelectionField)
                selectionItem = i;
            DataSource1.bindColumn(i, i);
        } else {
            DataSource1.bindColumn(i + 1, i);
        }
    }
    if (activeItem >= 0) {
        ui->ComboBox1->removeItem(activeItem);
        // Removing an item moves the later ones up: with the active field at 2 and the tick field
        // at 4, the tick field is now at 3.
        if (selectionItem > activeItem)
            --selectionItem;
    }
    // Taken after the active field has left the box but before the tick field does. Three fields
    // with ATIVO last give n = 2 and show columns 1 and 2; a tick field in front gives n = 3 and
    // columns 0 to 2. The count fits the columns when the active field comes last in the
    // statement.
    const int n = ui->ComboBox1->count();
    for (int column = 0; column < GridColumns; ++column) {
        const bool shown = m_multiple ? column < n : column >= 1 && column <= n;
        DataSource1.setColumnVisible(column, shown && column != ActiveColumn);
    }
    if (m_multiple)
        DataSource1.setCaption(TickColumn, QString());
    ui->cxGrid1->setAutoColumnWidth(n <= 3);
    // Left until now because n had to include the tick field's column; ticks are not something to
    // search by.
    if (selectionItem >= 0)
        ui->ComboBox1->removeItem(selectionItem);
}

bool TF_PesquisaGlobal7Report::activeStripShown() const
{
    // isHidden() tells whether the strip itself was hidden. isVisible() would be false as long as
    // the dialog is not on screen, and bindGrid asks before exec().
    return !ui->pnlAtivo->isHidden();
}

void TF_PesquisaGlobal7Report::FormShow()
{
    m_showing = true;
    // Cleared by a guard so that a failing search cannot leave the flag set, which would stop
    // later searches from confirming a single match.
    const auto shown = qScopeGuard([this] { m_showing = false; });
    vAtualizandoCheck = false;
    // Each opening starts with active rows only, whatever the boxes held last time. A box that
    // changes here triggers a search of its own before the one below.
    ui->chkAtivos->setChecked(true);
    ui->chkInativos->setChecked(false);
    ui->Word_Search->setFocus();
    ui->Word_Search->selectAll();
    B_LocalizaClick();
}

// Rebuilds the statement, adds the typed search and then the active condition, and reloads. The
// fields stay the same, so the bindings made by bindGrid remain valid and are not renewed.
void TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    if (activeStripShown() && !ui->chkAtivos->isChecked() && !ui->chkInativos->isChecked()) {
        library::Messages::information(
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), this);
        return;
    }
    SearchClause::requireField(ui->ComboBox1->currentText());
    const lookup::BusyCursor busy;
    rebuildQuery();
    // a blank search has no WHERE line for the active flag to join
    const QString join = applySearch() ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    if (activeStripShown()) {
        const bool active = ui->chkAtivos->isChecked();
        const bool inactive = ui->chkInativos->isChecked();
        const QString &name = parametrosPesquisa.nomeCampoAtivo;
        // With a blank search and only Ativo ticked, the added line is " WHERE ATIVO = 1 "; after
        // a typed search it begins with " AND ". Both boxes ticked means no condition on the flag.
        if (active && !inactive)
            query.sql().append(join + name + QStringLiteral(" = 1 "));
        else if (inactive && !active)
            query.sql().append(join + name + QStringLiteral(" = 0 "));
        else
            query.sql().append(QString());
    }
    cdsMain.close();
    cdsMain.open();

    // Changing a box only refreshes the rows: even a single match must not confirm the dialog
    // under the user.
    if (vAtualizandoCheck || cdsMain.isEmpty())
        return;
    cdsMain.first();
    // A single match is confirmed at once, but not while the dialog is opening, when the user has
    // yet to ask for anything.
    if (cdsMain.recordCount() == 1 && !m_showing)
        B_OKClick();
}

void TF_PesquisaGlobal7Report::searchFromActiveBox()
{
    vAtualizandoCheck = true;
    // The guard resets the flag even if the search throws.
    const auto done = qScopeGuard([this] { vAtualizandoCheck = false; });
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::chkAtivosClick()
{
    searchFromActiveBox();
}

void TF_PesquisaGlobal7Report::chkInativosClick()
{
    searchFromActiveBox();
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick()
{
    if (!cdsMain.isActive() || cdsMain.isEmpty())
        return;
    // Open collects ticked rows, so the double-clicked row has to be ticked before OK. Rows ticked
    // earlier stay ticked and are returned with it.
    if (m_multiple) {
        cdsMain.edit();
        cdsMain.setValue(SelectionField, 1);
        cdsMain.post();
    }
    B_OKClick();
}

void TF_PesquisaGlobal7Report::tickRows(Tick tick)
{
    if (!cdsMain.isActive() || cdsMain.isEmpty())
        return;
    // The loop walks the data set's own cursor, so the user's row is remembered here and restored
    // at the end.
    const int remembered = cdsMain.recNo();
    const db::Field selection = cdsMain.fieldByName(SelectionField);
    for (int row = 1; row <= cdsMain.recordCount(); ++row) {
        cdsMain.moveTo(row);
        // Tick::All keeps this 1. Invert turns 0 into 1 and any other value into 0.
        int value = 1;
        if (tick == Tick::None)
            value = 0;
        else if (tick == Tick::Invert)
            value = selection.asInteger() == 0 ? 1 : 0;
        cdsMain.edit();
        cdsMain.setValue(selection.index(), value);
        cdsMain.post();
    }
    cdsMain.moveTo(remembered);
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick()
{
    tickRows(Tick::All);
}

void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick()
{
    tickRows(Tick::None);
}

void TF_PesquisaGlobal7Report::b_InverterSelecaoClick()
{
    tickRows(Tick::Invert);
}

lookup::DataSetTableModel::CellColours
TF_PesquisaGlobal7Report::cxGrid1DBTableView1CustomDrawCell(int row) const
{
    // recNo() counts from 1 and grid rows from 0, so record 3 is row 2. The current row comes
    // first and hides the active colouring.
    if (cdsMain.isActive() && row == cdsMain.recNo() - 1)
        return {Qt::white, SelectedRowBackground};
    // Without the strip no active flag was asked for, so all other rows are black; with it, rows
    // whose flag is not 1 turn red.
    if (DataSource1.displayText(row, ActiveColumn) == QLatin1String("1") || !activeStripShown())
        return {Qt::black, QColor()};
    return {Qt::red, QColor()};
}

void TF_PesquisaGlobal7Report::done(int result)
{
    // Closing other than with OK leaves the record ready for the next picker.
    if (result != QDialog::Accepted)
        resetParametrosPesquisa();
    // Runs after the reset, so the record is already clear when exec() returns to Open; after OK,
    // Open does the reset itself.
    QDialog::done(result);
}
