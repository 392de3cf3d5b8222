/*
 * Takes printed chunks in order and gives each strip a place on a page, moving or cutting what
 * does not fit. Headings wait until what they head arrives; then units are taken apart down to
 * single strips, which are appended at a running vertical position. A page opens when something
 * first needs it, and a break closes it, opens the next and prints the repeating headers again.
 * Page-number texts are noted as they are appended and filled in at the end, or earlier for closed
 * pages that are shown.
 */
#include "paginator.h"

#include "logging.h"

#include <cmath>

namespace report {

namespace {

// Slack for comparing sums of heights, so that rounding does not push a strip that fits exactly
// onto the next page.
constexpr double kEpsilonMm = 0.001;

// `count` below 1: not known yet.
QString pageVariableText(Element::SystemVariable variable, int page, int count)
{
    const QString total = count > 0 ? QString::number(count) : Paginator::kUnknownTotal;
    switch (variable) {
    case Element::SystemVariable::PageCount:
        return total;
    case Element::SystemVariable::PageNofM:
        return QStringLiteral("Página %1 de %2").arg(page).arg(total);
    default:
        return QString::number(page);
    }
}

// Cuts a strip taller than a page at `cutMm`: text keeps the lines that fit above the cut and carries
// the others over; boxes and rules are drawn in two parts.
std::pair<Chunk, Chunk> splitLeaf(const Chunk &leaf, double cutMm)
{
    Chunk head;
    Chunk rest;
    head.heightMm = cutMm;
    rest.heightMm = leaf.heightMm - cutMm;
    head.context = rest.context = leaf.context;
    head.columns = rest.columns = leaf.columns;

    // Maps each item to its page variable, or -1. An item gets a new index in the part it lands
    // in, and keep() makes the variable point there.
    std::vector<int> variableOf(leaf.items.size(), -1);
    for (int i = 0; i < int(leaf.pageVariables.size()); ++i)
        variableOf[leaf.pageVariables[i].itemIndex] = i;
    const auto keep = [&](Chunk &into, const DrawItem &item, qsizetype from) {
        if (variableOf[from] >= 0)
            into.pageVariables.push_back(
                {int(into.items.size()), leaf.pageVariables[variableOf[from]].variable});
        into.items.append(item);
    };

    for (qsizetype i = 0; i < leaf.items.size(); ++i) {
        const DrawItem &item = leaf.items.at(i);
        const QRectF r = item.rectMm.normalized();
        // An item that starts at the cut or below it moves up by the cut: with a cut at 100, a top
        // of 130 becomes 30.
        if (r.top() >= cutMm - kEpsilonMm) {
            DrawItem moved = item;
            moved.rectMm.translate(0, -cutMm);
            keep(rest, moved, i);
            continue;
        }
        // An image is not cut: if it starts above the cut, it stays whole in the upper part.
        if (r.bottom() <= cutMm + kEpsilonMm || item.kind == DrawItem::Kind::Image) {
            keep(head, item, i);
            continue;
        }
        if (item.kind == DrawItem::Kind::Text) {
            const qsizetype count = qMax<qsizetype>(1, item.lines.size());
            const double lineMm = r.height() / count;
            // A 20 mm box of 4 lines has 5 mm lines; with its top at 90 and the cut at 102, two
            // lines fit (12 / 5 = 2.4). The 1e-6 saves a line that fits exactly from rounding.
            const qsizetype fit =
                qBound<qsizetype>(0, qsizetype(std::floor((cutMm - r.top()) / lineMm + 1e-6)), count);
            if (fit > 0) {
                DrawItem upper = item;
                upper.lines = item.lines.mid(0, fit);
                upper.rectMm.setHeight(fit * lineMm);
                keep(head, upper, i);
            }
            if (fit < item.lines.size()) {
                DrawItem lower = item;
                lower.lines = item.lines.mid(fit);
                // The carried lines start at the very top of the next part, in a box shortened by
                // the lines left above: 10 mm for two of four 5 mm lines.
                lower.rectMm = QRectF(r.left(), 0, r.width(), r.height() - fit * lineMm);
                keep(rest, lower, i);
            }
            continue;
        }
        DrawItem upper = item;
        DrawItem lower = item;
        // A frame from 80 to 130 cut at 100 becomes 80 to 100 above and 0 to 30 below.
        upper.rectMm.setBottom(cutMm);
        lower.rectMm.setTop(cutMm);
        lower.rectMm.translate(0, -cutMm);
        keep(head, upper, i);
        keep(rest, lower, i);
    }
    return {head, rest};
}

// Where a strip's lowest item ends (0 for a strip that holds nothing).
double inkBottomMm(const Chunk &leaf)
{
    double bottom = 0;
    for (const DrawItem &item : leaf.items)
        bottom = qMax(bottom, item.rectMm.normalized().bottom());
    // Capped at the strip's height, as an item may reach below its strip.
    return qMin(bottom, leaf.heightMm);
}

} // namespace

Paginator::Paginator(Document &doc, QSizeF paperMm, QMarginsF marginsMm, double footerHeightMm)
    : m_doc(doc), m_paper(paperMm), m_margins(marginsMm), m_footerMm(footerHeightMm)
{
    // Set before a page opens, because placeSequence() may ask for the capacity of an empty page
    // that early. Paper of 297 mm with a 10 mm margin and a 15 mm footer gives 272.
    m_bottomMm = m_paper.height() - m_margins.bottom() - m_footerMm;
}

void Paginator::feed(Chunk &&chunk)
{
    if (chunk.keepWithNext) {
        m_pending.push_back(std::move(chunk));
        return;
    }
    if (m_pending.empty()) {
        place(chunk);
        return;
    }
    // The waiting chunks leave the member before they are placed, so an exception out of a page
    // break does not leave them queued.
    std::vector<Chunk> sequence = std::move(m_pending);
    m_pending.clear();
    sequence.push_back(std::move(chunk));
    placeSequence(sequence);
}

void Paginator::finish()
{
    // Headings with nothing after them are placed on their own.
    if (!m_pending.empty()) {
        std::vector<Chunk> sequence = std::move(m_pending);
        m_pending.clear();
        placeSequence(sequence);
    }
    // Without any chunk fed, this opens the one page a document has at least.
    ensurePage();
    endPage();
    const int count = int(m_doc.pages.size());
    for (const Fixup &f : m_fixups) {
        DrawItemList &items = m_doc.pages[f.page].items;
        DrawItem item = items.at(f.item);
        // The fixup holds a 0-based page index; the printed number is one more.
        item.lines = QStringList{pageVariableText(f.variable, f.page + 1, count)};
        items.replace(f.item, item);
    }
    m_fixups.clear();
    // This counter indexes m_fixups, so it goes back to 0 together with the list.
    m_shownFixups = 0;
}

Document Paginator::closedPages() const
{
    // Pages closed since the last call get their page numbers, the total still unknown, in the pages
    // themselves (finish() writes the final texts over them): the copy shown shares every page.
    // Filling them in on a copy each time would copy every closed page again for each new one.
    const int closed = closedPageCount();
    // append() adds to the last page only, so fixups are in page order: the loop can stop at the
    // first one on an open page and go on from there at the next call.
    for (; m_shownFixups < m_fixups.size() && m_fixups[m_shownFixups].page < closed; ++m_shownFixups) {
        const Fixup &f = m_fixups[m_shownFixups];
        DrawItemList &items = m_doc.pages[f.page].items;
        DrawItem item = items.at(f.item);
        item.lines = QStringList{pageVariableText(f.variable, f.page + 1, 0)};
        items.replace(f.item, item);
    }
    Document copy;
    copy.name = m_doc.name;
    copy.pageSizeMm = m_doc.pageSizeMm;
    copy.images = m_doc.images;
    copy.pages = m_doc.pages.mid(0, closed); // the pages' items are shared, not copied
    for (const OutlineEntry &entry : m_doc.outline) {
        // Outline pages count from 1, so the last closed page equals `closed`.
        if (entry.page <= closed)
            copy.outline.append(entry);
    }
    return copy;
}

void Paginator::ensurePage()
{
    if (!m_pageOpen)
        beginPage();
}

void Paginator::beginPage()
{
    Page page;
    page.number = int(m_doc.pages.size()) + 1;
    if (!m_doc.pages.isEmpty())
        page.items.continueFrom(m_doc.pages.back().items);
    m_doc.pages.append(page);
    m_pageOpen = true;
    m_pageHasBody = false;
    // A new page starts outside any columns; nextColumn() starts them again when a run goes on.
    m_columns.reset();
    m_y = m_margins.top();
    m_bottomMm = m_paper.height() - m_margins.bottom() - m_footerMm;
    // While this is set, append() does not count what it places as body. A page that holds only
    // its bands is therefore not left for another one, which would repeat without end.
    m_inPageBands = true;
    if (onPageStart)
        onPageStart();
    m_inPageBands = false;
    // The body starts below whatever the page-start handler placed. Items before m_bodyFirstItem
    // belong to the page header, and endPage() leaves their frames as they are.
    m_bodyTopMm = m_y;
    m_bodyFirstItem = m_doc.pages.back().items.size();
}

void Paginator::endPage()
{
    // Comes first because it moves m_y below the longest column, and the frames are cut at m_y.
    endColumns();
    // frames of a band that goes on to the next page end where its content on this page ends
    DrawItemList &items = m_doc.pages.back().items;
    for (qsizetype i = m_bodyFirstItem; i < items.size(); ++i) {
        const DrawItem::Kind kind = items.kindAt(i);
        if (kind != DrawItem::Kind::Rect && kind != DrawItem::Kind::Line)
            continue;
        QRectF r = items.rectAt(i);
        // With content that ends at 260, a frame from 50 to 300 is cut to 260. One that starts at
        // or below the content's end stays as it is.
        if (r.bottom() > m_y + kEpsilonMm && r.top() < m_y) {
            r.setBottom(m_y);
            items.setRectAt(i, r);
        }
    }
    m_inPageBands = true;
    if (onPageEnd)
        onPageEnd();
    m_inPageBands = false;
    m_pageOpen = false;
    // the page is complete: give back what the list reserved for growing
    m_doc.pages.back().items.squeeze();
}

void Paginator::breakPage(const RepeatChain &context)
{
    endPage();
    if (onPageClosed)
        onPageClosed();
    // The repeating headers come after beginPage() has noted where the body starts, so they are
    // not part of m_bodyTopMm; emptyPageCapacityMm() subtracts them for that reason.
    beginPage();
    reprint(context);
}

void Paginator::reprint(const RepeatChain &context)
{
    // The chain leads from the innermost header to the outer ones, so it is collected and then
    // walked backwards to print the outermost first.
    std::vector<const RepeatNode *> chain;
    for (const RepeatNode *node = context.get(); node; node = node->parent.get())
        chain.push_back(node);
    m_inPageBands = true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const Chunk &chunk : (*it)->render())
            placeFixed(chunk);
    }
    m_inPageBands = false;
}

double Paginator::emptyPageCapacityMm(const RepeatChain &context) const
{
    // Takes the current page's header as the measure for the next page. A body from 30 to 272 with
    // repeating headers of 8 and 6 mm leaves 228.
    double capacity = m_bottomMm - m_bodyTopMm;
    for (const RepeatNode *node = context.get(); node; node = node->parent.get())
        capacity -= node->heightMm;
    return capacity;
}

double Paginator::headingBeforeMm(const Chunk &chunk) const
{
    const Chunk &leaf = chunk.firstLeaf();
    // Nothing is added for fewer than two columns, which print as plain strips, or for a run
    // already going, whose heading is in place.
    if (!leaf.columns || leaf.columns->offsetsMm.size() < 2 || leaf.columns == m_columns)
        return 0;
    return leaf.columns->headingMm;
}

// The height that must follow a heading on its page: a whole strip, a whole keep-together unit if
// an empty page can hold it, or else the unit's own headings and the lead of the first child after
// them. Headings of 5 and 6 mm before a 7 mm row give 18.
double Paginator::leadHeightMm(const Chunk &chunk) const
{
    if (!chunk.isUnit)
        return chunk.heightMm + headingBeforeMm(chunk);
    const double total = chunk.totalHeightMm() + headingBeforeMm(chunk);
    if (chunk.keepTogether && total <= emptyPageCapacityMm(chunk.firstLeaf().context) + kEpsilonMm)
        return total;
    double lead = 0;
    for (const Chunk &child : chunk.children) {
        if (!child.keepWithNext)
            return lead + leadHeightMm(child);
        lead += child.totalHeightMm();
    }
    // Reached when each child is itself marked as a heading: all of them count.
    return lead;
}

void Paginator::placeSequence(const std::vector<Chunk> &chunks)
{
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (!chunks[i].keepWithNext || i + 1 == chunks.size()) {
            place(chunks[i]);
            continue;
        }
        // headings go to the next page with the start of what they head
        size_t j = i;
        double need = 0;
        while (j < chunks.size() && chunks[j].keepWithNext)
            need += chunks[j++].totalHeightMm();
        if (j < chunks.size())
            need += leadHeightMm(chunks[j]);
        ensurePage();
        const RepeatChain &context = chunks[i].firstLeaf().context;
        // The forced break comes before the room is measured. It clears m_pageHasBody, so place()
        // does not break again for the same chunk.
        if (chunks[i].newPageBefore && m_pageHasBody)
            breakPage(context);
        // Breaks only if an empty page can hold the headings with their lead; otherwise moving
        // them would gain nothing.
        if (need > remainingMm() + kEpsilonMm && m_pageHasBody &&
            need <= emptyPageCapacityMm(context) + kEpsilonMm)
            breakPage(context);
        for (size_t k = i; k < j; ++k)
            place(chunks[k]);
        // The chunk after the headings is left to the next turn, which the loop's own increment
        // brings to j.
        i = j - 1;
    }
}

void Paginator::place(const Chunk &chunk)
{
    ensurePage();
    const RepeatChain &context = chunk.firstLeaf().context;
    if (chunk.newPageBefore && m_pageHasBody)
        breakPage(context);
    if (!chunk.isUnit) {
        placeLeaf(chunk);
        return;
    }
    if (chunk.keepTogether) {
        const double total = chunk.totalHeightMm();
        const std::shared_ptr<const ColumnSet> &columns = chunk.firstLeaf().columns;
        if (columns && columns->offsetsMm.size() > 1) {
            // in newspaper columns a unit stays in one column where it fits an empty one
            const double heading = headingBeforeMm(chunk);
            // Counts the columns' heading here only if the run has not started, but on a fresh
            // page in any case, because there it prints again.
            if (total + heading > remainingMm() + kEpsilonMm &&
                total <= emptyPageCapacityMm(context) - columns->headingMm + kEpsilonMm) {
                // A unit of the running columns tries the next column; one that would start its
                // columns goes to a fresh page.
                if (m_columns == columns)
                    nextColumn(context, total);
                else if (m_pageHasBody)
                    breakPage(context);
            }
        } else if (total > remainingMm() + kEpsilonMm && m_pageHasBody &&
                   total <= emptyPageCapacityMm(context) + kEpsilonMm) {
            breakPage(context);
        }
    }
    // A unit that is still too tall, or need not stay together, goes child by child and may break
    // between them.
    placeSequence(chunk.children);
}

void Paginator::placeLeaf(const Chunk &leaf)
{
    if (leaf.columns && leaf.columns->offsetsMm.size() > 1) {
        // Sets are compared by pointer, so two sets with equal offsets are still separate runs,
        // each with its own heading.
        if (m_columns != leaf.columns) {
            endColumns();
            if (leaf.columns->headingMm + leaf.heightMm > remainingMm() + kEpsilonMm && m_pageHasBody)
                breakPage(leaf.context);
            startColumns(leaf.columns);
        } else if (leaf.heightMm > remainingMm() + kEpsilonMm) {
            nextColumn(leaf.context, leaf.heightMm);
        }
        append(leaf, m_columns->offsetsMm.at(m_column), m_y);
        m_y += leaf.heightMm;
        // Remembers the lowest point of all columns in the run, where full-width content goes on.
        m_columnBottomMm = qMax(m_columnBottomMm, m_y);
        return;
    }
    endColumns();
    if (leaf.heightMm > remainingMm() + kEpsilonMm) {
        // blank space below a strip's last item may run past the page's end: it need not show
        const double blank = leaf.heightMm - inkBottomMm(leaf);
        // A 30 mm strip whose last item ends at 18 fits into 20 mm. The position then stops at the
        // page's bottom, so the remaining room is 0 and not negative.
        if (leaf.heightMm - blank <= remainingMm() + kEpsilonMm) {
            append(leaf, 0, m_y);
            m_y = qMin(m_y + leaf.heightMm, m_bottomMm);
            return;
        }
    }
    // A strip too tall for the rest of the page starts on a fresh one, even if it must be cut
    // there as well.
    if (leaf.heightMm > remainingMm() + kEpsilonMm && m_pageHasBody)
        breakPage(leaf.context);
    Chunk piece = leaf;
    // Each turn fills the page and carries the rest over: 600 mm on pages with 250 mm of room
    // gives pieces of 250, 250 and 100.
    while (piece.heightMm > remainingMm() + kEpsilonMm) {
        const double room = remainingMm();
        if (room < 1.0) {
            // the page bands leave no room for the body: cut instead of breaking pages forever
            qCWarning(lcReport) << "no room left on a page for a band of" << piece.heightMm << "mm; cut";
            // Page bands taller than the page make the room negative; the cut is kept at 0 or
            // more.
            auto parts = splitLeaf(piece, qMax(0.0, room));
            append(parts.first, 0, m_y);
            m_y = m_bottomMm;
            m_pageHasBody = true;
            return;
        }
        auto parts = splitLeaf(piece, room);
        append(parts.first, 0, m_y);
        m_y += room;
        m_pageHasBody = true;
        breakPage(piece.context);
        piece = std::move(parts.second);
    }
    append(piece, 0, m_y);
    m_y += piece.heightMm;
}

void Paginator::append(const Chunk &leaf, double xMm, double yMm)
{
    Page &page = m_doc.pages.back();
    const qsizetype first = page.items.size();
    const QPointF offsetMm(m_margins.left() + xMm, yMm);
    for (const DrawItem &item : leaf.items)
        page.items.append(item, offsetMm);
    if (leaf.outlineLevel >= 0)
        m_doc.outline.append({leaf.outlineTitle, int(m_doc.pages.size()), leaf.outlineLevel});
    // The variable's index counts within the strip, the fixup's within the page: index 2 in a
    // strip appended after 40 items becomes 42.
    for (const PageVariable &v : leaf.pageVariables)
        m_fixups.push_back({int(m_doc.pages.size()) - 1, first + v.itemIndex, v.variable});
    // A strip with neither height nor items leaves the page without body.
    if (!m_inPageBands && (leaf.heightMm > 0 || !leaf.items.isEmpty()))
        m_pageHasBody = true;
}

void Paginator::startColumns(const std::shared_ptr<const ColumnSet> &columns)
{
    m_columns = columns;
    m_column = 0;
    // Columns start at the current position, below what the page already holds, and each later
    // column goes back up to it.
    m_columnTopMm = m_columnBottomMm = m_y;
    placeHeading();
}

void Paginator::nextColumn(const RepeatChain &context, double needMm)
{
    // Columns begun low on a page may be too short for the heading and the strip; then the run
    // goes on with a new page instead of the next column.
    if (m_column + 1 < m_columns->offsetsMm.size() &&
        m_columnTopMm + m_columns->headingMm + needMm <= m_bottomMm + kEpsilonMm) {
        ++m_column;
        m_y = m_columnTopMm;
        placeHeading();
    } else if (m_pageHasBody) {
        // breakPage() resets m_columns, so the set is held here to start it again.
        const std::shared_ptr<const ColumnSet> columns = m_columns;
        breakPage(context);
        startColumns(columns);
    }
}

void Paginator::placeHeading()
{
    if (!m_columns->heading)
        return;
    // a heading alone does not make a page worth keeping: it always comes with the rows under it
    const double x = m_columns->offsetsMm.at(m_column);
    // A std::function, because the lambda calls itself for nested units.
    std::function<void(const Chunk &)> put = [&](const Chunk &chunk) {
        if (chunk.isUnit) {
            for (const Chunk &child : chunk.children)
                put(child);
            return;
        }
        append(chunk, x, m_y);
        m_y += chunk.heightMm;
    };
    m_inPageBands = true;
    for (const Chunk &chunk : m_columns->heading())
        put(chunk);
    m_inPageBands = false;
    m_columnBottomMm = qMax(m_columnBottomMm, m_y);
}

void Paginator::endColumns()
{
    if (!m_columns)
        return;
    // With columns that end at 120 and 90, what follows starts at 120.
    m_y = qMax(m_y, m_columnBottomMm);
    m_columns.reset();
}

// Places without checking the room. The page bands are printed while a page opens or closes, where
// a break would start that again.
void Paginator::placeFixed(const Chunk &chunk)
{
    if (chunk.isUnit) {
        for (const Chunk &child : chunk.children)
            placeFixed(child);
        return;
    }
    append(chunk, 0, m_y);
    m_y += chunk.heightMm;
}

void Paginator::placeFooter(const Chunk &chunk)
{
    // Jumps to the space kept free at the bottom, wherever the body ended.
    m_y = m_paper.height() - m_margins.bottom() - m_footerMm;
    placeFixed(chunk);
}

} // namespace report
