#pragma once

#include "C_Global_Form7.h"
#include "report/document.h"
#include "report/pdfmetadata.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QToolButton;

namespace report {
class Generation;
class Report;
} // namespace report

// The base of the report windows: the toolbar "&Visualiza", "&Imprime", "&Sair", the click guard
// and the print path.
//
// A report window overrides B_VisualizaClick with its run handler (calling the base first), binds
// "&Imprime" to it as well (EventoImprimeFilho), prepares its data there and ends with PrintReport,
// handing over how its pages are generated. The generation runs the report's band handlers, so every
// generation, including a print from the preview, reads the data as it is then.
class TCF_Print_Form7 : public TCF_Global_Form7
{
    Q_OBJECT
public:
    enum class Device
    {
        Screen,  // the preview window
        Printer, // the print dialog, then the printer
        File     // outputFile(): .pdf, .png or .json (the command line)
    };

    // Lays the report out into pages; throws what the report's queries and handlers throw.
    using ReportGenerator = std::function<report::Document()>;
    // Starts a generation that lays the pages out one at a time (the preview shows the first ones
    // while the rest is laid out).
    using GenerationFactory = std::function<std::unique_ptr<report::Generation>()>;
    // Pages laid out so far, after each page while a report goes to the printer or a file.
    using Progress = std::function<void(int pagesDone)>;
    using ClickHandler = std::function<void(QObject *Sender)>;

    explicit TCF_Print_Form7(QWidget *parent = nullptr);
    ~TCF_Print_Form7() override;

    // Run handlers. The base versions do nothing.
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);

    // What the guards call; by default the two virtual handlers above.
    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;

    // The click guard: takes the focus off the focused control (its exit handling runs now), drops
    // the click silently while a run is in progress, otherwise calls `handler` with Sender. A failure
    // of the handler passes through after the guard has been reset.
    void GuardClick(QObject *Sender, const ClickHandler &handler);
    bool BotaoClicado() const { return m_botaoClicado; }

    // Sends every run's report to `fileName` instead of the screen or the printer; an empty name
    // gives the buttons back their devices (Screen for "&Visualiza", Printer for "&Imprime").
    void setOutputFile(const QString &fileName) { m_outputFile = fileName; }
    const QString &outputFile() const { return m_outputFile; }
    Device deviceFor(QObject *Sender) const;

    // Ends a run: the report goes to the device for Sender. Screen: a preview window owned by this
    // window, freed when it closes, also when it fails. Printer: the print dialog, then the printer
    // (nothing when cancelled). File: written at once; an unknown extension or an unwritable file
    // throws report::ReportError.
    void PrintReport(QObject *Sender, const ReportGenerator &generate);
    void PrintReport(QObject *Sender, report::Report &report);
    void PrintReport(QObject *Sender, const GenerationFactory &start);
    void Preview(const ReportGenerator &generate);
    void Preview(const GenerationFactory &start);

    // A .pdf output file is written as PDF/A-1b for the archive, with ArchiveMetadata().
    void setPdfA(bool on) { m_pdfA = on; }
    bool pdfA() const { return m_pdfA; }
    // What an archived PDF says about the report: its title, company, line and slaughter date. The
    // base gives the window's caption and the report's name only.
    virtual report::PdfMetadata ArchiveMetadata(const report::Document &document) const;
    // Whether the report's rows can go to a spreadsheet, and writing them (the detail rows as the pages
    // list them, and the totals the pages print) to an .xlsx file. The base has no rows to give: it
    // throws report::ReportError.
    virtual bool CanWriteSpreadsheet() const { return false; }
    virtual void WriteSpreadsheet(const report::Document &document, const QString &fileName) const;

    // Told the pages laid out while a report goes to the printer or a file (the command line shows it).
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The pages last sent to the printer or a file.
    const report::Document &lastDocument() const { return m_lastDocument; }

    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Sair = nullptr;

    // While a run handler queries the database, before its pages are laid out: the toolbar says
    // "Consultando o banco de dados…" (cut short on a narrow window) and offers "Cancelar", which
    // stops the run once the statement that is running ends (nothing is shown then, no message).
    // Between two statements the window gets its events (painting, the click on "Cancelar"); every
    // other click and key waits until the run is over. Closing the window (Alt+F4) or Esc stops the
    // run like "Cancelar" and closes the window once it has ended; "&Visualiza" or "&Imprime" clicked
    // after "Cancelar" starts a new run once the stopped one has ended, never beside it. Printing
    // lays the pages out under a progress box with its own "Cancelar" (LayoutProgress).
    bool isQuerying() const { return m_querying; }
    void cancelQueries();
    QLabel *L_Consulta = nullptr;
    QToolButton *B_CancelarConsulta = nullptr;

private:
    void beginQueries();
    // Ends the query phase; throws the run's cancellation when "Cancelar" came after the last statement.
    void endQueries();
    void betweenStatements();
    void takeEventsBetweenStatements();
    void setQueryStatusVisible(bool visible);
    void heldDuringQueries(QObject *watched, QEvent *event);
    void actOnWhatWaitedForTheRun();

    QToolButton *addButton(const QString &name, const QString &caption, const QString &hint);
    void writeFile(const report::Document &document) const;

    bool m_botaoClicado = false;
    QString m_outputFile;
    bool m_pdfA = false;
    Progress m_progress;
    report::Document m_lastDocument;
    bool m_querying = false;
    bool m_queriesCancelled = false;
    bool m_inStatementEvents = false;
    bool m_closeAfterRun = false;
    QPointer<QToolButton> m_runAfterRun;
    QAction *m_consultaAction = nullptr;
    QAction *m_cancelarAction = nullptr;
};
