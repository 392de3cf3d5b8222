/*
 * Shows the rows of a caller's SELECT in a modal grid and returns one field of the confirmed row.
 * Open wraps the statement, loads it through reopen and blocks in exec(); meanwhile the search
 * button and title clicks edit the same query lines and call reopen again. Rows travel from query
 * through cdsMain and DataSource1 to the grid.
 */
#include "C_PesquisaGlobal7.h"

#include "busycursor.h"
#include "db/error.h"
#include "library/U_Global_Library.h"
#include "library/eventhandler.h"
#include "library/libraryinstanceregistrar.h"
#include "lookuplook.h"
#include "ui_C_PesquisaGlobal7.h"

#include <QScopeGuard>

using lookup::SearchClause;

TF_PesquisaGlobal7 *F_PesquisaGlobal7 = nullptr;

namespace {

// Creation dereferences Global_Library, so that object must exist before the first lambda runs.
// The second resets the pointer so that nothing keeps the address of a deleted dialog.
const library::LibraryInstanceRegistrar registrar(
    library::LibraryInstanceRegistrar::PesquisaGlobal7,
    [] { F_PesquisaGlobal7 = new TF_PesquisaGlobal7(Global_Library->DBXConnection); },
    [] {
        delete F_PesquisaGlobal7;
        F_PesquisaGlobal7 = nullptr;
    });

// A 1-based position outside the list leaves the box without a selection.
int itemIndex(int position, int count)
{
    // Position 3 of 5 gives index 2; 0 and 6 both give -1.
    return position >= 1 && position <= count ? position - 1 : -1;
}

} // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(db::Connection &connection, QWidget *parent)
    : LookupDialog(connection, parent), ui(std::make_unique<Ui::TF_PesquisaGlobal7>())
{
    ui->setupUi(this);
    ui->B_Tabela->setVisible(false);
    ui->ComboBox2->addItems(SearchClause::operators());
    lookup::applyLookupLook(this, ui->B_OK, ui->B_Cancela, ui->B_Localiza, ui->ComboBox2);

    cdsMain.setQuery(&query);
    DataSource1.setDataSet(&cdsMain);
    ui->DBGrid1->setDataSetModel(&DataSource1);

    wireSearchPanel({ui->B_OK, ui->B_Cancela, ui->B_Localiza, ui->Word_Search, ui->ComboBox1, ui->ComboBox2,
                     ui->RadioMinuscula, ui->RadioIdentico, ui->DBGrid1});
    using library::EventHandler;
    connect(ui->DBGrid1, &lookup::DataSetGridView::titleClicked, this,
            [this](int column) { EventHandler::run(this, [&] { DBGrid1TitleClick(column); }); });
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this,
            EventHandler::wrap(this, [this] { DBGrid1DblClick(); }));
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7() = default;

QVariant TF_PesquisaGlobal7::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField, std::source_location origin)
{
    query.setOrigin(origin);
    cdsMain.close();
    // Closes the rows on every way out, exceptions included. The result is copied into a QVariant
    // before this runs.
    const auto closeRows = qScopeGuard([this] { cdsMain.close(); });

    QStringList &lines = query.sql();
    // The caller's SELECT becomes a subquery, so a search condition or an order can be added
    // around it whatever clauses it has itself.
    lines = {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), SearchClause::WhereMarker,
             SearchClause::OrderByMarker};
    if (!OrderField.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + SearchClause::quoteIdentifier(OrderField.trimmed()));
    // A search in an earlier opening may have left bindings that the new statement has no place
    // for.
    query.clearBindings();
    // The rows must be open before the panel is set up, since ComboBox1 is filled from their field
    // names.
    reopen();

    if (Style == pgWordSearch) {
        ui->B_Localiza->setVisible(true);
        ui->Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ui->ComboBox1->clear();
        ui->ComboBox1->addItems(cdsMain.fieldNames());
        int rowIdItem = -1;
        for (int i = 0; i < ui->ComboBox1->count(); ++i) {
            if (ui->ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID"))
                rowIdItem = i;
        }
        // Selected while ROWID is still listed, because DefaultField counts it. With ROWID, CODE,
        // NAME and DefaultField 2, CODE is at index 1; removing ROWID moves it to 0 and the combo
        // box keeps it selected.
        const int selected = itemIndex(DefaultField, ui->ComboBox1->count());
        ui->ComboBox1->setCurrentIndex(selected);
        if (rowIdItem >= 0) {
            ui->ComboBox1->removeItem(rowIdItem);
            // The row address was the preselected field: the search starts without one.
            if (selected == rowIdItem)
                ui->ComboBox1->setCurrentIndex(-1);
        }
        ui->ComboBox2->setCurrentIndex(itemIndex(DefaultOperator, ui->ComboBox2->count()));
        // FormShow reads this to place the focus, so it is set before exec().
        m_searchMode = true;
    } else {
        ui->B_Localiza->setVisible(false);
        ui->Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        m_searchMode = false;
    }

    const bool ok = exec() == QDialog::Accepted;
    if (!ok)
        return {};
    const QVariant value = cdsMain.currentValue(cdsMain.field(ResultField - 1).index());
    return value.isNull() ? QVariant() : value;
}

// Each open in this class goes through here, so the columns are bound again after every change of
// the statement.
void TF_PesquisaGlobal7::reopen()
{
    cdsMain.close();
    cdsMain.open();
    cdsMainAfterOpen();
}

// No match leaves the dialog open for another try, two or more leave the user on the first row,
// and exactly one is confirmed at once as if OK had been pressed.
void TF_PesquisaGlobal7::B_LocalizaClick()
{
    SearchClause::requireField(ui->ComboBox1->currentText());
    const lookup::BusyCursor busy;
    applySearch();
    reopen();

    if (cdsMain.isEmpty())
        return;
    cdsMain.first();
    if (cdsMain.recordCount() >= 2)
        return;
    B_OKClick();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
{
    // A column without a field gives a negative index, which must not reach fieldDefs().at().
    const int field = DataSource1.boundField(column);
    if (field < 0 || field >= cdsMain.fieldCount())
        return;
    const lookup::BusyCursor busy;
    SearchClause::setOrderTail(query.sql(),
                               QStringLiteral("ORDER BY ") +
                                   SearchClause::quoteIdentifier(cdsMain.fieldDefs().at(field).name));
    reopen();
}

void TF_PesquisaGlobal7::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal7::FormShow()
{
    if (m_searchMode) {
        ui->Word_Search->setFocus();
        ui->Word_Search->selectAll();
    } else {
        ui->DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    DataSource1.bindEveryField();
    // Only the grid column is hidden; the ROWID field stays in the data set, so ResultField may
    // still point to it.
    for (int c = 0; c < DataSource1.columnCount(); ++c)
        DataSource1.setColumnVisible(c, cdsMain.fieldDefs().at(c).name.toUpper() != QLatin1String("ROWID"));
}
