#include "C_Print_Form7.h"

#include "U_Preview7.h"
#include "formslogging.h"
#include "layoutprogress.h"
#include "library/U_Global_Library.h"
#include "library/eventhandler.h"
#include "library/formlook.h"
#include "library/runstate.h"
#include "printprogress.h"
#include "report/documentwriter.h"
#include "report/generation.h"
#include "report/report.h"
#include "report/reporterror.h"
#include "runinputfilter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace {

// Thrown by the statement hook when the user stopped the run; caught by the click guard alone, so
// nothing in between (a handler that forgives a database error) can take it for one.
struct QueriesCancelled
{
};

// The query phase's status: as wide as the toolbar leaves it, the text cut with "…" where it does
// not fit, so that "Cancelar" beside it stays on the toolbar at any window width (a narrow window
// would otherwise put the button in the toolbar's overflow, out of reach while statements run).
class QueryStatusLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QSize full = QLabel::sizeHint();
        return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("Consultando…"))),
                full.height()};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(room, Qt::AlignRight | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

} // namespace

TCF_Print_Form7::TCF_Print_Form7(QWidget *parent) : TCF_Global_Form7(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    B_Visualiza = addButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                            QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"));
    auto *separator = new QWidget(ToolBar1());
    separator->setObjectName(QStringLiteral("Template_Separator2"));
    separator->setFixedWidth(8);
    ToolBar1()->addWidget(separator);
    B_Sair = addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));

    EventoVisualizaFilho = [this](QObject *Sender) { B_VisualizaClick(Sender); };
    EventoImprimeFilho = [this](QObject *Sender) { B_ImprimeClick(Sender); };

    // The guards read the handler when the click comes, so a descendant may rebind it in its
    // constructor.
    connect(B_Visualiza, &QToolButton::clicked, this,
            library::EventHandler::wrap(this, [this] { GuardClick(B_Visualiza, EventoVisualizaFilho); }));
    connect(B_Imprime, &QToolButton::clicked, this,
            library::EventHandler::wrap(this, [this] { GuardClick(B_Imprime, EventoImprimeFilho); }));
    connect(B_Sair, &QToolButton::clicked, this,
            library::EventHandler::wrap(this, [this] { B_SairClick(B_Sair); }));

    L_Consulta = new QueryStatusLabel(QStringLiteral("Consultando o banco de dados…"), ToolBar1());
    L_Consulta->setObjectName(QStringLiteral("L_Consulta"));
    L_Consulta->setToolTip(L_Consulta->text());
    L_Consulta->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    L_Consulta->setContentsMargins(4, 0, 4, 0);
    QFont bold = L_Consulta->font();
    bold.setBold(true);
    L_Consulta->setFont(bold);
    m_consultaAction = ToolBar1()->addWidget(L_Consulta);
    B_CancelarConsulta = new QToolButton(ToolBar1());
    B_CancelarConsulta->setObjectName(QStringLiteral("B_CancelarConsulta"));
    B_CancelarConsulta->setText(QStringLiteral("Cancelar"));
    B_CancelarConsulta->setToolTip(QStringLiteral("Parar a consulta ao banco de dados"));
    B_CancelarConsulta->setFocusPolicy(Qt::NoFocus);
    B_CancelarConsulta->setFixedHeight(26);
    m_cancelarAction = ToolBar1()->addWidget(B_CancelarConsulta);
    connect(B_CancelarConsulta, &QToolButton::clicked, this, [this] { cancelQueries(); });
    setQueryStatusVisible(false);
}

TCF_Print_Form7::~TCF_Print_Form7() = default;

QToolButton *TCF_Print_Form7::addButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(ToolBar1());
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    library::FormLook::Glyph glyph = library::FormLook::Glyph::Exit;
    if (name == QLatin1String("B_Visualiza"))
        glyph = library::FormLook::Glyph::Preview;
    else if (name == QLatin1String("B_Imprime"))
        glyph = library::FormLook::Glyph::Print;
    library::FormLook::styleToolButton(button, glyph, 12);
    // A 26-pixel button cannot hold a legible caption under its glyph: the glyph goes beside it, and
    // the button widens when the caption needs more than the layout's 65 pixels.
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedSize(std::max(65, button->sizeHint().width()), 26);
    ToolBar1()->addWidget(button);
    return button;
}

void TCF_Print_Form7::B_VisualizaClick(QObject *) {}

void TCF_Print_Form7::B_ImprimeClick(QObject *) {}

void TCF_Print_Form7::B_SairClick(QObject *)
{
    close();
}

void TCF_Print_Form7::GuardClick(QObject *Sender, const ClickHandler &handler)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (m_botaoClicado) {
        qCDebug(lcForms) << "click on" << (Sender ? Sender->objectName() : QString())
                         << "dropped during a run";
        return;
    }
    m_botaoClicado = true;
    m_closeAfterRun = false;
    m_runAfterRun = nullptr;
    const auto reset = qScopeGuard([this] {
        m_botaoClicado = false;
        m_querying = false;
        if (Global_Library)
            Global_Library->DBXConnection.setBeforeStatement({});
        setQueryStatusVisible(false);
        actOnWhatWaitedForTheRun();
    });
    if (!handler)
        return;
    beginQueries();
    try {
        handler(Sender);
    } catch (const QueriesCancelled &) {
        qCDebug(lcForms) << "run of" << (Sender ? Sender->objectName() : QString()) << "stopped by the user";
    }
}

void TCF_Print_Form7::heldDuringQueries(QObject *watched, QEvent *event)
{
    // Closing the window (Alt+F4, the title bar) or Esc stops the run, and the window closes once it
    // has ended; a run button clicked after "Cancelar" starts its run once the stopped one has ended.
    // the window system's requests reach the platform window first, the library's own the widget
    const bool ofThisWindow = watched == windowHandle() ||
                              (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this);
    switch (event->type()) {
    case QEvent::Close:
        if (ofThisWindow && (watched == this || watched == windowHandle())) {
            m_closeAfterRun = true;
            cancelQueries();
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && ofThisWindow) {
            m_closeAfterRun = true;
            cancelQueries();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_queriesCancelled && (watched == B_Visualiza || watched == B_Imprime) &&
            static_cast<QWidget *>(watched)->rect().contains(
                static_cast<QMouseEvent *>(event)->position().toPoint()))
            m_runAfterRun = static_cast<QToolButton *>(watched);
        break;
    default:
        break;
    }
}

void TCF_Print_Form7::actOnWhatWaitedForTheRun()
{
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        m_runAfterRun = nullptr;
        // after the guard has let go of the run, so that the window may really close
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    if (QPointer<QToolButton> next = std::exchange(m_runAfterRun, nullptr))
        QTimer::singleShot(0, this, [next] {
            if (next)
                next->click();
        });
}

void TCF_Print_Form7::beginQueries()
{
    m_querying = true;
    m_queriesCancelled = false;
    setQueryStatusVisible(true);
    if (Global_Library)
        Global_Library->DBXConnection.setBeforeStatement([this] { betweenStatements(); });
}

void TCF_Print_Form7::endQueries()
{
    if (!m_querying)
        return;
    // a click on "Cancelar" during the last statement counts as well
    takeEventsBetweenStatements();
    m_querying = false;
    if (Global_Library)
        Global_Library->DBXConnection.setBeforeStatement({});
    setQueryStatusVisible(false);
    if (m_queriesCancelled || library::RunState::stopRequested())
        throw QueriesCancelled();
}

void TCF_Print_Form7::cancelQueries()
{
    if (m_querying)
        m_queriesCancelled = true;
}

void TCF_Print_Form7::betweenStatements()
{
    // a statement run by something the events started (another window's timer) does not nest
    if (m_inStatementEvents)
        return;
    takeEventsBetweenStatements();
    // the host's LibExit, delivered with those events, stops the run as "Cancelar" does
    if (m_queriesCancelled || library::RunState::stopRequested())
        throw QueriesCancelled();
}

void TCF_Print_Form7::takeEventsBetweenStatements()
{
    const QScopedValueRollback nested(m_inStatementEvents, true);
    RunInputFilter::takeEvents(
        B_CancelarConsulta, [this](QObject *watched, QEvent *event) { heldDuringQueries(watched, event); });
}

void TCF_Print_Form7::setQueryStatusVisible(bool visible)
{
    // the toolbar follows its actions at its next layout; the status must change now
    m_consultaAction->setVisible(visible);
    m_cancelarAction->setVisible(visible);
    L_Consulta->setVisible(visible);
    B_CancelarConsulta->setVisible(visible);
}

TCF_Print_Form7::Device TCF_Print_Form7::deviceFor(QObject *Sender) const
{
    if (!m_outputFile.isEmpty())
        return Device::File;
    return Sender == B_Imprime ? Device::Printer : Device::Screen;
}

void TCF_Print_Form7::PrintReport(QObject *Sender, report::Report &report)
{
    PrintReport(Sender,
                GenerationFactory([&report] { return std::make_unique<report::Generation>(report); }));
}

void TCF_Print_Form7::PrintReport(QObject *Sender, const ReportGenerator &generate)
{
    PrintReport(Sender,
                GenerationFactory([generate] { return std::make_unique<report::Generation>(generate); }));
}

void TCF_Print_Form7::PrintReport(QObject *Sender, const GenerationFactory &start)
{
    // the queries of the run are over; laying out the pages gives way to no events
    endQueries();
    switch (deviceFor(Sender)) {
    case Device::Screen:
        Preview(start);
        return;
    case Device::Printer: {
        // the layout for the paper shows its progress and can be stopped; stopped, nothing is printed
        std::optional<report::Document> document = LayoutProgress::run(*start(), this);
        if (!document)
            return;
        m_lastDocument = std::move(*document);
        PrintProgress::printWithDialog(m_lastDocument, this);
        return;
    }
    case Device::File:
        m_lastDocument = start()->run(m_progress);
        writeFile(m_lastDocument);
        return;
    }
}

void TCF_Print_Form7::Preview(const ReportGenerator &generate)
{
    Preview(GenerationFactory([generate] { return std::make_unique<report::Generation>(generate); }));
}

void TCF_Print_Form7::Preview(const GenerationFactory &start)
{
    // Owned by this window while it shows; freed on the way out whatever happened inside.
    const auto preview = std::make_unique<TCF_Preview7>(this);
    preview->Execute(start);
}

void TCF_Print_Form7::writeFile(const report::Document &document) const
{
    const QString suffix = QFileInfo(m_outputFile).suffix().toLower();
    if (suffix == QLatin1String("pdf") && m_pdfA)
        report::DocumentWriter::writePdfA(document, m_outputFile, ArchiveMetadata(document));
    else if (suffix == QLatin1String("pdf"))
        report::DocumentWriter::writePdf(document, m_outputFile);
    else if (suffix == QLatin1String("xlsx"))
        WriteSpreadsheet(document, m_outputFile);
    else if (suffix == QLatin1String("png"))
        report::DocumentWriter::writePng(document, m_outputFile);
    else if (suffix == QLatin1String("json"))
        report::DocumentWriter::writeJson(document, m_outputFile);
    else
        throw report::ReportError(
            QStringLiteral("Formato de arquivo desconhecido: %1 (use .pdf, .png, .json ou .xlsx)")
                .arg(m_outputFile));
}

report::PdfMetadata TCF_Print_Form7::ArchiveMetadata(const report::Document &document) const
{
    report::PdfMetadata metadata;
    metadata.title =
        document.name.isEmpty() ? windowTitle() : QStringLiteral("%1 (%2)").arg(windowTitle(), document.name);
    return metadata;
}

void TCF_Print_Form7::WriteSpreadsheet(const report::Document &, const QString &fileName) const
{
    throw report::ReportError(
        QStringLiteral("Este relatório não exporta planilha: \"%1\" não foi gravado.").arg(fileName));
}
