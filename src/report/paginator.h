#pragma once

// Internal to the layout: places printed chunks on pages. Arithmetic only; it paints nothing.

#include "chunk.h"
#include "document.h"

#include <QMarginsF>
#include <QSizeF>
#include <functional>
#include <vector>

namespace report {

class Paginator
{
public:
    // `footerHeightMm` is kept free at the bottom of every page before anything else is placed.
    Paginator(Document &doc, QSizeF paperMm, QMarginsF marginsMm, double footerHeightMm);

    // Called when a page opens (place the page header with placeFixed) and before it closes
    // (place the footer with placeFooter).
    std::function<void()> onPageStart;
    std::function<void()> onPageEnd;
    // Called between two pages, once the first is closed and before the next opens; what it throws
    // passes through feed() with every closed page intact.
    std::function<void()> onPageClosed;

    // Places chunks in print order; a heading marked keep-with-next waits for what follows it.
    void feed(Chunk &&chunk);
    // Flushes what waits, closes the last page (there is always at least one) and fills in the
    // page-number texts.
    void finish();

    void placeFixed(const Chunk &chunk);
    void placeFooter(const Chunk &chunk);
    int currentPageNumber() const { return int(m_doc.pages.size()); }
    // Pages already closed (their footers placed); finish() closes the last one.
    int closedPageCount() const { return int(m_doc.pages.size()) - (m_pageOpen ? 1 : 0); }
    // A copy of the document with its closed pages only, for showing while the layout goes on: page
    // numbers are filled in, a page total not known yet reads as kUnknownTotal.
    Document closedPages() const;

    static inline const QString kUnknownTotal = QStringLiteral("…");

private:
    void ensurePage();
    void beginPage();
    void endPage();
    void breakPage(const RepeatChain &context);
    void reprint(const RepeatChain &context);
    void place(const Chunk &chunk);
    void placeSequence(const std::vector<Chunk> &chunks);
    void placeLeaf(const Chunk &leaf);
    void append(const Chunk &leaf, double xMm, double yMm);
    void startColumns(const std::shared_ptr<const ColumnSet> &columns);
    void nextColumn(const RepeatChain &context, double needMm);
    void placeHeading();
    void endColumns();
    // The heading a columned chunk brings when its run of columns has not started yet.
    double headingBeforeMm(const Chunk &chunk) const;
    double remainingMm() const { return m_bottomMm - m_y; }
    double emptyPageCapacityMm(const RepeatChain &context) const;
    double leadHeightMm(const Chunk &chunk) const;

    Document &m_doc;
    QSizeF m_paper;
    QMarginsF m_margins;
    double m_footerMm;
    double m_bottomMm;
    double m_y = 0;
    double m_bodyTopMm = 0; // where the body starts below the page header, as on the last page
    bool m_pageOpen = false;
    bool m_pageHasBody = false;
    bool m_inPageBands = false;
    qsizetype m_bodyFirstItem = 0;
    std::vector<Chunk> m_pending;

    std::shared_ptr<const ColumnSet> m_columns;
    int m_column = 0;
    double m_columnTopMm = 0;
    double m_columnBottomMm = 0;

    struct Fixup
    {
        int page;
        qsizetype item;
        Element::SystemVariable variable;
    };
    std::vector<Fixup> m_fixups;
    mutable size_t m_shownFixups = 0; // the fixups closedPages() filled in so far
};

} // namespace report
