#include "C_Print_Form7.h"

#include "U_Preview7.h"
#include "formslogging.h"
#include "library/eventhandler.h"
#include "library/formlook.h"
#include "report/documentwriter.h"
#include "report/generation.h"
#include "report/report.h"
#include "report/reporterror.h"
#include "report/viewer/printdocument.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <memory>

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
    const auto reset = qScopeGuard([this] { m_botaoClicado = false; });
    if (handler)
        handler(Sender);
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
    switch (deviceFor(Sender)) {
    case Device::Screen:
        Preview(start);
        return;
    case Device::Printer:
        m_lastDocument = start()->run(m_progress);
        report::printDocumentWithDialog(m_lastDocument, this);
        return;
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
