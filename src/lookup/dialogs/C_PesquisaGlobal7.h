#pragma once

#include "lookupdialog.h"
#include "pgStyle.h"

#include <QVariant>
#include <memory>
#include <source_location>

namespace db {
class Connection;
}

namespace Ui {
class TF_PesquisaGlobal7;
}

// The generic modal pick list: runs a caller's SELECT, lets the user narrow the rows by a typed
// search on one column and re-sort them by a column title, and returns one column of the confirmed
// row. One instance serves every opening; the search text, the case mode and the search button's
// state carry over from one opening to the next.
class TF_PesquisaGlobal7 : public lookup::LookupDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(db::Connection &connection, QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7() override;

    // Shows the rows of SQL (a plain query without terminator) and blocks until the dialog closes.
    // ResultField, DefaultField and DefaultOperator are 1-based; DefaultField counts a ROWID column.
    // Returns the ResultField value of the current row when closed with OK, as the database
    // delivered it; a null QVariant otherwise or when there is no row. A failure of the statement,
    // or a ResultField beyond the fields, throws db::Error. The statement is traced as written where
    // Open is called.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField, std::source_location origin = std::source_location::current());

    // Handlers (the search panel's are LookupDialog's).
    void B_LocalizaClick() override;
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void FormShow() override;
    void cdsMainAfterOpen();

    bool searchMode() const { return m_searchMode; }

private:
    void reopen();

    std::unique_ptr<Ui::TF_PesquisaGlobal7> ui;
};

// The library-wide instance, created at start-up and freed by LibExit.
extern TF_PesquisaGlobal7 *F_PesquisaGlobal7;
