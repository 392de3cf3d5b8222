/*
 * Shows a report in a maximized modal window while its pages are still being laid out, and prints
 * it or saves it from there. Both Execute and setReport only store m_start, the factory that makes
 * generations. Focus entering the page box starts the work: NumEdit1Enter creates m_generation,
 * and generationStep then re-arms a zero timer until the report finishes, fails or is stopped.
 * Executed marks a complete report and m_interruptedPages a stopped one; together with
 * m_generation they decide whether the box may start another run. Printing and saving go through
 * documentForOutput, which reuses the shown pages or lays the report out again.
 */
#include "U_Preview7.h"

#include "C_Print_Form7.h"
#include "db/error.h"
#include "formslogging.h"
#include "lastfolder.h"
#include "layoutprogress.h"
#include "library/eventhandler.h"
#include "library/formlook.h"
#include "library/messages.h"
#include "library/modalwindow.h"
#include "previewsearchbar.h"
#include "previewsidepanel.h"
#include "printprogress.h"
#include "report/documentwriter.h"
#include "report/generation.h"
#include "report/report.h"
#include "report/viewer/viewer.h"
#include "runinputfilter.h"
#include "ui_U_Preview7.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The values are positions in zoomEntries(), so both lists must keep the same order: Zoom50 is 5,
// and entry 5, counted from 0, is "50%". FormShow also uses LarguraDaPagina as a combo box index,
// so page width has to be the first item there too.
enum ZoomEntry
{
    LarguraDaPagina,
    PaginaInteira,
    TamanhoNormal,
    Zoom10,
    Zoom25,
    Zoom50,
    Zoom75,
    Zoom100,
    Zoom150
};

// AdrockComboBox1Change looks the combo box text up in this list, so the spelling must match the
// box's items exactly. A text that is not found gives -1 and leaves the zoom as it is.
const QStringList &zoomEntries()
{
    static const QStringList entries{QStringLiteral("Largura da Página"),
                                     QStringLiteral("Página Inteira"),
                                     QStringLiteral("Tamanho Normal"),
                                     QStringLiteral("10%"),
                                     QStringLiteral("25%"),
                                     QStringLiteral("50%"),
                                     QStringLiteral("75%"),
                                     QStringLiteral("100%"),
                                     QStringLiteral("150%")};
    return entries;
}

// Tells a focus loss to another window or to a popup menu from a real move to another control.
// Without it, opening the context menu would count as leaving the page box and run NumEdit1Exit on
// a half-typed number.
bool leavesWindowOnly(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

TCF_Preview7::TCF_Preview7(QWidget *parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::TCF_Preview7>())
{
    ui->setupUi(this);
    // These members are shortcuts to widgets that setupUi created, so nothing may use them before
    // that call.
    ppViewer1 = ui->ppViewer1;
    NumEdit1 = ui->NumEdit1;
    AdrockComboBox1 = ui->AdrockComboBox1;
    L_Status = ui->L_Status;
    B_Sair = ui->B_Sair;
    B_Imprime = ui->B_Imprime;
    SpeedButton3 = ui->SpeedButton3;
    SpeedButton4 = ui->SpeedButton4;
    SpeedButton5 = ui->SpeedButton5;
    SpeedButton6 = ui->SpeedButton6;

    ppViewer1->setPageMarginPx(30);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = addMenuItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = addMenuItem(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = addMenuItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = addMenuItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    // Comes after the menu is built, because the search action is inserted before Irparapgina1 in
    // PopupMenu1.
    buildLookAndPanels();
    buildExportButtons();

    using library::EventHandler;
    connect(Imprime1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Imprime1Click(); }));
    connect(Irparapgina1, &QAction::triggered, this,
            EventHandler::wrap(this, [this] { Irparapgina1Click(); }));
    connect(Zoom1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Zoom1Click(); }));
    connect(Sair1, &QAction::triggered, this, EventHandler::wrap(this, [this] { Sair1Click(); }));
    connect(B_Sair, &QToolButton::clicked, this, EventHandler::wrap(this, [this] { B_SairClick(); }));
    connect(B_Imprime, &QToolButton::clicked, this, EventHandler::wrap(this, [this] { B_ImprimeClick(); }));
    connect(SpeedButton3, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { SpeedButton5Click(); }));
    connect(SpeedButton6, &QToolButton::clicked, this,
            EventHandler::wrap(this, [this] { SpeedButton6Click(); }));
    // This signal also comes when code changes the index, not only when the user does; FormShow
    // blocks it for that reason.
    connect(AdrockComboBox1, &QComboBox::currentIndexChanged, this,
            EventHandler::wrap(this, [this] { AdrockComboBox1Change(); }));
    connect(ppViewer1, &report::Viewer::pageChanged, this,
            EventHandler::wrap(this, [this] { ppViewer1PageChange(); }));
    connect(ppViewer1, &report::Viewer::statusChanged, this,
            EventHandler::wrap(this, [this] { ppViewer1StatusChange(); }));

    // For the combo box and the viewer the filter acts on ShortcutOverride alone; its focus and
    // key handling is limited to NumEdit1.
    NumEdit1->installEventFilter(this);
    AdrockComboBox1->installEventFilter(this);
    ppViewer1->installEventFilter(this);

    L_Progresso = new QLabel(ui->Panel1);
    L_Progresso->setObjectName(QStringLiteral("L_Progresso"));
    B_Cancelar = new QToolButton(ui->Panel1);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    B_Cancelar->setText(QStringLiteral("Cancelar"));
    B_Cancelar->setToolTip(QStringLiteral("Parar a geração do relatório"));
    B_Cancelar->setAutoRaise(true);
    // The stretch pushes the progress text and "Cancelar" to the right end of the strip. Both stay
    // hidden until a generation starts.
    if (auto *strip = qobject_cast<QHBoxLayout *>(ui->Panel1->layout())) {
        strip->addStretch();
        strip->addWidget(L_Progresso);
        strip->addWidget(B_Cancelar);
    }
    L_Progresso->hide();
    B_Cancelar->hide();
    connect(B_Cancelar, &QToolButton::clicked, this, [this] { cancelGeneration(); });
    // Single shot, because generationStep arms the timer again itself when there is more to do. A
    // step that finishes, fails or is cancelled therefore leaves no further step pending.
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this,
            [this] { library::EventHandler::run(this, [this] { generationStep(); }); });
}

TCF_Preview7::~TCF_Preview7() = default;

QAction *TCF_Preview7::addMenuItem(const QString &name, const QString &caption, const QKeySequence &shortcut)
{
    QAction *action = PopupMenu1->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // The shortcuts work wherever the focus is in the window, not only while the menu is open.
    addAction(action);
    return action;
}

// The factory keeps a reference to the report and is called again for printing and saving, so the
// report must live as long as this window can start a generation.
void TCF_Preview7::Execute(report::Report &report)
{
    Execute(GenerationFactory([&report] { return std::make_unique<report::Generation>(report); }));
}

// An empty generator is accepted: the window opens without pages, and the page box, print and
// export handlers return early.
void TCF_Preview7::Execute(const ReportGenerator &generate)
{
    setReport(generate);
    setWindowState(windowState() | Qt::WindowMaximized);
    library::ModalWindow::exec(this);
}

void TCF_Preview7::Execute(const GenerationFactory &start)
{
    m_start = start;
    setWindowState(windowState() | Qt::WindowMaximized);
    library::ModalWindow::exec(this);
}

// An empty generator has to become an empty factory. A lambda wrapped around it would make m_start
// test as set, and the checks on !m_start would let a generation start with nothing to run.
void TCF_Preview7::setReport(const ReportGenerator &generate)
{
    m_start = generate
                  ? GenerationFactory([generate] { return std::make_unique<report::Generation>(generate); })
                  : GenerationFactory();
}

void TCF_Preview7::closeEvent(QCloseEvent *event)
{
    // closing stops the generation: nothing runs on behind a closed window
    endGeneration();
    QWidget::closeEvent(event);
}

void TCF_Preview7::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Running FormShow for them would clear Executed and lay the report out again.
    if (!event->spontaneous())
        library::EventHandler::run(this, [this] { FormShow(); });
}

// Resets the state of the previous showing and puts the focus in the page box, which is what
// starts the report. The flags must be reset before setFocus, because the focus event it causes
// runs code that tests them.
void TCF_Preview7::FormShow()
{
    Executed = false;
    m_inPageBox = false;
    m_interruptedPages = 0;
    {
        // The viewer already zooms to the page width: selecting the entry must not apply it again.
        const QSignalBlocker blocker(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(LarguraDaPagina);
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// Starts the report when the page box is entered, unless it is complete, running or interrupted.
// After a failure, or a stop before the first page, none of these holds for a fresh report, so
// entering the box again tries once more.
void TCF_Preview7::NumEdit1Enter()
{
    // A report stopped with "Cancelar" keeps its pages: coming back to the page box (after a zoom, a
    // search, a click on the viewer) must not lay it out again.
    if (Executed || isGenerating() || isInterrupted() || !m_start)
        return;
    qCDebug(lcForms) << "generating the report for the preview";
    m_generation = m_start();
    // The generation asks this check during a step; an answer of true stops it.
    m_generation->setStopCheck([this] { return takeEventsBetweenPages(); });
    showWorkBeforeTheFirstPage();
    // the queries and the first page now; the other pages step by step from the event loop
    generationStep();
}

void TCF_Preview7::showWorkBeforeTheFirstPage()
{
    // The first page waits for the report's own queries: the strip says so at once. It is painted
    // here and now, without giving way to events, so nothing else runs before the first page.
    L_Progresso->setText(QStringLiteral("Gerando o relatório…"));
    L_Progresso->show();
    B_Cancelar->show();
    // Widgets just shown normally get their place when the event loop delivers a layout request.
    // No events are taken here, so the layout is done by hand or the repaint would draw them at
    // stale positions.
    if (QLayout *strip = ui->Panel1->layout())
        strip->activate();
    // repaint() draws immediately, where update() would wait for the event loop and so until the
    // first step is over.
    ui->Panel1->repaint();
}

// The stop check of the running generation: shows the pages so far, lets the window take its
// events and returns true when the step must stop. A click on "Cancelar" heard here reaches
// cancelGeneration while m_stepping is set, so it only raises m_stopRequested, which is returned
// below.
bool TCF_Preview7::takeEventsBetweenPages()
{
    if (!m_generation)
        return true;
    // Between two pages of one step (a chamber's carcasses run over many pages): the page just laid
    // out shows, and the click on "Cancelar" is heard now, not after the step's last page.
    if (!m_shownFirstPage) {
        ppViewer1->clear(); // pages of a failed run give way to this one's
        m_interruptedPages = 0;
        // The old pages are cleared once per run. The flag keeps the next page from emptying the
        // viewer again, and tells generationStep that the clearing is done.
        m_shownFirstPage = true;
    }
    // The false says that more pages are to come; the finished, interrupted and replaced documents
    // are passed with true.
    ppViewer1->updateDocument(m_generation->pages(), false);
    L_Progresso->setText(QStringLiteral("Gerando o relatório: %1 páginas").arg(m_generation->pagesDone()));
    RunInputFilter::takeEvents(B_Cancelar);
    return m_stopRequested;
}

// Runs one step and either ends the generation or arms the timer for the next step. An exception
// from the report ends the generation first and then goes on to the caller, so the window is left
// ready for another attempt.
void TCF_Preview7::generationStep()
{
    if (!m_generation)
        return;
    // Counted by pages, not by steps: if a step ends without a page, the next one is treated as
    // the first again.
    const bool first = m_generation->pagesDone() == 0;
    if (first)
        m_shownFirstPage = false;
    bool finished = false;
    try {
        // While this is set, cancelGeneration must not destroy the generation, whose step() is
        // still on the call stack. The rollback also clears it on an exception, before the catch
        // block tears the generation down.
        const QScopedValueRollback stepping(m_stepping, true);
        finished = m_generation->step();
    } catch (...) {
        endGeneration();
        throw;
    }
    if (first && !m_shownFirstPage) {
        ppViewer1->clear(); // pages of a failed run give way to this one's
        m_interruptedPages = 0;
    }
    // Tested before finished, so a stop heard during the last step still leaves the report marked
    // as interrupted. m_stepping is false again by now, so this call really ends the generation.
    if (m_generation->isStopped() || m_stopRequested) {
        cancelGeneration();
        return;
    }
    if (finished) {
        // The document is taken out first because endGeneration destroys the generation that holds
        // it.
        const report::Document document = m_generation->takeDocument();
        endGeneration();
        ppViewer1->updateDocument(document, true);
        Executed = true;
        showPageInBox(ppViewer1->currentPage());
        return;
    }
    ppViewer1->updateDocument(m_generation->pages(), false);
    // Only the first pages set the number in the box here; doing it after each step would
    // overwrite what the user is typing.
    if (first)
        showPageInBox(ppViewer1->currentPage());
    L_Progresso->setText(QStringLiteral("Gerando o relatório: %1 páginas").arg(m_generation->pagesDone()));
    L_Progresso->show();
    B_Cancelar->show();
    // A zero timeout fires once the waiting events have been handled, so the window stays usable
    // between steps.
    m_stepTimer.start(0);
}

// Returns the window to rest after a finish, a failure, a stop or a close, and does no harm when
// nothing is running. It clears m_stopRequested, or the next run would stop at its first check.
// Pages still wanted must be taken from the generation before this call.
void TCF_Preview7::endGeneration()
{
    m_stepTimer.stop();
    m_stopRequested = false;
    m_generation.reset();
    L_Progresso->hide();
    B_Cancelar->hide();
}

// Stops the generation in one of two ways. Between steps it ends at once and keeps the pages laid
// out so far. Inside a step it only leaves a request, and generationStep calls it again when
// step() has returned.
void TCF_Preview7::cancelGeneration()
{
    if (!isGenerating())
        return;
    if (m_stepping) {
        // a click heard between two pages: the step ends at the page being laid out
        m_stopRequested = true;
        return;
    }
    const int pages = m_generation->pagesDone();
    qCDebug(lcForms) << "generation stopped after" << pages << "pages";
    // Held as a value of its own, since the generation is gone after the next line.
    const report::Document shown = m_generation->pages();
    endGeneration();
    // With no page there is nothing to keep: the report is not marked as interrupted, so entering
    // the page box can start it again.
    if (pages == 0)
        return;
    // Set before the viewer is updated, because a status change signalled by the viewer runs
    // showStatus, which reads this count.
    m_interruptedPages = pages;
    // No more pages are coming: the viewer counts the ones it has, and the strip says why.
    ppViewer1->updateDocument(shown, true);
    showStatus();
}

// Asks what to do with an interrupted report; one that is not interrupted gives Finish without a
// question. With 3 pages and Print the text reads "O relatório foi interrompido; imprimir só as 3
// páginas geradas?" and the first button "&Sim, só 3 páginas".
TCF_Preview7::PartialChoice TCF_Preview7::askPartialOutput(PartialOutput output)
{
    if (!isInterrupted())
        return PartialChoice::Finish;
    const QString verb =
        output == PartialOutput::Print ? QStringLiteral("imprimir") : QStringLiteral("salvar");
    const QString pages = m_interruptedPages == 1
                              ? QStringLiteral("a página gerada")
                              : QStringLiteral("as %1 páginas geradas").arg(m_interruptedPages);
    const QString only = m_interruptedPages == 1
                             ? QStringLiteral("&Sim, só 1 página")
                             : QStringLiteral("&Sim, só %1 páginas").arg(m_interruptedPages);
    // The case numbers are the positions of the buttons in the list, so reordering the captions
    // means reordering the cases. An answer other than the first two counts as "Não".
    switch (library::Messages::choose(
        QStringLiteral("O relatório foi interrompido; %1 só %2?").arg(verb, pages),
        {only, QStringLiteral("&Concluir o relatório antes"), QStringLiteral("&Não")}, this)) {
    case 0:
        return PartialChoice::OnlyGenerated;
    case 1:
        return PartialChoice::Finish;
    default:
        return PartialChoice::Nothing;
    }
}

// Returns true without asking when the report is not interrupted. The answer to finish the report
// first gives false, just as "Não" does, because nothing is laid out here.
bool TCF_Preview7::confirmPartialOutput(PartialOutput output)
{
    return !isInterrupted() || askPartialOutput(output) == PartialChoice::OnlyGenerated;
}

// Returns the pages to print or save, or nothing when the user declines or stops the layout. With
// fresh set, a complete report is laid out again; without it, the pages on screen are reused. An
// interrupted report brings up the question first in both cases, and one still generating is
// stopped and laid out from the start. Callers must have checked m_start.
std::optional<report::Document> TCF_Preview7::documentForOutput(PartialOutput output, bool fresh)
{
    if (isInterrupted()) {
        switch (askPartialOutput(output)) {
        case PartialChoice::OnlyGenerated:
            return ppViewer1->document();
        case PartialChoice::Nothing:
            return std::nullopt;
        case PartialChoice::Finish:
            break;
        }
    } else if (!fresh && Executed && !isGenerating()) {
        return ppViewer1->document();
    }
    // The generation on screen and the one for the output walk the same report: the one on screen
    // stops first (its pages stay, as interrupted, should the user stop this one too). A fresh
    // generation, so the output shows the data as it is now; it shows its progress and can be stopped.
    const bool replacesShownPages = !Executed || isGenerating() || isInterrupted();
    // The flag above has to be worked out before this call, which changes whether a generation is
    // running and whether the report counts as interrupted.
    cancelGeneration();
    // The temporary returned by m_start() lives until the end of this statement, so the generation
    // outlasts the run that uses it.
    std::optional<report::Document> document = LayoutProgress::run(*m_start(), this);
    // If the preview already held the complete report, it keeps its pages and the new document
    // goes to the output only.
    if (document && replacesShownPages) {
        // the whole report is now laid out: the preview shows it, no longer as interrupted
        ppViewer1->updateDocument(*document, true);
        Executed = true;
        m_interruptedPages = 0;
        showStatus();
    }
    return document;
}

// Adds the interruption note to the viewer's own status. With 3 pages, a status "X" becomes "X —
// Relatório interrompido: 3 páginas geradas"; an empty status gives the note alone, without the
// dash.
void TCF_Preview7::showStatus()
{
    QString text = ppViewer1->statusText();
    if (isInterrupted()) {
        const QString note =
            m_interruptedPages == 1
                ? QStringLiteral("Relatório interrompido: 1 página gerada")
                : QStringLiteral("Relatório interrompido: %1 páginas geradas").arg(m_interruptedPages);
        text = text.isEmpty() ? note : text + QStringLiteral(" — ") + note;
    }
    // an interrupted report must not pass for a whole one: its status stands out
    L_Status->setStyleSheet(isInterrupted() ? QStringLiteral("color: #a00000;") : QString());
    L_Status->setText(text);
}

// Lays out the remaining pages in one go, without returning to the event loop between steps. The
// loop ends when the report finishes or is stopped, and an exception from a step leaves it; the
// timer armed by the last unfinished step is stopped by endGeneration.
void TCF_Preview7::finishGeneration()
{
    while (isGenerating())
        generationStep();
}

int TCF_Preview7::pageBoxValue() const
{
    // The box shows the page with digit grouping, so grouping typed at the right places is accepted.
    const QString text = NumEdit1->text();
    bool ok = false;
    // Reads by the default locale, the one showPageInBox writes with: under Brazilian settings
    // "1.234" gives 1234. Spaces around the number are ignored, while an empty box fails like any
    // other text that is not a number.
    const int value = QLocale().toInt(text.trimmed(), &ok);
    if (!ok)
        throw db::Error(QStringLiteral("'%1' não é um número inteiro válido").arg(text));
    return value;
}

// Runs when the focus leaves the box and when Enter is typed in it. A text that is not a number
// throws before the viewer moves. With no page to show, the typed text stays in the box.
void TCF_Preview7::NumEdit1Exit()
{
    const int page = pageBoxValue();
    ppViewer1->goToPage(page);
    // The viewer keeps a number outside the report within it; the box shows where it went.
    showPageInBox(ppViewer1->currentPage());
}

// Lets the keyboard move the report while the focus stays in the page box. The event filter does
// not consume these keys, so the box receives them as well.
void TCF_Preview7::NumEdit1KeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Keys of the numeric keypad carry a modifier of their own, which is masked out so that
    // Ctrl+Home works there too. Ctrl+Shift+Home is not Ctrl alone and only scrolls to the top.
    const bool onlyCtrl = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        break;
    case Qt::Key_PageUp:
        ppViewer1->pageUp();
        break;
    case Qt::Key_PageDown:
        ppViewer1->pageDown();
        break;
    case Qt::Key_Home:
        onlyCtrl ? ppViewer1->firstPage() : ppViewer1->scrollToTop();
        break;
    case Qt::Key_End:
        onlyCtrl ? ppViewer1->lastPage() : ppViewer1->scrollToBottom();
        break;
    case Qt::Key_Left:
        ppViewer1->scrollHorizontally(-1);
        break;
    case Qt::Key_Right:
        ppViewer1->scrollHorizontally(1);
        break;
    case Qt::Key_Up:
        ppViewer1->scrollVertically(-1);
        break;
    case Qt::Key_Down:
        ppViewer1->scrollVertically(1);
        break;
    default:
        break;
    }
}

void TCF_Preview7::SpeedButton3Click()
{
    ppViewer1->firstPage();
}

void TCF_Preview7::SpeedButton4Click()
{
    ppViewer1->priorPage();
}

void TCF_Preview7::SpeedButton5Click()
{
    ppViewer1->nextPage();
}

void TCF_Preview7::SpeedButton6Click()
{
    ppViewer1->lastPage();
}

// Goes by the text of the chosen item, not its index: "50%" is found at position 5, which is
// Zoom50, and sets 50 percent.
void TCF_Preview7::AdrockComboBox1Change()
{
    switch (zoomEntries().indexOf(AdrockComboBox1->currentText())) {
    case LarguraDaPagina:
        ppViewer1->zoomToPageWidth();
        break;
    case PaginaInteira:
        ppViewer1->zoomToWholePage();
        break;
    case TamanhoNormal:
    case Zoom100:
        ppViewer1->setZoomPercent(100);
        break;
    case Zoom10:
        ppViewer1->setZoomPercent(10);
        break;
    case Zoom25:
        ppViewer1->setZoomPercent(25);
        break;
    case Zoom50:
        ppViewer1->setZoomPercent(50);
        break;
    case Zoom75:
        ppViewer1->setZoomPercent(75);
        break;
    case Zoom150:
        ppViewer1->setZoomPercent(150);
        break;
    default:
        break;
    }
    // Gives the keyboard back to the page box, so the arrow and page keys move the report again
    // after a zoom.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::ppViewer1PageChange()
{
    showPageInBox(ppViewer1->currentPage());
}

void TCF_Preview7::ppViewer1StatusChange()
{
    showStatus();
}

void TCF_Preview7::B_ImprimeClick()
{
    // documentForOutput calls the factory without testing it, so an empty one has to be caught
    // here.
    if (!m_start)
        return;
    const std::optional<report::Document> document = documentForOutput(PartialOutput::Print, true);
    if (document)
        PrintProgress::printWithDialog(*document, this, ppViewer1->currentPage());
}

void TCF_Preview7::B_SairClick()
{
    close();
}

// Goes through the button, so the menu item and its shortcut follow the same path as a click and
// do nothing while the button is disabled.
void TCF_Preview7::Imprime1Click()
{
    B_Imprime->click();
}

void TCF_Preview7::Irparapgina1Click()
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Zoom1Click()
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TCF_Preview7::Sair1Click()
{
    B_Sair->click();
}

// A page of 0 or less leaves the box untouched. The number is written with the locale's digit
// grouping, which pageBoxValue reads back.
void TCF_Preview7::showPageInBox(int page)
{
    if (page > 0)
        NumEdit1->setText(QLocale().toString(page));
}

// Compares the whole combination, modifiers included, with the actions' current shortcuts, so a
// shortcut changed in the constructor is followed here without an edit.
bool TCF_Preview7::isMenuShortcut(const QKeyEvent *key) const
{
    const QKeySequence pressed(key->keyCombination());
    for (const QAction *action : {Imprime1, Irparapgina1, Zoom1, Sair1}) {
        if (action->shortcut() == pressed)
            return true;
    }
    return false;
}

bool TCF_Preview7::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The edit box would keep Ctrl+Z for itself as undo; the menu's shortcuts come first.
        if (isMenuShortcut(static_cast<QKeyEvent *>(event))) {
            // An ignored ShortcutOverride tells Qt that the widget does not want the key, and the
            // shortcut then fires. Returning true keeps the widget from seeing the event and
            // claiming the key after all.
            event->ignore();
            return true;
        }
        break;
    case QEvent::FocusIn:
        // The focus also comes back when the window is activated again or a popup closes.
        // m_inPageBox is still set then, so the entry code does not run a second time.
        if (watched == NumEdit1 && !m_inPageBox) {
            m_inPageBox = true;
            library::EventHandler::run(this, [this] { NumEdit1Enter(); });
        }
        break;
    case QEvent::FocusOut:
        if (watched == NumEdit1 && !leavesWindowOnly(static_cast<QFocusEvent *>(event)->reason())) {
            // Cleared before the exit code, which can throw on a bad number; the next entry must
            // count as one in any case.
            m_inPageBox = false;
            library::EventHandler::run(this, [this] { NumEdit1Exit(); });
        }
        break;
    case QEvent::KeyPress:
        if (watched == NumEdit1) {
            const auto *key = static_cast<QKeyEvent *>(event);
            library::EventHandler::run(this, [&] { NumEdit1KeyDown(key->key(), key->modifiers()); });
        }
        break;
    default:
        break;
    }
    // The base returns false, so the box still handles its own focus and key events.
    return QWidget::eventFilter(watched, event);
}

void TCF_Preview7::buildLookAndPanels()
{
    using library::FormLook;
    FormLook::applyFormFont(this);
    FormLook::styleToolButton(B_Sair, FormLook::Glyph::Exit, 32);
    FormLook::styleToolButton(B_Imprime, FormLook::Glyph::Print, 32);
    const std::pair<QToolButton *, FormLook::Glyph> paging[] = {{SpeedButton3, FormLook::Glyph::FirstPage},
                                                                {SpeedButton4, FormLook::Glyph::PreviousPage},
                                                                {SpeedButton5, FormLook::Glyph::NextPage},
                                                                {SpeedButton6, FormLook::Glyph::LastPage}};
    for (const auto &[button, glyph] : paging) {
        button->setIcon(FormLook::icon(glyph));
        // A paging button that took the focus would make the page box run its exit code first,
        // jumping to the number typed there before the paging itself.
        button->setFocusPolicy(Qt::NoFocus);
    }

    // The viewer shares its place with the side panel, under the search bar.
    auto *area = new QWidget(this);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    searchBar = new PreviewSearchBar(ppViewer1, area);
    auto *splitter = new QSplitter(Qt::Horizontal, area);
    splitter->setObjectName(QStringLiteral("PreviewSplitter"));
    // The viewer must still be in the window's layout at this point, since its place is what the
    // new area takes over. Adding it to the splitter afterwards moves it into the area.
    layout()->replaceWidget(ppViewer1, area);
    sidePanel = new PreviewSidePanel(ppViewer1, splitter);
    splitter->addWidget(sidePanel);
    splitter->addWidget(ppViewer1);
    // Index 1 is the viewer: it takes the extra width when the window grows, while the side panel
    // keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 800});
    // Neither side can be dragged down to nothing; B_Painel is the way to hide the panel.
    splitter->setChildrenCollapsible(false);
    areaLayout->addWidget(searchBar);
    areaLayout->addWidget(splitter, 1);

    auto addButton = [this](const QString &name, const QString &caption, const QString &hint,
                            FormLook::Glyph glyph) {
        auto *button = new QToolButton(ui->ToolBar1);
        button->setObjectName(name);
        button->setText(caption);
        button->setToolTip(hint);
        button->setMinimumSize(50, 50);
        FormLook::styleToolButton(button, glyph, 32);
        auto *bar = static_cast<QHBoxLayout *>(ui->ToolBar1->layout());
        // Each button goes directly after Panel3, so the one added last stands first. With Panel3
        // at 4, B_Localizar goes to 5, and B_Painel then takes 5 and moves it to 6.
        bar->insertWidget(bar->indexOf(ui->Panel3) + 1, button);
        return button;
    };
    B_Localizar =
        addButton(QStringLiteral("B_Localizar"), QStringLiteral("&Localizar"),
                  QStringLiteral("Localizar um texto no relatório (Ctrl+F)"), FormLook::Glyph::Find);
    B_Painel = addButton(QStringLiteral("B_Painel"), QStringLiteral("Pai&nel"),
                         QStringLiteral("Mostrar ou ocultar a estrutura e as miniaturas das páginas"),
                         FormLook::Glyph::SidePanel);
    B_Painel->setCheckable(true);
    B_Painel->setChecked(true);
    connect(B_Painel, &QToolButton::toggled, sidePanel, &QWidget::setVisible);

    Localizar1 = new QAction(QStringLiteral("Localizar ..."), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence::Find);
    Localizar1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu1->insertAction(Irparapgina1, Localizar1);
    addAction(Localizar1);
    connect(Localizar1, &QAction::triggered, searchBar, &PreviewSearchBar::open);
    connect(B_Localizar, &QToolButton::clicked, searchBar, &PreviewSearchBar::open);
}

void TCF_Preview7::buildExportButtons()
{
    const auto add = [this](const QString &name, const QString &caption, const QString &hint) {
        auto *button = new QToolButton(B_Imprime->parentWidget());
        button->setObjectName(name);
        button->setText(caption);
        button->setToolTip(hint);
        button->setMinimumSize(B_Imprime->minimumSize());
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setStyleSheet(B_Imprime->styleSheet());
        if (auto *strip = qobject_cast<QBoxLayout *>(B_Imprime->parentWidget()->layout())) {
            const int at = strip->indexOf(B_Imprime);
            // Relies on B_PdfA still being null while that button itself is made. With B_Imprime
            // at 0, PDF/A goes to 1 and the spreadsheet button, made when B_PdfA is set, to 2.
            strip->insertWidget(at + 1 + (B_PdfA ? 1 : 0), button);
        }
        return button;
    };
    B_PdfA = add(QStringLiteral("B_PdfA"), QStringLiteral("PDF/A"),
                 QStringLiteral("PDF/A para arquivo: salvar o relatório em PDF/A"));
    B_Planilha = add(QStringLiteral("B_Planilha"), QStringLiteral("Planilha"),
                     QStringLiteral("Salvar as linhas e os totais do relatório em planilha (.xlsx)"));
    const auto *owner = qobject_cast<const TCF_Print_Form7 *>(parentWidget());
    // The spreadsheet needs a parent that is a report window and says it can supply rows;
    // otherwise the button stays hidden.
    B_Planilha->setVisible(owner && owner->CanWriteSpreadsheet());
    // A cancelled dialog gives an empty name, on which both export handlers stop.
    chooseExportFile = [this](const QString &caption, const QString &filter) {
        const QString fileName = QFileDialog::getSaveFileName(this, caption, LastFolder::path(), filter);
        LastFolder::remember(fileName);
        return fileName;
    };
    using library::EventHandler;
    connect(B_PdfA, &QToolButton::clicked, this, EventHandler::wrap(this, [this] { B_PdfAClick(); }));
    connect(B_Planilha, &QToolButton::clicked, this, EventHandler::wrap(this, [this] { B_PlanilhaClick(); }));
}

void TCF_Preview7::B_PdfAClick()
{
    if (!m_start)
        return;
    // The name is asked for before the layout, so a cancelled dialog costs no run of the report.
    const QString fileName =
        chooseExportFile(QStringLiteral("PDF/A para arquivo"), QStringLiteral("PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    const std::optional<report::Document> document = documentForOutput(PartialOutput::Save, true);
    if (!document)
        return;
    const auto *owner = qobject_cast<const TCF_Print_Form7 *>(parentWidget());
    report::PdfMetadata metadata;
    // A report window as parent supplies its own archive metadata; under another parent, or none,
    // the document's name serves as the title.
    if (owner) {
        metadata = owner->ArchiveMetadata(*document);
    } else {
        metadata.title = document->name;
    }
    report::DocumentWriter::writePdfA(*document, fileName, metadata);
}

void TCF_Preview7::B_PlanilhaClick()
{
    const auto *owner = qobject_cast<const TCF_Print_Form7 *>(parentWidget());
    // Checked again here, so the handler does nothing without a suitable parent even if it is
    // reached while the button is hidden.
    if (!owner || !owner->CanWriteSpreadsheet() || !m_start)
        return;
    const QString fileName =
        chooseExportFile(QStringLiteral("Planilha"), QStringLiteral("Planilha do Excel (*.xlsx)"));
    if (fileName.isEmpty())
        return;
    // the rows come from the pages on screen, laid out to the end first unless the user settles for
    // the pages of an interrupted report
    const std::optional<report::Document> document = documentForOutput(PartialOutput::Save, false);
    if (!document)
        return;
    // The extension is added only when it is missing, whatever its case: "dados" becomes
    // "dados.xlsx", "DADOS.XLSX" stays, and "dados.xls" becomes "dados.xls.xlsx".
    owner->WriteSpreadsheet(*document, fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                                           ? fileName
                                           : fileName + QStringLiteral(".xlsx"));
}
