#include "C_Global_Form7.h"

#include "library/formlook.h"
#include "ui_C_Global_Form7.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>

namespace {

constexpr int ToolBarHeightPx = 37;

bool isMultiLineBox(const QWidget *widget)
{
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(widget))
        return !memo->isReadOnly();
    if (const auto *memo = qobject_cast<const QTextEdit *>(widget))
        return !memo->isReadOnly();
    return false;
}

} // namespace

const QString TCF_Global_Form7::NewLineHint = QStringLiteral("Ctrl+Enter inicia uma nova linha.");

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TCF_Global_Form7>())
{
    library::FormLook::applyFormFont(this);
    ui->setupUi(this);
    // The client panel spans the whole client area under the strip, so that positions count from
    // the window's top as the stored layouts give them.
    ui->Panel_Client->lower();
    ui->Panel_ToolBar->raise();
    ui->Panel_ToolBar->setFixedHeight(ToolBarHeightPx);
    ui->ToolBar1->setFixedHeight(ToolBarHeightPx - 5 - 3 + 1);
    ui->ToolBar1->addSeparator()->setObjectName(QStringLiteral("Template_Separator1"));
    auto *separator = new QWidget(ui->ToolBar1);
    separator->setObjectName(QStringLiteral("Panel_Separator_1"));
    separator->setFixedSize(1, 26);
    ui->ToolBar1->addWidget(separator);
    resize(615, 335);
    // Key preview: the window sees each key before the focused control does. Keys go to the focused
    // widget first, so only an application-wide filter can look at them ahead of it.
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

QToolBar *TCF_Global_Form7::ToolBar1() const
{
    return ui->ToolBar1;
}

QWidget *TCF_Global_Form7::clientArea() const
{
    return ui->Panel_Client;
}

void TCF_Global_Form7::setClientSize(int widthPx, int heightPx)
{
    m_clientSize = QSize(widthPx, heightPx);
    if (m_placed)
        setFixedSize(m_clientSize);
    else
        resize(m_clientSize);
}

QSize TCF_Global_Form7::clientSize() const
{
    return size();
}

bool TCF_Global_Form7::FormKeyPress(QWidget *focused)
{
    if (auto *grid = qobject_cast<QTableView *>(focused)) {
        const QModelIndex current = grid->currentIndex();
        const int columns = grid->model() ? grid->model()->columnCount(grid->rootIndex()) : 0;
        if (current.isValid() && columns > 0) {
            const int next = (current.column() + 1) % columns;
            grid->setCurrentIndex(current.sibling(current.row(), next));
        }
        return false;
    }
    focusNextPrevChild(true);
    return true;
}

bool TCF_Global_Form7::newLineKeyPress(QWidget *focused)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(focused); memo && !memo->isReadOnly()) {
        QTextCursor cursor = memo->textCursor();
        cursor.insertBlock();
        memo->setTextCursor(cursor);
        return true;
    }
    if (auto *memo = qobject_cast<QTextEdit *>(focused); memo && !memo->isReadOnly()) {
        QTextCursor cursor = memo->textCursor();
        cursor.insertBlock();
        memo->setTextCursor(cursor);
        return true;
    }
    return false;
}

bool TCF_Global_Form7::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // A key travels up the parents when a control ignores it; only its first stop is the typing.
    if (widget->window() != this || widget != QApplication::focusWidget())
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    const auto modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers == Qt::ControlModifier)
        return newLineKeyPress(widget) || QWidget::eventFilter(watched, event);
    if (modifiers != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    return FormKeyPress(widget);
}

void TCF_Global_Form7::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ui->Panel_ToolBar->setGeometry(0, 0, width(), ToolBarHeightPx);
    ui->Panel_Client->setGeometry(0, 0, width(), height());
}

void TCF_Global_Form7::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed || !isWindow())
        return;
    m_placed = true;
    QSize client = m_clientSize;
    if (!client.isValid() && !ui->Panel_Client->minimumSize().isEmpty())
        client = ui->Panel_Client->minimumSize();
    if (!client.isValid())
        client = size();
    ui->Panel_Client->setMinimumSize(0, 0);
    setFixedSize(client);
    prepareControls();
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    focusFirstControl();
}

void TCF_Global_Form7::prepareControls()
{
    // A descendant that lays its controls out instead of placing them keeps them below the strip.
    if (QLayout *layout = ui->Panel_Client->layout()) {
        QMargins margins = layout->contentsMargins();
        if (margins.top() < ToolBarHeightPx) {
            margins.setTop(margins.top() + ToolBarHeightPx);
            layout->setContentsMargins(margins);
        }
    }
    for (QWidget *control : ui->Panel_Client->findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control) ||
            qobject_cast<QRadioButton *>(control)) {
            // Placed by hand, a caption keeps the width its layout gave; a face wider than the
            // layout's own must not cut it.
            if (!control->parentWidget()->layout())
                library::FormLook::fitCaption(control);
        } else if (isMultiLineBox(control) && !control->toolTip().contains(QLatin1String("Ctrl+Enter"))) {
            const QString hint = control->toolTip();
            control->setToolTip(hint.isEmpty() ? NewLineHint : hint + QLatin1Char('\n') + NewLineHint);
        }
    }
}

void TCF_Global_Form7::focusFirstControl()
{
    if (QWidget *focused = focusWidget(); focused && focused != this)
        return;
    // The first control in tab order, as Tab from nowhere would reach it.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled() &&
            w->window() == this) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
