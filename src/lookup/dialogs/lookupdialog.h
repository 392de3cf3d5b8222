#pragma once

#include "datasettablemodel.h"
#include "db/dataset.h"
#include "db/query.h"
#include "lookupmenus.h"
#include "searchclause.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace db {
class Connection;
}

namespace lookup {

class DataSetGridView;

// What both lookup dialogs share: the rows of a query in a grid, the search panel (field, operator,
// typed text, case, "Localiza"), OK and "Cancela", the two pop-up menus, the keys (Enter, Esc, F3)
// and the handlers behind them. A dialog hands over the widgets of its form (wireSearchPanel) and
// says how a search runs (B_LocalizaClick) and what showing it does (FormShow). The menus and their
// commands (PopupMenu1, Pesquisar1, ...) are members of the dialog, as LookupMenus names them.
class LookupDialog : public QDialog, public LookupMenus
{
    Q_OBJECT
public:
    ~LookupDialog() override;

    SearchClause::Predicate Predicado(const QString &operador, const QString &valor) const;

    // Handlers. Called directly they throw on failure; the dialog's own signals run them through
    // the library's error box.
    void B_OKClick();
    void B_CancelaClick();
    virtual void B_LocalizaClick() = 0;
    void Localizar1Click();
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void Word_SearchKeyDown(int key);
    void Word_SearchChange();
    virtual void FormShow() = 0;

    db::Query query;
    db::DataSet cdsMain;
    DataSetTableModel DataSource1;

protected:
    // The widgets of the dialog's form that make up the search panel and the grid.
    struct SearchPanel
    {
        QToolButton *B_OK, *B_Cancela, *B_Localiza;
        QLineEdit *Word_Search;
        QComboBox *ComboBox1, *ComboBox2; // the field searched, the operator
        QRadioButton *RadioMinuscula, *RadioIdentico;
        DataSetGridView *grid;
    };

    LookupDialog(db::Connection &connection, QWidget *parent);

    // Once the form and the grid's model are set up: the menus, the buttons, the typed text and the
    // pop-ups of the panel. The grid's own signals are the dialog's to connect.
    void wireSearchPanel(const SearchPanel &panel);

    SearchClause::CaseMode caseMode() const;
    // The search the panel describes (field, operator, typed text, case) as the query's search line,
    // its value bound (see SearchClause::search); false when the text is blank and so the statement
    // has no search line. Throws db::Error before the statement changes when a numeric field gets a
    // text that is no number.
    bool applySearch();
    // The field's column holds numbers (by the type its rows arrived with).
    bool isNumericField(const QString &fieldName) const;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool m_searchMode = false;

private:
    SearchPanel m_panel{};
};

} // namespace lookup
