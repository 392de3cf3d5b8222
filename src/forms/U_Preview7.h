#pragma once

#include "report/document.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class PreviewSearchBar;
class PreviewSidePanel;

namespace report {
class Generation;
class Report;
class Viewer;
} // namespace report

namespace Ui {
class TCF_Preview7;
}

// The preview of a report on screen: paging, zoom, printing. The report is generated the first time
// the page box takes the focus (again after a failed generation), not when it is bound, so opening
// the window shows its pages with the data as it is then.
class TCF_Preview7 : public QWidget
{
    Q_OBJECT
public:
    // Lays the report out into pages; throws what the report's queries and handlers throw.
    using ReportGenerator = std::function<report::Document()>;
    // Starts a generation that gives its pages one at a time.
    using GenerationFactory = std::function<std::unique_ptr<report::Generation>()>;

    explicit TCF_Preview7(QWidget *parent = nullptr);
    ~TCF_Preview7() override;

    // Binds the viewer to the report and shows the window modally (maximized); returns when it closes.
    void Execute(const ReportGenerator &generate);
    void Execute(const GenerationFactory &start);
    void Execute(report::Report &report);
    // Only binds the report; showing is the caller's business.
    void setReport(const ReportGenerator &generate);
    void setReport(const GenerationFactory &start) { m_start = start; }

    // Generation on screen: the first page shows as soon as it is laid out, the others follow while
    // the window stays usable (paging, zoom, closing); the status strip counts the pages laid out and
    // offers to stop, heard between any two pages. Stopped ("Cancelar"), the pages so far stay on
    // screen, the status strip says the report was interrupted, and nothing lays it out again behind
    // the user's back (zoom, paging and search only look at those pages).
    //
    // Every output (Imprime, PDF/A, Planilha) of an interrupted report asks first the same question,
    // "O relatório foi interrompido; imprimir só as 269 páginas geradas?" ("salvar" for the files),
    // with three answers: only those pages, finish the report first (laid out afresh under a progress
    // box with "Cancelar"), or nothing. A report still being laid out is finished first the same way.
    bool isGenerating() const { return m_generation != nullptr; }
    void cancelGeneration();
    // Pages on screen of a report stopped with "Cancelar"; 0 when the report was not interrupted.
    int interruptedPages() const { return m_interruptedPages; }
    bool isInterrupted() const { return m_interruptedPages > 0; }
    // What a report that was stopped may still be sent to.
    enum class PartialOutput
    {
        Print,
        Save
    };
    enum class PartialChoice
    {
        OnlyGenerated, // the pages on screen
        Finish,        // the whole report, laid out first
        Nothing
    };
    // Asks what an output of an interrupted report gets; Finish when the report was not interrupted.
    PartialChoice askPartialOutput(PartialOutput output);
    // True when the report was not interrupted or the user settled for the pages generated.
    bool confirmPartialOutput(PartialOutput output);
    // The pages an output gets: after the question above for an interrupted report; the pages on
    // screen of a whole report unless `fresh`; otherwise the report laid out afresh under a progress
    // box. Nothing when the user gave up or stopped the layout.
    std::optional<report::Document> documentForOutput(PartialOutput output, bool fresh);
    // Lays out the rest at once (what a test or a print during generation needs).
    void finishGeneration();

    // Handlers; called directly they throw on failure, the window's own events run them through the
    // library's error box.
    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int key, Qt::KeyboardModifiers shift);
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void AdrockComboBox1Change();
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void B_ImprimeClick();
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();

    // The page box's value as a whole number (digit grouping allowed); throws db::Error with the
    // conversion message when it is not one.
    int pageBoxValue() const;

    // The report has been generated into the viewer during this showing.
    bool Executed = false;

    report::Viewer *ppViewer1 = nullptr;
    QLineEdit *NumEdit1 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    QLabel *L_Status = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *Sair1 = nullptr;
    // Generation progress in the status strip, shown only while pages are being laid out.
    QLabel *L_Progresso = nullptr;
    QToolButton *B_Cancelar = nullptr;

    // Beyond the stored layout: the side panel with the outline and the thumbnails (toolbar button
    // B_Painel hides and shows it) and the text search (B_Localizar, Ctrl+F).
    PreviewSidePanel *sidePanel = nullptr;
    PreviewSearchBar *searchBar = nullptr;
    QToolButton *B_Painel = nullptr;
    QToolButton *B_Localizar = nullptr;
    QAction *Localizar1 = nullptr;

    // Saving the report for the archive (PDF/A) and its rows as a spreadsheet, beside "&Imprime". The
    // PDF/A is generated afresh like a print; the spreadsheet is read from the pages on screen, laid
    // out to the end first (see documentForOutput).
    QToolButton *B_PdfA = nullptr;
    QToolButton *B_Planilha = nullptr;
    void B_PdfAClick();
    void B_PlanilhaClick();
    // Asks where to save (caption, file filter); returns an empty name when the user gives up. A file
    // dialog by default; tests replace it.
    std::function<QString(const QString &caption, const QString &filter)> chooseExportFile;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *addMenuItem(const QString &name, const QString &caption, const QKeySequence &shortcut);
    void showPageInBox(int page);
    bool isMenuShortcut(const QKeyEvent *key) const;
    // The look of the window and its side panel and search; called once from the constructor.
    void buildLookAndPanels();
    // The PDF/A and spreadsheet buttons; called once from the constructor.
    void buildExportButtons();
    // One step of the generation on screen; throws what the report throws (the generation is then
    // dropped).
    void generationStep();
    void showWorkBeforeTheFirstPage();
    void endGeneration();
    // Asked between two pages of a step: shows the pages so far, takes the click on "Cancelar";
    // true when the user asked to stop.
    bool takeEventsBetweenPages();
    // The status strip: the viewer's page status, and that the report was interrupted.
    void showStatus();

    std::unique_ptr<Ui::TCF_Preview7> ui;
    GenerationFactory m_start;
    std::unique_ptr<report::Generation> m_generation;
    QTimer m_stepTimer; // the next step, once the window has had its events
    // The page box counts as entered until the focus moves to another control of this window; the
    // window losing and regaining activation (a message box) is not a new entry.
    bool m_inPageBox = false;
    int m_interruptedPages = 0;
    bool m_stepping = false;       // a step of the generation is laying pages out
    bool m_stopRequested = false;  // "Cancelar" came during that step
    bool m_shownFirstPage = false; // this generation's pages replaced the viewer's
};
