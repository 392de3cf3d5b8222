#include "C_Global_Form7.h"

#include "ui_C_Global_Form7.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TCF_Global_Form7>())
{
    ui->setupUi(this);
    ui->ToolBar1->addSeparator()->setObjectName(QStringLiteral("Template_Separator1"));
    auto *separator = new QWidget(ui->ToolBar1);
    separator->setObjectName(QStringLiteral("Panel_Separator_1"));
    separator->setFixedSize(1, 26);
    ui->ToolBar1->addWidget(separator);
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

bool TCF_Global_Form7::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // A key travels up the parents when a control ignores it; only its first stop is the typing.
    if (widget->window() != this || widget != QApplication::focusWidget())
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const auto modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    return FormKeyPress(widget);
}

void TCF_Global_Form7::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed || !isWindow())
        return;
    m_placed = true;
    setFixedSize(size());
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
