#include "C_PesquisaGlobal7.h"

#include "busycursor.h"
#include "db/error.h"
#include "library/U_Global_Library.h"
#include "library/eventhandler.h"
#include "library/libraryinstanceregistrar.h"
#include "lookuplook.h"
#include "lookupmenus.h"
#include "ui_C_PesquisaGlobal7.h"

#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>

using lookup::SearchClause;

TF_PesquisaGlobal7 *F_PesquisaGlobal7 = nullptr;

namespace {

const library::LibraryInstanceRegistrar registrar(
    library::LibraryInstanceRegistrar::PesquisaGlobal7,
    [] { F_PesquisaGlobal7 = new TF_PesquisaGlobal7(Global_Library->DBXConnection); },
    [] {
        delete F_PesquisaGlobal7;
        F_PesquisaGlobal7 = nullptr;
    });

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A 1-based position outside the list leaves the box without a selection.
int itemIndex(int position, int count)
{
    return position >= 1 && position <= count ? position - 1 : -1;
}

} // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(db::Connection &connection, QWidget *parent)
    : QDialog(parent), query(connection), ui(std::make_unique<Ui::TF_PesquisaGlobal7>())
{
    ui->setupUi(this);
    ui->B_Tabela->setVisible(false);
    ui->ComboBox2->addItems(SearchClause::operators());
    lookup::applyLookupLook(this, ui->B_OK, ui->B_Cancela, ui->B_Localiza, ui->ComboBox2);

    cdsMain.setQuery(&query);
    DataSource1.setDataSet(&cdsMain);
    ui->DBGrid1->setDataSetModel(&DataSource1);

    const lookup::LookupMenus menus = lookup::createLookupMenus(this);
    PopupMenu1 = menus.PopupMenu1;
    PopupMenu2 = menus.PopupMenu2;
    Pesquisar1 = menus.Pesquisar1;
    OK1 = menus.OK1;
    Cancela1 = menus.Cancela1;
    Localizar1 = menus.Localizar1;

    using library::EventHandler;
    connect(ui->B_OK, &QToolButton::clicked, this, EventHandler::wrap(this, [this] { B_OKClick(); }));
    connect(ui->B_Cancela, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { B_CancelaClick(); }));
    connect(ui->B_Localiza, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { B_LocalizaClick(); }));
    connect(Pesquisar1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Pesquisar1Click(); }));
    connect(OK1, &QAction::triggered, this, EventHandler::wrap(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Cancela1Click(); }));
    connect(Localizar1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Localizar1Click(); }));
    connect(ui->Word_Search, &QLineEdit::textChanged, this,
            EventHandler::wrap(this, [this] { Word_SearchChange(); }));
    connect(ui->DBGrid1, &lookup::DataSetGridView::titleClicked, this,
            [this](int column) { EventHandler::run(this, [&] { DBGrid1TitleClick(column); }); });
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this,
            EventHandler::wrap(this, [this] { DBGrid1DblClick(); }));

    setContextMenuPolicy(Qt::CustomContextMenu);
    ui->DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto popup = [](QMenu *menu, QWidget *widget) {
        return [menu, widget](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); };
    };
    connect(this, &QWidget::customContextMenuRequested, this, popup(PopupMenu1, this));
    connect(ui->DBGrid1, &QWidget::customContextMenuRequested, this,
            popup(PopupMenu1, ui->DBGrid1->viewport()));
    connect(ui->Word_Search, &QWidget::customContextMenuRequested, this, popup(PopupMenu2, ui->Word_Search));
    ui->Word_Search->installEventFilter(this);
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7() = default;

QVariant TF_PesquisaGlobal7::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField, std::source_location origin)
{
    query.setOrigin(origin);
    cdsMain.close();
    const auto closeRows = qScopeGuard([this] { cdsMain.close(); });

    QStringList &lines = query.sql();
    lines = {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), SearchClause::WhereMarker,
             SearchClause::OrderByMarker};
    if (!OrderField.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + SearchClause::quoteIdentifier(OrderField.trimmed()));
    query.clearBindings();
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
        const int selected = itemIndex(DefaultField, ui->ComboBox1->count());
        ui->ComboBox1->setCurrentIndex(selected);
        if (rowIdItem >= 0) {
            ui->ComboBox1->removeItem(rowIdItem);
            // The row address was the preselected field: the search starts without one.
            if (selected == rowIdItem)
                ui->ComboBox1->setCurrentIndex(-1);
        }
        ui->ComboBox2->setCurrentIndex(itemIndex(DefaultOperator, ui->ComboBox2->count()));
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

lookup::SearchClause::Predicate TF_PesquisaGlobal7::Predicado(const QString &operador,
                                                              const QString &valor) const
{
    return SearchClause::predicate(operador, valor);
}

lookup::SearchClause::CaseMode TF_PesquisaGlobal7::caseMode() const
{
    if (ui->RadioMinuscula->isChecked())
        return SearchClause::CaseMode::Lower;
    if (ui->RadioIdentico->isChecked())
        return SearchClause::CaseMode::Identical;
    return SearchClause::CaseMode::Upper;
}

void TF_PesquisaGlobal7::reopen()
{
    cdsMain.close();
    cdsMain.open();
    cdsMainAfterOpen();
}

void TF_PesquisaGlobal7::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal7::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal7::OK1Click()
{
    B_OKClick();
}

void TF_PesquisaGlobal7::Cancela1Click()
{
    B_CancelaClick();
}

void TF_PesquisaGlobal7::Pesquisar1Click()
{
    if (Pesquisar1->isEnabled())
        B_LocalizaClick();
}

void TF_PesquisaGlobal7::Localizar1Click()
{
    B_LocalizaClick();
    ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal7::Word_SearchKeyDown(int key)
{
    if (isEnter(key))
        Localizar1Click();
}

void TF_PesquisaGlobal7::Word_SearchChange()
{
    ui->B_Localiza->setEnabled(!ui->Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    SearchClause::requireField(ui->ComboBox1->currentText());
    const lookup::BusyCursor busy;
    const SearchClause::CaseMode mode = caseMode();
    const SearchClause::Predicate predicate =
        Predicado(ui->ComboBox2->currentText(), SearchClause::caseText(ui->Word_Search->text(), mode));
    SearchClause::setSearchLine(
        query.sql(), SearchClause::searchLine(
                         SearchClause::columnExpression(ui->ComboBox1->currentText(), mode), predicate));
    query.bindString(SearchClause::ValueParameter, predicate.value);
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
    for (int c = 0; c < DataSource1.columnCount(); ++c)
        DataSource1.setColumnVisible(c, cdsMain.fieldDefs().at(c).name.toUpper() != QLatin1String("ROWID"));
}

void TF_PesquisaGlobal7::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    library::EventHandler::run(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal7::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (isEnter(key))
        library::EventHandler::run(this, [this] { OK1Click(); });
    else if (key == Qt::Key_Escape)
        library::EventHandler::run(this, [this] { Cancela1Click(); });
    else if (key == Qt::Key_F3)
        library::EventHandler::run(this, [this] { Pesquisar1Click(); });
    else
        QDialog::keyPressEvent(event);
}

bool TF_PesquisaGlobal7::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (isEnter(key)) {
            library::EventHandler::run(this, [this, key] { Word_SearchKeyDown(key); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
