/*
 * Runs the search panel, menus and keys shared by the lookup dialogs. Buttons, menu actions and
 * keys lead to a few handlers, and a derived class supplies its behaviour by overriding such
 * handlers as FormShow and B_LocalizaClick. A search goes through applySearch, which turns the
 * panel's field, operator, text and case choice into a line of the query. wireSearchPanel must run
 * before the dialog is shown or searched, since the handlers use the widgets it stores.
 */
#include "lookupdialog.h"

#include "datasetgridview.h"
#include "library/eventhandler.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace lookup {

namespace {

// Qt reports the main Return key and the keypad's Enter as different keys.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

LookupDialog::LookupDialog(db::Connection &connection, QWidget *parent) : QDialog(parent), query(connection)
{}

LookupDialog::~LookupDialog() = default;

// Call it once per dialog: a second call would connect the same buttons again, and each click
// would then run its handler twice.
void LookupDialog::wireSearchPanel(const SearchPanel &panel)
{
    m_panel = panel;
    // Assigns to the LookupMenus base alone, leaving the dialog's other members as they are. The
    // connections below need its actions and menus, so it comes first.
    static_cast<LookupMenus &>(*this) = createLookupMenus(this);

    using library::EventHandler;
    connect(panel.B_OK, &QToolButton::clicked, this, EventHandler::wrap(this, [this] { B_OKClick(); }));
    connect(panel.B_Cancela, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { B_CancelaClick(); }));
    connect(panel.B_Localiza, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { B_LocalizaClick(); }));
    connect(Pesquisar1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Pesquisar1Click(); }));
    connect(OK1, &QAction::triggered, this, EventHandler::wrap(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Cancela1Click(); }));
    connect(Localizar1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Localizar1Click(); }));
    connect(panel.Word_Search, &QLineEdit::textChanged, this,
            EventHandler::wrap(this, [this] { Word_SearchChange(); }));

    setContextMenuPolicy(Qt::CustomContextMenu);
    panel.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    panel.Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto popup = [](QMenu *menu, QWidget *widget) {
        return [menu, widget](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); };
    };
    connect(this, &QWidget::customContextMenuRequested, this, popup(PopupMenu1, this));
    // A scroll area reports the menu position in viewport coordinates, so mapping from the grid
    // itself would shift the menu by the header's size.
    connect(panel.grid, &QWidget::customContextMenuRequested, this,
            popup(PopupMenu1, panel.grid->viewport()));
    connect(panel.Word_Search, &QWidget::customContextMenuRequested, this,
            popup(PopupMenu2, panel.Word_Search));
    panel.Word_Search->installEventFilter(this);
}

SearchClause::Predicate LookupDialog::Predicado(const QString &operador, const QString &valor) const
{
    return SearchClause::predicate(operador, valor);
}

SearchClause::CaseMode LookupDialog::caseMode() const
{
    if (m_panel.RadioMinuscula->isChecked())
        return SearchClause::CaseMode::Lower;
    if (m_panel.RadioIdentico->isChecked())
        return SearchClause::CaseMode::Identical;
    // Upper case is also the answer when no radio button is checked.
    return SearchClause::CaseMode::Upper;
}

bool LookupDialog::isNumericField(const QString &fieldName) const
{
    const int index = cdsMain.fieldIndex(fieldName);
    // A field that cdsMain does not have is treated as text.
    if (index < 0)
        return false;
    switch (cdsMain.fieldDefs().at(index).type.id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool LookupDialog::applySearch()
{
    const QString field = m_panel.ComboBox1->currentText();
    // read before the statement changes: a text that is no number for a numeric column stops here
    const SearchClause::Search search =
        SearchClause::search(field, isNumericField(field), m_panel.ComboBox2->currentText(),
                             m_panel.Word_Search->text(), caseMode());
    // An empty line is passed on as well, and the result false tells the caller that there is no
    // search condition.
    SearchClause::setSearchLine(query.sql(), search.line);
    if (search.value.isValid())
        query.bindValue(SearchClause::ValueParameter, search.value);
    return !search.line.isEmpty();
}

// accept and reject both end in QDialog's virtual done, where a derived dialog can act on either
// outcome.
void LookupDialog::B_OKClick()
{
    accept();
}

void LookupDialog::B_CancelaClick()
{
    reject();
}

void LookupDialog::OK1Click()
{
    B_OKClick();
}

void LookupDialog::Cancela1Click()
{
    B_CancelaClick();
}

void LookupDialog::Pesquisar1Click()
{
    // F3 calls this directly, without going through the action, so a disabled action has to be
    // checked for here.
    if (Pesquisar1->isEnabled())
        B_LocalizaClick();
}

void LookupDialog::Localizar1Click()
{
    B_LocalizaClick();
    // With the focus in the grid, the arrows move through the rows found and the next Enter
    // confirms instead of searching again. If the search throws, the focus stays where it was.
    m_panel.grid->setFocus();
}

void LookupDialog::Word_SearchKeyDown(int key)
{
    if (isEnter(key))
        Localizar1Click();
}

void LookupDialog::Word_SearchChange()
{
    // This governs the button alone; Enter in the search box reaches B_LocalizaClick with an empty
    // text too.
    m_panel.B_Localiza->setEnabled(!m_panel.Word_Search->text().isEmpty());
}

void LookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at each showing, so FormShow is repeated when the same dialog object is opened again.
    library::EventHandler::run(this, [this] { FormShow(); });
}

void LookupDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Enter is handled before QDialog sees it, so it confirms the lookup rather than pressing a
    // default button.
    if (isEnter(key))
        library::EventHandler::run(this, [this] { OK1Click(); });
    else if (key == Qt::Key_Escape)
        library::EventHandler::run(this, [this] { Cancela1Click(); });
    else if (key == Qt::Key_F3)
        library::EventHandler::run(this, [this] { Pesquisar1Click(); });
    else
        QDialog::keyPressEvent(event);
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel.Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (isEnter(key)) {
            library::EventHandler::run(this, [this, key] { Word_SearchKeyDown(key); });
            // The key stops here; passed on, Enter would travel from the search box up to
            // keyPressEvent and close the dialog with OK.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lookup
