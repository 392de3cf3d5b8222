/*
 * Drives the report preview window: when it generates, how it zooms, pages, prints and closes, and
 * how a long generation is shown and stopped. init() gives it a source that returns three blank
 * pages at once, or throws when told to. The later tests swap in a factory of report::Generation
 * over a slow report, so that the window can be examined while pages are still coming in.
 * Generation starts when open() shows the window, so the source has to be set before that.
 * Messages go to a recorder, which the tests read and which can answer questions.
 */
#include "db/error.h"
#include "forms/U_Preview7.h"
#include "forms/previewsearchbar.h"
#include "library/messages.h"
#include "report/generation.h"
#include "report/memorypipeline.h"
#include "report/report.h"
#include "report/viewer/viewer.h"

#include "longreport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Three blank A4 pages: the preview's behaviour does not depend on what is drawn.
report::Document threePages()
{
    // Page numbers start at 1, and each page has an empty list of things to draw.
    report::Document doc;
    doc.name = QStringLiteral("synthetic");
    doc.pageSizeMm = {210, 297};
    for (int i = 1; i <= 3; ++i)
        doc.pages.append(report::Page{i, {}});
    return doc;
}

} // namespace

class tst_Preview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithOneGeneration();
    void zoomChangeDoesNotGenerateAgain();
    void failedGenerationIsRetriedOnTheNextEntry();
    void zoomEntries();
    void normalSizeEqualsHundredPercent();
    void pageDownAndUpCrossPages();
    void ctrlHomeAndEndNeedCtrlAlone_data();
    void ctrlHomeAndEndNeedCtrlAlone();
    void pageBox_data();
    void pageBox();
    void leavingThePageBoxGoesToItsPage();
    void menuShortcutsReachTheirControls();
    void printGeneratesAgain_data();
    void printGeneratesAgain();
    void escapeCloses_data();
    void escapeCloses();
    void pagesShowWhileTheRestIsLaidOut();
    void stoppingLeavesTheWindowUsable();
    void printingAStoppedReportAsksFirst_data();
    void printingAStoppedReportAsksFirst();
    void oneCancelarClickStopsWithinTheNextPage();

private:
    void open();

    // A failing handler must never open a real message box here: it would wait for a click.
    std::unique_ptr<library::Messages::Recorder> m_messages;
    TCF_Preview7 *m_preview = nullptr;
    // Counts the calls to the source set in init(), failed ones included. Tests that set a source
    // of their own count separately.
    int m_generations = 0;
    // Makes the next generation fail, once.
    bool m_failNext = false;
};

void tst_Preview::init()
{
    m_generations = 0;
    m_failNext = false;
    // The recorder is in place before the window exists, so it catches messages from the start.
    m_messages = std::make_unique<library::Messages::Recorder>();
    m_preview = new TCF_Preview7;
    // With a fixed size, a page at 150% is taller than the view, which the scrolling tests need.
    m_preview->resize(800, 600);
    m_preview->setReport([this]() -> report::Document {
        ++m_generations;
        if (m_failNext) {
            // Cleared before the throw, so the following attempt succeeds.
            m_failNext = false;
            throw db::Error(QStringLiteral("ORA-03113: end-of-file on communication channel"));
        }
        return threePages();
    });
}

void tst_Preview::cleanup()
{
    // The window goes first, so that a message raised while it closes would still find the
    // recorder.
    delete m_preview;
    m_preview = nullptr;
    m_messages.reset();
}

// Waits until the page box has the focus. With the blank pages the generation is finished on
// return; with a slow report it is still running.
void tst_Preview::open()
{
    m_preview->show();
    QVERIFY(QTest::qWaitForWindowActive(m_preview));
    QTRY_VERIFY(m_preview->NumEdit1->hasFocus());
}

void tst_Preview::opensWithOneGeneration()
{
    // Before the window is shown nothing has been generated, and the status is a placeholder.
    QCOMPARE(m_preview->L_Status->text(), QStringLiteral("..."));
    open();
    QCOMPARE(m_generations, 1);
    QVERIFY(m_preview->Executed);
    QCOMPARE(m_preview->ppViewer1->pageCount(), 3);
    QCOMPARE(m_preview->NumEdit1->text(), QStringLiteral("1"));
    QCOMPARE(m_preview->L_Status->text(), m_preview->ppViewer1->statusText());
    // Without this the comparison above would also hold for two blank texts.
    QVERIFY(!m_preview->L_Status->text().isEmpty());
    QCOMPARE(m_preview->AdrockComboBox1->currentIndex(), 0);
}

void tst_Preview::zoomChangeDoesNotGenerateAgain()
{
    open();
    m_preview->AdrockComboBox1->setFocus();
    QTRY_VERIFY(m_preview->AdrockComboBox1->hasFocus());
    m_preview->AdrockComboBox1->setCurrentIndex(m_preview->AdrockComboBox1->findText(QStringLiteral("50%")));

    // Choosing a zoom hands the focus back to the page box. That is a new entry, and it must not
    // generate again once a generation has succeeded.
    QVERIFY(m_preview->NumEdit1->hasFocus());
    QCOMPARE(m_preview->ppViewer1->zoomPercent(), 50.0);
    QCOMPARE(m_generations, 1);
}

void tst_Preview::failedGenerationIsRetriedOnTheNextEntry()
{
    // Set before open(), because opening already runs the generation.
    m_failNext = true;
    open();
    QCOMPARE(m_messages->texts(),
             QStringList{QStringLiteral("ORA-03113: end-of-file on communication channel")});
    // The error is reported, but the window does not count as executed, which leaves the way open
    // for another try.
    QVERIFY(!m_preview->Executed);
    QCOMPARE(m_preview->ppViewer1->pageCount(), 0);

    // The page box already has the focus, so setting it again would do nothing. Going to the zoom
    // list first makes the next line a real entry.
    m_preview->AdrockComboBox1->setFocus();
    m_preview->NumEdit1->setFocus();

    // One failed call and one good one.
    QCOMPARE(m_generations, 2);
    QVERIFY(m_preview->Executed);
    QCOMPARE(m_preview->ppViewer1->pageCount(), 3);
}

void tst_Preview::zoomEntries()
{
    QStringList entries;
    for (int i = 0; i < m_preview->AdrockComboBox1->count(); ++i)
        entries << m_preview->AdrockComboBox1->itemText(i);
    // The order matters as well as the texts: opensWithOneGeneration() expects entry 0, the page
    // width, to be selected.
    QCOMPARE(entries, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%",
                                   "50%", "75%", "100%", "150%"}));
    QVERIFY(!m_preview->AdrockComboBox1->isEditable());
}

void tst_Preview::normalSizeEqualsHundredPercent()
{
    open();
    QComboBox *zoom = m_preview->AdrockComboBox1;
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("Página Inteira")));
    // A contrasting value: it shows that the list really changes the zoom, and that 100 was not
    // simply there all along.
    const double wholePage = m_preview->ppViewer1->zoomPercent();

    zoom->setCurrentIndex(zoom->findText(QStringLiteral("Tamanho Normal")));
    const double normal = m_preview->ppViewer1->zoomPercent();
    const QSize normalSize = m_preview->ppViewer1->pageSizePx();
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));

    QCOMPARE(normal, 100.0);
    QCOMPARE(m_preview->ppViewer1->zoomPercent(), normal);
    QCOMPARE(m_preview->ppViewer1->pageSizePx(), normalSize);
    QVERIFY(wholePage != normal);
}

// Page Down and Page Up scroll inside a page and cross to its neighbour only from its edge. The
// keys go to the page box, which has to pass them on to the viewer.
void tst_Preview::pageDownAndUpCrossPages()
{
    open();
    QComboBox *zoom = m_preview->AdrockComboBox1;
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("150%")));
    report::Viewer *viewer = m_preview->ppViewer1;
    QLineEdit *box = m_preview->NumEdit1;
    QVERIFY(viewer->isAtTop() && !viewer->isAtBottom());

    QTest::keyClick(box, Qt::Key_PageDown);
    QCOMPARE(viewer->currentPage(), 1); // inside the page it only scrolls
    QVERIFY(!viewer->isAtTop());

    // From the bottom there is nothing left to scroll, so the next Page Down lands at the top of
    // page 2.
    QTest::keyClick(box, Qt::Key_End);
    QVERIFY(viewer->isAtBottom());
    QTest::keyClick(box, Qt::Key_PageDown);
    QCOMPARE(viewer->currentPage(), 2);
    QVERIFY(viewer->isAtTop());
    QCOMPARE(box->text(), QStringLiteral("2"));

    // Going back lands at the bottom of page 1, so that reading backwards goes on where the page
    // ends.
    QTest::keyClick(box, Qt::Key_PageUp);
    QCOMPARE(viewer->currentPage(), 1);
    QVERIFY(viewer->isAtBottom());
    QCOMPARE(box->text(), QStringLiteral("1"));
}

// With exactly Ctrl held, End and Home go to the last and first page. With Shift or Alt added they
// act like the plain key and stay on the page. Start pages are chosen so that the two outcomes
// differ: from page 1, Ctrl+End gives 3 and Ctrl+Shift+End gives 1.
void tst_Preview::ctrlHomeAndEndNeedCtrlAlone_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("atBottom");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+End: last page") << int(Qt::Key_End) << ctrl << 1 << 3 << false;
    QTest::newRow("Ctrl+Shift+End: bottom of this page")
        << int(Qt::Key_End) << int(ctrl | Qt::ShiftModifier) << 1 << 1 << true;
    QTest::newRow("Ctrl+Alt+End: bottom of this page")
        << int(Qt::Key_End) << int(ctrl | Qt::AltModifier) << 1 << 1 << true;
    QTest::newRow("End: bottom of this page") << int(Qt::Key_End) << 0 << 2 << 2 << true;
    QTest::newRow("Ctrl+Home: first page") << int(Qt::Key_Home) << ctrl << 3 << 1 << false;
    QTest::newRow("Ctrl+Shift+Home: top of this page")
        << int(Qt::Key_Home) << int(ctrl | Qt::ShiftModifier) << 3 << 3 << false;
}

void tst_Preview::ctrlHomeAndEndNeedCtrlAlone()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, startPage);
    QFETCH(int, page);
    QFETCH(bool, atBottom);
    open();
    QComboBox *zoom = m_preview->AdrockComboBox1;
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("150%")));
    report::Viewer *viewer = m_preview->ppViewer1;
    viewer->goToPage(startPage);
    // A key that did nothing would leave the view between the two edges, and the checks below
    // would fail for every row.
    viewer->scrollVertically(3); // neither at the top nor at the bottom

    QTest::keyClick(m_preview->NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(viewer->currentPage(), page);
    QCOMPARE(viewer->isAtBottom(), atBottom);
    // Each row ends at one edge, so not being at the bottom has to mean being at the top.
    QCOMPARE(viewer->isAtTop(), !atBottom);
}

// The test starts on page 2 of 3, so a kept page (2) differs from a number limited to the last
// page (99 gives 3) or to the first (-4 gives 1). Text that is no whole number stays in the box as
// typed and is quoted in the message.
void tst_Preview::pageBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    const QString noError;
    QTest::newRow("a page of the report") << "2" << 2 << "2" << noError;
    QTest::newRow("blanks around the number") << " 3 " << 3 << "3" << noError;
    QTest::newRow("past the last page goes to the last") << "99" << 3 << "3" << noError;
    QTest::newRow("negative number goes to the first") << "-4" << 1 << "1" << noError;
    QTest::newRow("letters: conversion error, page kept") << "abc" << 2 << "abc"
                                                          << "'abc' não é um número inteiro válido";
    QTest::newRow("decimals: conversion error, page kept") << "2,5" << 2 << "2,5"
                                                           << "'2,5' não é um número inteiro válido";
    // 99999999999 is all digits but exceeds 2147483647, the largest 32-bit int, so it is refused
    // and not limited to the last page.
    QTest::newRow("too large for a whole number") << "99999999999" << 2 << "99999999999"
                                                  << "'99999999999' não é um número inteiro válido";
}

void tst_Preview::pageBox()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    open();
    m_preview->ppViewer1->goToPage(2);
    QLineEdit *box = m_preview->NumEdit1;

    // Selected so that the typed text replaces the box's content and is not added to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);

    QCOMPARE(m_preview->ppViewer1->currentPage(), page);
    QCOMPARE(box->text(), shown);
    // An empty error stands for no message at all; otherwise exactly one is expected.
    QCOMPARE(m_messages->texts(), error.isEmpty() ? QStringList{} : QStringList{error});
}

void tst_Preview::leavingThePageBoxGoesToItsPage()
{
    open();
    QLineEdit *box = m_preview->NumEdit1;
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("3"));
    QCOMPARE(m_preview->ppViewer1->currentPage(), 1); // typing alone goes nowhere

    // Leaving the box has the same effect as Enter there: the typed number is taken.
    m_preview->AdrockComboBox1->setFocus(Qt::TabFocusReason);

    QCOMPARE(m_preview->ppViewer1->currentPage(), 3);
    QVERIFY(m_messages->texts().isEmpty());
}

void tst_Preview::menuShortcutsReachTheirControls()
{
    open();
    // Starts away from both controls, so that each shortcut has to move the focus.
    m_preview->ppViewer1->setFocus();
    QTRY_VERIFY(m_preview->ppViewer1->hasFocus());

    QTest::keyClick(m_preview->ppViewer1, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(m_preview->NumEdit1->hasFocus());
    // Ctrl+Z is the zoom list's shortcut even in the page box, where it would otherwise be undo.
    QTest::keyClick(m_preview->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(m_preview->AdrockComboBox1->hasFocus());
    // Ctrl+G entered the page box again, which must not start another generation.
    QCOMPARE(m_generations, 1);
}

void tst_Preview::printGeneratesAgain_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("Imprime button") << false;
    QTest::newRow("Ctrl+P") << true;
}

// Printing runs the source a second time, even though the dialog is then cancelled. The button and
// the shortcut must behave alike.
void tst_Preview::printGeneratesAgain()
{
    QFETCH(bool, byShortcut);
    open();
    bool dialogShown = false;
    // The print dialog is modal: cancel it as soon as it is up.
    QTimer poll;
    // The dialog runs its own event loop inside the click or key press below, so the test cannot
    // go on until it closes. The timer still fires in that loop and is what closes it.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    poll.start(10);

    if (byShortcut)
        QTest::keyClick(m_preview->NumEdit1, Qt::Key_P, Qt::ControlModifier);
    else
        m_preview->B_Imprime->click();

    // Without this the test could pass with no dialog ever shown.
    QVERIFY(dialogShown);
    QCOMPARE(m_generations, 2); // the paper shows the data as it is now
    QVERIFY(m_preview->isVisible());
    QVERIFY(m_messages->texts().isEmpty());
}

void tst_Preview::escapeCloses_data()
{
    QTest::addColumn<QString>("focused");
    // These are object names, looked up with findChild in the test.
    QTest::newRow("from the page box") << "NumEdit1";
    QTest::newRow("from the zoom list") << "AdrockComboBox1";
    QTest::newRow("from the viewer") << "ppViewer1";
}

// Escape must close the window whichever control has the focus, including the zoom list, which
// could keep the key for itself.
void tst_Preview::escapeCloses()
{
    QFETCH(QString, focused);
    open();
    auto *widget = m_preview->findChild<QWidget *>(focused);
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());

    QTest::keyClick(widget, Qt::Key_Escape);

    QVERIFY(!m_preview->isVisible());
}

void tst_Preview::pagesShowWhileTheRestIsLaidOut()
{
    // At a millisecond or more a row, 400 rows take at least 0.4 seconds, enough to catch the
    // window half way.
    LongReport book(400);
    // A complete run beforehand gives the final page count to compare with.
    const int total = book.report.generate().pageCount();
    // Naming the factory type picks the setReport overload that takes a Generation, which the
    // window can advance bit by bit and stop.
    m_preview->setReport(TCF_Preview7::GenerationFactory(
        [&book] { return std::make_unique<report::Generation>(book.report); }));
    open();
    // the first page is on screen while the others are still being laid out
    QVERIFY(m_preview->isGenerating());
    QVERIFY(!m_preview->Executed);
    QVERIFY(m_preview->ppViewer1->pageCount() >= 1);
    // Fewer pages than the final count shows that the first ones did not wait for the rest.
    QVERIFY(m_preview->ppViewer1->pageCount() < total);
    QVERIFY(m_preview->B_Cancelar->isVisible());
    QVERIFY(m_preview->L_Progresso->text().startsWith(QStringLiteral("Gerando o relatório: ")));
    QVERIFY(m_preview->L_Status->text().endsWith(QStringLiteral("…")));
    // paging works meanwhile, and the viewer stays on the page chosen as pages come in
    QTRY_VERIFY(m_preview->ppViewer1->pageCount() >= 3);
    m_preview->SpeedButton5Click();
    QCOMPARE(m_preview->ppViewer1->currentPage(), 2);

    // Gives the layout up to 30 seconds in place of the 5 that QTRY_VERIFY allows.
    QTRY_VERIFY_WITH_TIMEOUT(m_preview->Executed, 30000);
    QVERIFY(!m_preview->isGenerating());
    QVERIFY(!m_preview->B_Cancelar->isVisible());
    QCOMPARE(m_preview->ppViewer1->pageCount(), total);
    QCOMPARE(m_preview->ppViewer1->currentPage(), 2);
    QCOMPARE(m_preview->L_Status->text(), QStringLiteral("Página 2 de %1").arg(total));
    QVERIFY(m_messages->texts().isEmpty());
}

void tst_Preview::stoppingLeavesTheWindowUsable()
{
    LongReport book(400);
    // A counter of its own, since the source that raises m_generations is replaced here.
    int generations = 0;
    m_preview->setReport(TCF_Preview7::GenerationFactory([&book, &generations] {
        ++generations;
        return std::make_unique<report::Generation>(book.report);
    }));
    open();
    QVERIFY(m_preview->isGenerating());
    QTRY_VERIFY(m_preview->ppViewer1->pageCount() >= 3);
    m_preview->B_Cancelar->click();
    // Checked with no wait in between: the click itself must end the generation.
    QVERIFY(!m_preview->isGenerating());
    // A stopped report does not count as executed, just like a failed one, so the window needs the
    // interrupted state to keep from starting over.
    QVERIFY(!m_preview->Executed);
    QVERIFY(!m_preview->B_Cancelar->isVisible());
    const int shown = m_preview->ppViewer1->pageCount();
    QCOMPARE(m_preview->interruptedPages(), shown);
    // where the page count is, the strip says plainly that the report is not whole
    QCOMPARE(m_preview->L_Status->text(),
             QStringLiteral("Página 1 de %1 — Relatório interrompido: %1 páginas geradas").arg(shown));
    // qWait runs the event loop, giving a leftover layout step its chance to add a page.
    QTest::qWait(50);
    QCOMPARE(m_preview->ppViewer1->pageCount(), shown); // nothing goes on behind
    // Goes to the last page there is, which is the last one generated before the stop.
    m_preview->SpeedButton6Click();
    QCOMPARE(m_preview->ppViewer1->currentPage(), shown);

    // zoom, paging and search look at the pages there are: nothing is laid out again
    m_preview->AdrockComboBox1->setFocus();
    QTRY_VERIFY(m_preview->AdrockComboBox1->hasFocus());
    m_preview->AdrockComboBox1->setCurrentIndex(m_preview->AdrockComboBox1->findText(QStringLiteral("50%")));
    // The focus is back in the page box while Executed is false. After a failure such an entry
    // generates again; after a stop it must not.
    QVERIFY(m_preview->NumEdit1->hasFocus());
    QCOMPARE(m_preview->ppViewer1->currentPage(), shown); // not back to the first page
    QTest::keyClick(m_preview->NumEdit1, Qt::Key_PageUp);
    m_preview->searchBar->open();
    m_preview->searchBar->textBox()->setText(QStringLiteral("12"));
    m_preview->searchBar->findNext();
    m_preview->searchBar->close();
    m_preview->NumEdit1->setFocus();
    QCOMPARE(generations, 1);
    QVERIFY(!m_preview->isGenerating());
    QCOMPARE(m_preview->ppViewer1->pageCount(), shown);
    // Compares the ending only, because paging and searching may have changed the page number in
    // front.
    QVERIFY(m_preview->L_Status->text().endsWith(
        QStringLiteral("Relatório interrompido: %1 páginas geradas").arg(shown)));
    QVERIFY(m_messages->texts().isEmpty());
}

void tst_Preview::printingAStoppedReportAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Não: nothing is printed") << false;
    QTest::newRow("Sim: the pages on screen go to the print dialog") << true;
}

// Compares a refused and an accepted question. After No the print dialog never opens; after Yes it
// offers just the pages already generated.
void tst_Preview::printingAStoppedReportAsksFirst()
{
    QFETCH(bool, yes);
    LongReport book(400);
    int generations = 0;
    m_preview->setReport(TCF_Preview7::GenerationFactory([&book, &generations] {
        ++generations;
        return std::make_unique<report::Generation>(book.report);
    }));
    open();
    QTRY_VERIFY(m_preview->ppViewer1->pageCount() >= 2);
    m_preview->cancelGeneration();
    // Read after the stop, because pages may have been added since the wait above ended.
    const int shown = m_preview->interruptedPages();
    QVERIFY(shown >= 2);
    // Set before the click, because the question is asked and answered inside it.
    m_messages->answerQuestions(yes);
    int dialogPages = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            // Records how many pages the dialog offers. The value stays 0 if no dialog comes up,
            // which is what the No row expects.
            dialogPages = dialog->maxPage();
            dialog->reject();
        }
    });
    poll.start(10);

    m_preview->B_Imprime->click();

    QCOMPARE(m_messages->messages().size(), 1);
    QCOMPARE(m_messages->messages().first().kind, library::Messages::Kind::Question);
    QCOMPARE(m_messages->texts().first(),
             QStringLiteral("O relatório foi interrompido; imprimir só as %1 páginas geradas?").arg(shown));
    QCOMPARE(dialogPages, yes ? shown : 0);
    // Printing a complete report generates it again; printing a stopped one uses the pages at
    // hand.
    QCOMPARE(generations, 1);
    QCOMPARE(m_preview->ppViewer1->pageCount(), shown);

    // saving asks the same way
    m_messages->clear();
    QCOMPARE(m_preview->confirmPartialOutput(TCF_Preview7::PartialOutput::Save), yes);
    QCOMPARE(
        m_messages->texts(),
        QStringList{
            QStringLiteral("O relatório foi interrompido; salvar só as %1 páginas geradas?").arg(shown)});
}

// The stop must also work inside one step of the layout. All the carcasses belong to a single row
// of the report, so a check made only between rows would come after the last page.
void tst_Preview::oneCancelarClickStopsWithinTheNextPage()
{
    // one chamber of 400 carcasses: every page of it is laid out within one row of the report
    LongChamber book(400);
    const int total = book.report.generate().pageCount();
    // 400 rows of 20 mm make 8000 mm, at least 27 pages of 297 mm, so a stop near page 2 is far
    // from the end.
    QVERIFY(total > 20);
    m_preview->setReport(TCF_Preview7::GenerationFactory(
        [&book] { return std::make_unique<report::Generation>(book.report); }));
    // -1 means not clicked yet, and keeps the timer from clicking twice.
    int pagesAtClick = -1;
    bool onTheButton = false;
    QTimer user;
    // With an interval of 0 this runs whenever events are handled, so it can click only if the
    // window handles events during the layout.
    connect(&user, &QTimer::timeout, this, [&] {
        if (pagesAtClick >= 0 || !m_preview->B_Cancelar->isVisible() || m_preview->ppViewer1->pageCount() < 2)
            return;
        // one click where "Cancelar" is drawn
        const QPoint at = m_preview->B_Cancelar->mapTo(m_preview, m_preview->B_Cancelar->rect().center());
        // Looks up the widget really found at that point, as a mouse would. Something lying over
        // the button would get the click, and onTheButton would stay false.
        QWidget *hit = m_preview->childAt(at);
        QVERIFY(hit);
        onTheButton = hit == m_preview->B_Cancelar;
        // Read before the click, so that pages added afterwards count against the limit checked
        // below.
        pagesAtClick = m_preview->ppViewer1->pageCount();
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(m_preview, at));
    });
    // Started before open(), because the generation begins while open() is still waiting for the
    // focus.
    user.start(0);
    open();
    QTRY_VERIFY_WITH_TIMEOUT(!m_preview->isGenerating(), 30000);
    user.stop();

    QVERIFY(onTheButton);
    // Tells a stop from a report that simply ran to its end, since isGenerating() is false after
    // both.
    QVERIFY2(m_preview->isInterrupted(), "the click was not heard before the chamber's last page");
    // The page in progress may still be finished: a click at page 2 allows a stop at 2 or 3, not
    // at 4.
    QVERIFY2(m_preview->interruptedPages() <= pagesAtClick + 1,
             qPrintable(QStringLiteral("clicked at page %1, stopped at %2")
                            .arg(pagesAtClick)
                            .arg(m_preview->interruptedPages())));
    QCOMPARE(m_preview->ppViewer1->pageCount(), m_preview->interruptedPages());
    QVERIFY(m_preview->interruptedPages() < total);
    QVERIFY(!m_preview->B_Cancelar->isVisible());
    QVERIFY(m_messages->texts().isEmpty());
}

QTEST_MAIN(tst_Preview)
#include "tst_preview.moc"
