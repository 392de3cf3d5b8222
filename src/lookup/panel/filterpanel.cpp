/*
 * Holds the filters of a report window: production line, slaughter date and three boxes listing
 * destinations, lots and chambers, one value per line. The line picker and its data set follow
 * each other, with m_syncingLines keeping one change from bouncing back as another. A find button
 * or F3 leads to runPicker(), which stages the values already in the box, opens the shared lookup
 * with a statement that leaves them out and appends what the user ticked. The company in those
 * statements is that of the data set's current record, so setLineDataSet() has to come first.
 */
#include "filterpanel.h"

#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/databasehelpers.h"
#include "library/eventhandler.h"
#include "library/formlook.h"
#include "library/messages.h"
#include "linecombobox.h"
#include "lookup/dialogs/C_PesquisaGlobal7Report.h"
#include "lookup/dialogs/lookuplogging.h"
#include "lookup/staging/filterstaging.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>

namespace {

// Window positions of the panel's controls at 96 dpi, left and top within the window's client area.
struct Place
{
    int left;
    int top;
    int width = 0; // 0: sized to its text
    int height = 0;
};

struct PanelLayout
{
    // Right-aligned labels end here, whatever the face makes of their width.
    int labelRight;
    // Both layouts below fill these places by position, so a place added or moved here must be
    // added or moved in each of them.
    Place Label1, DBLookupComboBoxLinha, Label2, cxDateEditDataAbate;
    Place lblDestino, edtDestinos, b_pesquisaDestino, lblDestinos;
    Place lblLote, edtLote, btnLote, txtLote;
    Place lblCamara, edtCamara, btnCamara, txtCamara;
};

// The pH register windows have the panel a little lower and to the right, with a wider date box.
const PanelLayout R08Layout{
    111,
    {36, 77},
    {115, 74, 353, 21},
    {42, 104},
    {115, 100, 105, 21},
    {58, 126},
    {115, 126, 81, 72},
    {198, 126, 23, 22},
    {223, 129},
    {90, 204},
    {115, 203, 81, 72},
    {198, 203, 23, 23},
    {223, 206},
    {75, 281},
    {115, 280, 81, 72},
    {199, 280, 23, 23},
    {223, 283},
};
const PanelLayout R10Layout{
    129,
    {54, 87},
    {133, 84, 353, 21},
    {60, 114},
    {133, 110, 140, 21},
    {76, 137},
    {133, 136, 81, 72},
    {216, 136, 23, 22},
    {241, 139},
    {108, 215},
    {133, 214, 81, 72},
    {216, 214, 23, 23},
    {241, 217},
    {93, 292},
    {133, 292, 81, 72},
    {216, 291, 23, 23},
    {241, 294},
};

// The panel's own rectangle in the window: from the window's left edge (a caption wider in this face
// than in the layout's grows to the left) to the line picker's right edge and the chamber box's bottom.
QRect panelRect(const PanelLayout &l)
{
    const int left = 0;
    const int top = l.DBLookupComboBoxLinha.top;
    const int right = l.DBLookupComboBoxLinha.left + l.DBLookupComboBoxLinha.width;
    const int bottom = l.edtCamara.top + l.edtCamara.height;
    // R08Layout gives top 74, width 115 + 353 = 468 and height 280 + 72 - 74 = 278; R10Layout
    // gives top 84, width 486 and height 280.
    return QRect(left, top, right - left, bottom - top);
}

// Used to show, read and write the date. The input mask of the date box and the format inside
// dateLiteral() have the same shape and must change along with it.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");
// A slaughter date on or before the host's day zero (30/12/1899) counts as no date.
const QDate DayZero(1899, 12, 30);

// Without a company the text is NULL, and a comparison with NULL holds for no row, so a lookup
// then lists nothing rather than the rows of every company. Rounding to an integer keeps decimals
// and exponents out of the statement.
QString companyLiteral(const QVariant &companyCode)
{
    if (!companyCode.isValid() || companyCode.isNull())
        return QStringLiteral("NULL");
    return QString::number(qRound64(companyCode.toDouble()));
}

// The date goes in as digits the panel formats itself, converted explicitly so that it does not
// depend on the session's date format.
QString dateLiteral(QDate date)
{
    // As with the company, no date means a comparison that no row meets.
    if (!date.isValid())
        return QStringLiteral("NULL");
    return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY')").arg(date.toString(DateFormat));
}

} // namespace

FilterPanel::FilterPanel(Family family, QWidget *parent) : QWidget(parent), m_family(family)
{
    setObjectName(QStringLiteral("FilterPanel"));
    buildControls();
}

FilterPanel::~FilterPanel() = default;

void FilterPanel::buildControls()
{
    const PanelLayout &layout = m_family == Family::R08 ? R08Layout : R10Layout;
    const QRect rect = panelRect(layout);
    setGeometry(rect);
    const QPoint origin = rect.topLeft();

    // Places are given in window coordinates, so the panel's origin is taken off: in R08Layout the
    // lot box at top 203 lands at 203 - 74 = 129 within the panel.
    auto place = [&](QWidget *widget, const QString &name, const Place &at) {
        widget->setObjectName(name);
        if (at.width > 0)
            widget->setGeometry(at.left - origin.x(), at.top - origin.y(), at.width, at.height);
        else {
            widget->adjustSize();
            widget->move(at.left - origin.x(), at.top - origin.y());
        }
    };
    auto label = [&](const QString &name, const QString &caption, const Place &at, bool rightAligned) {
        auto *l = new QLabel(caption, this);
        place(l, name, at);
        if (rightAligned) {
            // The stored left edge belongs to the layout's own face; the right edge is what lines
            // the captions up against their controls.
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Needs the width that place() has just given the label. In R08Layout a caption 80
            // pixels wide starts at 111 - 80 = 31 and ends 4 pixels short of the controls at 115.
            l->move(layout.labelRight - origin.x() - l->width(), l->y());
        }
        return l;
    };
    auto statusLabel = [&](const QString &name, const Place &at) {
        auto *l = new QLabel(AllFeminine, this);
        QFont font = l->font();
        font.setBold(true);
        l->setFont(font);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
        l->setPalette(palette);
        // The bold font is set before this call, because the label is sized to its text here.
        place(l, name, at);
        // Room for the longest text the label shows.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(AllMasculine) + 4);
        l->resize(l->minimumWidth(), l->height());
        return l;
    };
    auto box = [&](const QString &name, const Place &at, const QString &values) {
        auto *b = new QPlainTextEdit(this);
        b->setToolTip(
            QStringLiteral("%1, um por linha (F3 pesquisa).\nCtrl+Enter inicia uma nova linha.").arg(values));
        b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A line is a value, so a long one must not look like two, and Tab moves to the next
        // control instead of typing a tab character into a value.
        b->setLineWrapMode(QPlainTextEdit::NoWrap);
        b->setTabChangesFocus(true);
        place(b, name, at);
        // Brings the box's F3 key and its loss of focus to eventFilter().
        b->installEventFilter(this);
        return b;
    };
    auto button = [&](const QString &name, const Place &at) {
        auto *b = new QToolButton(this);
        b->setAutoRaise(true);
        // Without focus of its own, the button can be clicked while the box keeps the focus, so
        // the exit handler of the box does not run first. It also stays out of the Tab order.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(library::FormLook::icon(library::FormLook::Glyph::Find));
        place(b, name, at);
        return b;
    };

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Linha Produção"), layout.Label1, true);
    DBLookupComboBoxLinha = new LineComboBox(this);
    place(DBLookupComboBoxLinha, QStringLiteral("DBLookupComboBoxLinha"), layout.DBLookupComboBoxLinha);
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Data do Abate"), layout.Label2, true);
    cxDateEditDataAbate = new QLineEdit(this);
    cxDateEditDataAbate->setInputMask(QStringLiteral("99/99/9999;_"));
    place(cxDateEditDataAbate, QStringLiteral("cxDateEditDataAbate"), layout.cxDateEditDataAbate);
    cxDateEditDataAbate->installEventFilter(this);

    // In R10Layout this caption keeps its stored left edge, 76, instead of ending at labelRight.
    lblDestino = label(QStringLiteral("lblDestino"), QStringLiteral("Habilitação"), layout.lblDestino,
                       m_family == Family::R08);
    edtDestinos = box(QStringLiteral("edtDestinos"), layout.edtDestinos, QStringLiteral("Destinos"));
    b_pesquisaDestino = button(QStringLiteral("b_pesquisaDestino"), layout.b_pesquisaDestino);
    lblDestinos = statusLabel(QStringLiteral("lblDestinos"), layout.lblDestinos);

    lblLote = label(QStringLiteral("lblLote"), QStringLiteral("Lote"), layout.lblLote, true);
    edtLote = box(QStringLiteral("edtLote"), layout.edtLote, QStringLiteral("Lotes"));
    btnLote = button(QStringLiteral("btnLote"), layout.btnLote);
    txtLote = statusLabel(QStringLiteral("txtLote"), layout.txtLote);

    lblCamara = label(QStringLiteral("lblCamara"), QStringLiteral("Câmara"), layout.lblCamara, true);
    edtCamara = box(QStringLiteral("edtCamara"), layout.edtCamara, QStringLiteral("Câmaras"));
    btnCamara = button(QStringLiteral("btnCamara"), layout.btnCamara);
    txtCamara = statusLabel(QStringLiteral("txtCamara"), layout.txtCamara);

    setTabOrder(DBLookupComboBoxLinha, cxDateEditDataAbate);
    setTabOrder(cxDateEditDataAbate, edtDestinos);
    setTabOrder(edtDestinos, edtLote);
    setTabOrder(edtLote, edtCamara);

    // The wrapped handlers query the database or open a lookup and may throw, and an exception
    // must not travel through Qt's signal delivery.
    connect(DBLookupComboBoxLinha, &LineComboBox::closedUp, this,
            library::EventHandler::wrap(this, [this] { DBLookupComboBoxLinhaCloseUp(); }));
    // This signal also follows changes made by code, such as refilling the list, which is why the
    // slot looks at m_syncingLines.
    connect(DBLookupComboBoxLinha, &QComboBox::currentIndexChanged, this, &FilterPanel::onLineIndexChanged);
    connect(b_pesquisaDestino, &QToolButton::clicked, this,
            library::EventHandler::wrap(this, [this] { b_pesquisaDestinoClick(); }));
    connect(btnLote, &QToolButton::clicked, this,
            library::EventHandler::wrap(this, [this] { btnLoteClick(); }));
    connect(btnCamara, &QToolButton::clicked, this,
            library::EventHandler::wrap(this, [this] { btnCamaraClick(); }));
}

// Shows the lines of another data set, or none when given null. The earlier set is disconnected
// first, since its signals would otherwise go on refilling the picker.
void FilterPanel::setLineDataSet(db::DataSet *lines)
{
    if (m_lines)
        m_lines->disconnect(this);
    m_lines = lines;
    if (m_lines) {
        connect(m_lines, &db::DataSet::dataReset, this, &FilterPanel::fillLines);
        connect(m_lines, &db::DataSet::cursorMoved, this, &FilterPanel::followLineCursor);
    }
    fillLines();
}

void FilterPanel::fillLines()
{
    // clear() and the first addItem() change the current index; without the flag
    // onLineIndexChanged() would move the data set's cursor in the middle of the refill. The
    // rollback lowers the flag on the early returns too.
    const QScopedValueRollback<bool> syncing(m_syncingLines, true);
    DBLookupComboBoxLinha->clear();
    if (!m_lines || !m_lines->isActive())
        return;
    const int key = m_lines->fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO"));
    const int description = m_lines->fieldIndex(QStringLiteral("DESCRICAO"));
    if (key < 0 || description < 0) {
        // Called from the data set's own signal: nothing may be thrown through it.
        qCWarning(lookup::lcLookup) << "line list without ID_LINHA_PRODUCAO or DESCRICAO";
        return;
    }
    const int company = m_lines->fieldIndex(QStringLiteral("CODIGO_EMPRESA"));
    // Filled by a first pass over all records, because whether a name needs its company or number
    // added is known only when every record has been counted.
    QHash<QString, int> sameDescription;
    QHash<QPair<QString, QString>, int> sameDescriptionAndCompany;
    const auto companyOf = [&](int row) {
        // Written without decimals or exponent, so a code held as a floating-point number reads as
        // a plain integer.
        return company < 0 ? QString()
                           : QLocale::c().toString(m_lines->value(row, company).toDouble(), 'f', 0);
    };
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        const QString text = m_lines->value(row, description).toString();
        ++sameDescription[text];
        ++sameDescriptionAndCompany[{text, companyOf(row)}];
    }
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        const QString text = m_lines->value(row, description).toString();
        const QVariant id = m_lines->value(row, key);
        // Two lines of one name (the same line kept by two companies) are told apart by their
        // company, and by their number when even that is the same. The printed report heads the
        // line by its number and name only: lineDescription().
        QString shown = text;
        // With the name "Corte" in companies 1 and 2 the entries read "Corte — empresa 1" and
        // "Corte — empresa 2". If company 1 has it twice, those two get the line number as well,
        // as in "Corte — empresa 1, linha 7".
        if (sameDescription.value(text) > 1 && company >= 0) {
            shown = QStringLiteral("%1 — empresa %2").arg(text, companyOf(row));
            if (sameDescriptionAndCompany.value({text, companyOf(row)}) > 1)
                shown += QStringLiteral(", linha %1").arg(id.toString());
        } else if (sameDescription.value(text) > 1) {
            shown = QStringLiteral("%1 — linha %2").arg(text, id.toString());
        }
        // One item per record, in record order: the rest of the class relies on item i being
        // record i + 1, so no record may be skipped or sorted here.
        DBLookupComboBoxLinha->addItem(shown, id);
        DBLookupComboBoxLinha->setItemData(DBLookupComboBoxLinha->count() - 1, text, LineDescriptionRole);
    }
    // recNo() counts from 1 and the picker from 0; a recNo() of 0 gives -1, which selects nothing.
    DBLookupComboBoxLinha->setCurrentIndex(m_lines->recNo() - 1);
}

QString FilterPanel::lineDescription() const
{
    return DBLookupComboBoxLinha->currentData(LineDescriptionRole).toString();
}

// Moves the picker to the data set's record. The raised flag stops onLineIndexChanged(), so
// lineChanged is not emitted for a cursor moved from elsewhere.
void FilterPanel::followLineCursor()
{
    if (m_syncingLines || !m_lines)
        return;
    const QScopedValueRollback<bool> syncing(m_syncingLines, true);
    DBLookupComboBoxLinha->setCurrentIndex(m_lines->recNo() - 1);
}

void FilterPanel::onLineIndexChanged(int index)
{
    if (m_syncingLines || !m_lines || index < 0)
        return;
    {
        // The flag keeps the cursor's own signal from coming back through followLineCursor(). The
        // block ends before lineChanged is emitted, so listeners find the flag lowered and can
        // select another line themselves.
        const QScopedValueRollback<bool> syncing(m_syncingLines, true);
        m_lines->moveTo(index + 1);
    }
    emit lineChanged(lineKey());
}

// The key of the chosen line, or an invalid variant when none is chosen.
QVariant FilterPanel::lineKey() const
{
    if (DBLookupComboBoxLinha->currentIndex() < 0)
        return {};
    return DBLookupComboBoxLinha->currentData();
}

// Selects the line with this key. A change of index goes through onLineIndexChanged(), so the data
// set follows and lineChanged is emitted; selecting the current line again does neither. When no
// line matches, the choice stays and the result is false.
bool FilterPanel::selectLine(const QVariant &idLinhaProducao)
{
    for (int i = 0; i < DBLookupComboBoxLinha->count(); ++i) {
        const QVariant key = DBLookupComboBoxLinha->itemData(i);
        // Compared as numbers, since the two keys may come in different numeric types. A null key
        // is passed over because it would convert to 0 and match a search for 0.
        if (!key.isNull() && key.toDouble() == idLinhaProducao.toDouble()) {
            DBLookupComboBoxLinha->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// The result is invalid both for an empty box and for a text that is no date; checkSlaughterDate()
// tells the two apart.
QDate FilterPanel::slaughterDate() const
{
    return QDate::fromString(cxDateEditDataAbate->text(), DateFormat);
}

void FilterPanel::setSlaughterDate(QDate date)
{
    cxDateEditDataAbate->setText(date.isValid() ? date.toString(DateFormat) : QString());
}

void FilterPanel::checkSlaughterDate() const
{
    // A date typed only in part, or a day the calendar does not have, is kept for the user to
    // correct rather than read as no date.
    const QString text = cxDateEditDataAbate->text();
    // The input mask leaves its slashes in the text of an empty box, so testing for an empty text
    // would not do; a digit shows that something was typed. "31/02/2024" therefore throws, while
    // an untouched box passes.
    const bool anyDigit = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    if (anyDigit && !slaughterDate().isValid())
        throw db::Error(QStringLiteral("'%1' não é uma data válida").arg(text));
}

// Puts the user back in the date box with its text selected before passing the error on. An empty
// box is no error here: the result is then an invalid date, which the caller has to test for.
QDate FilterPanel::requireSlaughterDate()
{
    try {
        checkSlaughterDate();
    } catch (...) {
        cxDateEditDataAbate->setFocus(Qt::OtherFocusReason);
        cxDateEditDataAbate->selectAll();
        throw;
    }
    return slaughterDate();
}

// Taken from the data set's current record, which the picker keeps in step with the chosen line;
// invalid while the set is closed or empty.
QVariant FilterPanel::currentCompanyCode() const
{
    if (!m_lines || !m_lines->isActive() || m_lines->isEmpty())
        return {};
    return m_lines->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asVariant();
}

// Depends on neither company nor date. The NOT EXISTS part leaves out the values that runPicker()
// staged under DestinationKey; destinations are texts and so are matched on CARACTER, where lots
// and chambers use NUMERO.
QString FilterPanel::destinationStatement()
{
    return QStringLiteral("SELECT 0 SEL,\n"
                          "       DA.SIGLA \"Destino\",\n"
                          "       DA.DESCRICAO \"Descrição\",\n"
                          "       DA.ATIVO\n"
                          "  FROM ORVEN_PEC.DESTINO_ABATE DA\n"
                          " WHERE DA.TIPO_DESTINO = 'P'\n"
                          "   AND NOT EXISTS (SELECT 1\n"
                          "                     FROM ORVEN.CLAUSULA_IN CI\n"
                          "                    WHERE CI.CHAVE = %1\n"
                          "                      AND CI.CARACTER = DA.SIGLA)\n"
                          " ORDER BY DA.PRIORIDADE,\n"
                          "          DA.SIGLA,\n"
                          "          DA.ID_DESTINO_ABATE")
        .arg(DestinationKey);
}

// Company and date enter as literals made of digits, or as NULL, so the statement needs no
// parameters bound.
QString FilterPanel::lotStatement(const QVariant &companyCode, QDate slaughterDate)
{
    return QStringLiteral(
               "SELECT 0 SEL,\n"
               "       LA.SEQUENCIA \"Sequência\",\n"
               "       '( ' || LA.SEQUENCIA || ' )' ||\n"
               "       ORVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(LA.ID_LOTE_ABATE) || ' - ' ||\n"
               "       ORVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(LA.ID_LOTE_ABATE) "
               "\"Propriedade Rural\"\n"
               "  FROM ORVEN_PEC.LOTE_ABATE LA\n"
               " INNER JOIN ORVEN_PEC.ORDEM_COMPRA_GADO OCG\n"
               "    ON OCG.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
               " WHERE OCG.CODIGO_EMPRESA = %1\n"
               "   AND LA.DATA = %2\n"
               "   AND NOT EXISTS (SELECT 1\n"
               "                     FROM ORVEN.CLAUSULA_IN CI\n"
               "                    WHERE CI.CHAVE = %3\n"
               "                      AND CI.NUMERO = LA.SEQUENCIA)\n"
               " ORDER BY LA.SEQUENCIA,\n"
               "          LA.ID_LOTE_ABATE")
        .arg(companyLiteral(companyCode), dateLiteral(slaughterDate))
        .arg(LotKey);
}

// A chamber is listed when it has an address in a warehouse of the company and an opening on the
// slaughter date. Both are tested with EXISTS, so a chamber with several addresses or openings
// still gives one row. Without a date the list is empty.
QString FilterPanel::chamberStatement(const QVariant &companyCode, QDate slaughterDate)
{
    return QStringLiteral("SELECT 0 SEL,\n"
                          "       C.CODIGO_CAMARA \"Código\",\n"
                          "       C.DESCRICAO \"Descrição\",\n"
                          "       C.ATIVO\n"
                          "  FROM ORVEN_MAT.CAMARA C\n"
                          " WHERE C.TIPO_CAMARA = 'C'\n"
                          "   AND NOT EXISTS (SELECT 1\n"
                          "                     FROM ORVEN.CLAUSULA_IN CI\n"
                          "                    WHERE CI.CHAVE = %3\n"
                          "                      AND CI.NUMERO = C.CODIGO_CAMARA)\n"
                          "   AND EXISTS (SELECT 1\n"
                          "                 FROM ORVEN_MAT.ENDERECO_ALMOXARIFADO EA\n"
                          "                INNER JOIN ORVEN_MAT.ALMOXARIFADO A\n"
                          "                   ON A.CODIGO_ALMOXARIFADO = EA.CODIGO_ALMOXARIFADO\n"
                          "                WHERE EA.ID_CAMARA = C.ID_CAMARA\n"
                          "                  AND A.CODIGO_EMPRESA = %1)\n"
                          "   AND EXISTS (SELECT 1\n"
                          "                 FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA HAC\n"
                          "                WHERE HAC.ID_CAMARA = C.ID_CAMARA\n"
                          "                  AND HAC.DATA_ABATE = %2)\n"
                          " ORDER BY C.CODIGO_CAMARA,\n"
                          "          C.ID_CAMARA")
        .arg(companyLiteral(companyCode), dateLiteral(slaughterDate))
        .arg(ChamberKey);
}

// Reads the company's data_emissao_relatorio anew when the picker's list closes and passes the
// result on through issueDateRefreshed.
void FilterPanel::DBLookupComboBoxLinhaCloseUp()
{
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(QStringLiteral("select data_emissao_relatorio\n"
                                "  from orven_pec.parametros\n"
                                "  where codigo_empresa = :codigo_empresa"));
    const QVariant company = currentCompanyCode();
    // With no company a null is bound, no row matches, and the flag below ends up false.
    if (company.isValid() && !company.isNull())
        query.bindFloat(QStringLiteral("codigo_empresa"), company.toDouble());
    else
        query.bindNull(QStringLiteral("codigo_empresa"), QMetaType::fromType<double>());
    db::DataSet &data = query.openDataSet();
    // Only the value 1 in the first row turns the flag on; a missing row or a null turns it off.
    ImprimiDataEmissao = !data.isEmpty() && !data.field(0).isNull() && data.field(0).asFloat() == 1;
    emit issueDateRefreshed(ImprimiDataEmissao);
}

// Runs one lookup for a box, from staging its present values to appending the ticked ones. The
// order is fixed: the statement leaves out what is staged under the key, so staging has to be done
// before the dialog opens. A lot or chamber line that is no integer ends the run with db::Error
// before that.
void FilterPanel::runPicker(Picker picker)
{
    QPlainTextEdit *box = nullptr;
    QLabel *label = nullptr;
    QString emptyText = AllFeminine;
    int key = 0;
    QString statement;
    switch (picker) {
    case Picker::Destination:
        box = edtDestinos;
        label = lblDestinos;
        key = DestinationKey;
        break;
    case Picker::Lot:
        box = edtLote;
        label = txtLote;
        emptyText = AllMasculine;
        key = LotKey;
        // Lots belong to a date, so the user is told to give one. This returns before anything is
        // staged, leaving the list under the key as it was.
        if (!slaughterDate().isValid() || slaughterDate() <= DayZero) {
            library::Messages::warning(LotWithoutDateWarning, this);
            return;
        }
        break;
    case Picker::Chamber:
        box = edtCamara;
        label = txtCamara;
        key = ChamberKey;
        break;
    }

    // What the box already lists is staged first, so that the lookup leaves it out.
    ClearClausulaIn(key);
    QVariantList listed;
    try {
        for (const QString &line : staging::boxLines(box)) {
            if (line.trimmed().isEmpty())
                continue;
            // Destinations are staged as text and the others as integers, to suit the column each
            // statement compares with.
            listed.append(picker == Picker::Destination ? QVariant(line)
                                                        : QVariant(staging::lineToInteger(line)));
        }
    } catch (const db::Error &) {
        InsertClausulaInList(key, listed); // the lines before the one that is no number, as before
        throw;
    }
    InsertClausulaInList(key, listed);

    const QVariant company = currentCompanyCode();
    switch (picker) {
    case Picker::Destination:
        statement = destinationStatement();
        break;
    case Picker::Lot:
        statement = lotStatement(company, slaughterDate());
        break;
    case Picker::Chamber:
        statement = chamberStatement(company, slaughterDate());
        break;
    }

    TF_PesquisaGlobal7Report *lookupDialog = F_PesquisaGlobal7Report;
    if (!lookupDialog) {
        qCWarning(lookup::lcLookup) << "filter picker used before the library started";
        return;
    }
    // The dialog is one shared object, so settings left by an earlier search are cleared before
    // this one's are made.
    lookupDialog->resetParametrosPesquisa();
    lookupDialog->parametrosPesquisa.Sql = statement;
    lookupDialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::optional<QStringList> ticked = lookupDialog->Open();
    // Without a result the box, its label and the focus stay as they are. An empty list goes on:
    // it adds nothing but still moves the focus to the box.
    if (!ticked)
        return;
    appendLines(box, *ticked);
    box->setFocus();
    // Done here because the focus is now in the box, and its exit handler would refresh the label
    // only on leaving.
    refreshLabel(box, label, emptyText);
}

void FilterPanel::appendLines(QPlainTextEdit *box, const QStringList &values)
{
    if (values.isEmpty())
        return;
    // Through the cursor, so that the user can undo the addition.
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    // Groups all insertions, so that a single undo takes the whole addition back.
    cursor.beginEditBlock();
    for (const QString &value : values) {
        // Tested again for each value, so a line break goes in only where one is needed: "A" with
        // B and C added becomes three lines, and a box that is empty or already ends in a line
        // break gets no blank line.
        if (!box->document()->isEmpty() && !box->toPlainText().endsWith(QLatin1Char('\n')))
            cursor.insertText(QStringLiteral("\n"));
        cursor.insertText(value);
    }
    cursor.endEditBlock();
}

// A box holding nothing but blanks and line breaks counts as empty, as runPicker() also skips such
// lines. Otherwise the label stays in place with no text.
void FilterPanel::refreshLabel(const QPlainTextEdit *box, QLabel *label, const QString &emptyText)
{
    label->setText(box->toPlainText().trimmed().isEmpty() ? emptyText : QString());
}

void FilterPanel::b_pesquisaDestinoClick()
{
    runPicker(Picker::Destination);
}

// click() takes the way of the button's signal and does nothing while the button is disabled. The
// lot and chamber boxes call their handlers directly, inside the run() of eventFilter().
void FilterPanel::edtDestinosKeyDown(int key)
{
    if (key == Qt::Key_F3)
        b_pesquisaDestino->click();
}

// Brings the label up to date with what was typed or deleted by hand.
void FilterPanel::edtDestinosExit()
{
    refreshLabel(edtDestinos, lblDestinos, AllFeminine);
}

void FilterPanel::btnLoteClick()
{
    runPicker(Picker::Lot);
}

void FilterPanel::edtLoteKeyDown(int key)
{
    if (key == Qt::Key_F3)
        btnLoteClick();
}

void FilterPanel::edtLoteExit()
{
    // Lots take the masculine wording, the same that runPicker() picks for them.
    refreshLabel(edtLote, txtLote, AllMasculine);
}

void FilterPanel::btnCamaraClick()
{
    runPicker(Picker::Chamber);
}

void FilterPanel::edtCamaraKeyDown(int key)
{
    if (key == Qt::Key_F3)
        btnCamaraClick();
}

void FilterPanel::edtCamaraExit()
{
    refreshLabel(edtCamara, txtCamara, AllFeminine);
}

// Sees the events of the date box and the three list boxes before they do. It acts on them but
// does not consume them: the base class lets them through, so typing and focus changes work as
// usual.
bool FilterPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The key goes on to the box afterwards, whatever the handler did.
        if (watched == edtDestinos)
            library::EventHandler::run(this, [&] { edtDestinosKeyDown(key); });
        else if (watched == edtLote)
            library::EventHandler::run(this, [&] { edtLoteKeyDown(key); });
        else if (watched == edtCamara)
            library::EventHandler::run(this, [&] { edtCamaraKeyDown(key); });
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving for another window (a lookup, a menu) is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // A run takes the focus away by itself (OtherFocusReason) and checks the date on its own.
            if (watched == cxDateEditDataAbate && reason != Qt::OtherFocusReason)
                library::EventHandler::run(this, [this] { checkSlaughterDate(); });
            else if (watched == edtDestinos)
                library::EventHandler::run(this, [this] { edtDestinosExit(); });
            else if (watched == edtLote)
                library::EventHandler::run(this, [this] { edtLoteExit(); });
            else if (watched == edtCamara)
                library::EventHandler::run(this, [this] { edtCamaraExit(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}
