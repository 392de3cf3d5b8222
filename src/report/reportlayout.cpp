/*
 * Turns a report's rows into pages of drawing items. The main body is a BodyRun that walks the
 * rows, renders bands through renderBand into chunks and passes them to the paginator, which calls
 * back here for page headers and footers. renderBand places a band's elements with layoutContainer
 * and layoutElement, and a sub-report element starts a nested BodyRun whose chunks become part of
 * its band. Call start() first, then step() until it returns true, then takeDocument(). The
 * document, its image list, the print time and the calculation lists are shared by the main body
 * and its sub-reports.
 */
#include "reportlayout.h"

#include "displayformat.h"
#include "paginator.h"
#include "pipeline.h"
#include "report.h"
#include "textmeasurer.h"

#include <algorithm>

namespace report {

namespace {

// Slack for comparing positions that were summed from many heights, so that rounding neither opens
// a sliver of a strip nor moves an item to the wrong leaf.
constexpr double kEpsilonMm = 0.001;

// Goes depth first into nested containers, so a calculation inside a region is reset and
// accumulated like one placed directly in the band.
void collectCalcs(const Container &container, std::vector<Element *> &out)
{
    for (const auto &e : container.elements()) {
        if (e->kind() == Element::Kind::DBCalc)
            out.push_back(e.get());
        if (e->children())
            collectCalcs(*e->children(), out);
    }
}

// Positions live in the leaves. A unit just passes the shift on to its children.
void shiftChunk(Chunk &chunk, double dxMm, double dyMm = 0)
{
    if (chunk.isUnit) {
        for (Chunk &child : chunk.children)
            shiftChunk(child, dxMm, dyMm);
        return;
    }
    for (DrawItem &item : chunk.items)
        item.rectMm.translate(dxMm, dyMm);
}

// Lays chunks one below the other as plain items from `yMm` on (a sub-report printed inside a region
// or a page band, which never breaks across pages).
double flattenInto(const std::vector<Chunk> &chunks, double yMm, QList<DrawItem> &items,
                   std::vector<PageVariable> &variables)
{
    for (const Chunk &chunk : chunks) {
        if (chunk.isUnit) {
            yMm = flattenInto(chunk.children, yMm, items, variables);
            continue;
        }
        // Variable indexes count from the start of their own chunk, so they are rebased before
        // that chunk's items are appended: with 5 items already in the list, index 1 becomes 6.
        for (const PageVariable &v : chunk.pageVariables)
            variables.push_back({int(items.size()) + v.itemIndex, v.variable});
        for (DrawItem item : chunk.items) {
            item.rectMm.translate(0, yMm);
            items.append(std::move(item));
        }
        yMm += chunk.heightMm;
    }
    return yMm;
}

// Lists the leaves in print order with the top of each, measured from the start of the run. The
// offset is passed by reference so that it carries on through nested units: leaves 10 and 5 mm
// high get tops 0 and 10. The pointers lead into the given vectors, which must not grow while the
// list is in use.
void collectLeaves(std::vector<Chunk> &chunks, double &offsetMm, std::vector<std::pair<Chunk *, double>> &out)
{
    for (Chunk &chunk : chunks) {
        if (chunk.isUnit) {
            collectLeaves(chunk.children, offsetMm, out);
            continue;
        }
        out.emplace_back(&chunk, offsetMm);
        offsetMm += chunk.heightMm;
    }
}

// A leaf that already has columns keeps them, so the rows of a sub-report with its own newspaper
// columns are not put into those of the report around it.
void setColumns(Chunk &chunk, const std::shared_ptr<const ColumnSet> &columns)
{
    if (!chunk.isUnit) {
        if (!chunk.columns)
            chunk.columns = columns;
        return;
    }
    for (Chunk &child : chunk.children)
        setColumns(child, columns);
}

Chunk unitOf(std::vector<Chunk> &&children, bool keepTogether)
{
    Chunk unit;
    unit.isUnit = true;
    unit.keepTogether = keepTogether;
    unit.children = std::move(children);
    return unit;
}

double totalHeight(const std::vector<Chunk> &chunks)
{
    double sum = 0;
    for (const Chunk &c : chunks)
        sum += c.totalHeightMm();
    return sum;
}

} // namespace

// One walk over a report's rows: the body of the report or of a sub-report. The walk goes one row at a
// time (step()), so the report's own body can stop between rows and go on later from where it stood.
struct ReportLayout::BodyRun
{
    // A group whose footer has not printed yet. The key is the break value when it opened. The
    // outer chain is what its header prints under; the inner one, for its rows and footer, adds
    // the header itself when that is reprinted. The buffer fills for a keep-together group and is
    // empty otherwise.
    struct OpenGroup
    {
        Group *group;
        QVariant key;
        RepeatChain outer;
        RepeatChain inner;
        std::vector<Chunk> buffer;
    };

    BodyRun(ReportLayout &layout, Report &report, double xMm, RepeatChain chain, Sink sink, bool isMain)
        : layout(layout), report(report), xMm(xMm), chain(std::move(chain)), sink(std::move(sink)),
          isMain(isMain), rows(report.pipeline()), calcs(layout.calcsOf(report))
    {}

    ReportLayout &layout;
    Report &report;
    double xMm;
    // Starts as the caller's chain. begin() extends it with a sub-report's column heading, so what
    // follows is repeated under that heading.
    RepeatChain chain;
    Sink sink;
    bool isMain;
    Pipeline *rows;
    // Refers into the layout's cache, so the cache must not be cleared during the walk.
    // Sub-reports add their own entries meanwhile, which must leave this reference valid.
    const std::vector<Element *> &calcs;

    std::vector<OpenGroup> open;
    Band *detail = nullptr;
    QList<double> columns;
    bool across = false;
    // Set when the detail has several columns filled downwards; null for across columns and for a
    // single column.
    std::shared_ptr<const ColumnSet> down;
    std::vector<Chunk> line; // rows of the current line of across columns
    // One flag per group level, set once a group of that level has opened in this walk.
    std::vector<bool> opened;
    bool more = true;
    // The row printed last, to which end() returns. It stays empty when no row printed.
    std::optional<qsizetype> lastRow;
    RepeatChain summaryChain;

    RepeatChain currentChain() const { return open.empty() ? chain : open.back().inner; }

    // Hands a chunk to the innermost open keep-together group, or to the sink when there is none.
    // An outer keep-together group receives the inner one's rows later, as a finished unit from
    // closeGroup().
    void sinkTo(Chunk &&chunk)
    {
        // group headers and footers flow in the detail's columns with its rows
        if (down)
            setColumns(chunk, down);
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if (it->group->keepTogether()) {
                it->buffer.push_back(std::move(chunk));
                return;
            }
        }
        sink(std::move(chunk));
    }

    // Joins the waiting cells into one leaf, so that a line of across columns cannot be split
    // between pages. The tallest cell sets the height: cells of 8 and 12 mm make a 12 mm line.
    // Each cell moves right by the offset of its column. A last line with fewer cells than columns
    // prints the same way.
    void flushLine()
    {
        if (line.empty())
            return;
        Chunk leaf;
        leaf.context = currentChain();
        for (size_t i = 0; i < line.size(); ++i) {
            leaf.heightMm = qMax(leaf.heightMm, line[i].heightMm);
            for (const PageVariable &v : line[i].pageVariables)
                leaf.pageVariables.push_back({int(leaf.items.size()) + v.itemIndex, v.variable});
            for (DrawItem item : line[i].items) {
                item.rectMm.translate(columns.at(int(i)), 0);
                leaf.items.append(std::move(item));
            }
        }
        line.clear();
        sinkTo(std::move(leaf));
    }

    // Without rows or a break field the key is an invalid QVariant, which equals itself, so such a
    // group never breaks by its own key and closes with an outer group or at the end.
    QVariant keyOf(const Group *group) const
    {
        return rows && !group->breakField().isEmpty() ? rows->value(group->breakField()) : QVariant();
    }

    // Resets the calculations, prints the title (and a sub-report's column heading).
    void begin()
    {
        // Resetting and going to the first row come before the title is rendered, because the
        // title's fields and calculations are read at that moment.
        for (Element *calc : calcs)
            calc->resetCalc();
        if (rows)
            rows->first();

        if (Band *title = report.band(Band::Type::Title)) {
            // The title goes straight to the sink and not through sinkTo(), so it gets no column
            // set from this body and spans the width above the columns.
            for (Chunk &chunk : layout.renderBand(*title, report, xMm, chain, false)) {
                chunk.keepWithNext = true;
                sink(std::move(chunk));
            }
        }
        detail = report.band(Band::Type::Detail);
        columns = detail ? detail->columnsMm() : QList<double>();
        // A detail with one column counts as neither across nor down; step() merely shifts its
        // rows to that column's offset.
        across = columns.size() > 1 && detail->columnOrder() == Band::ColumnOrder::Across;
        if (columns.size() > 1 && !across) {
            auto set = std::make_shared<ColumnSet>(ColumnSet{columns, {}, 0});
            // a sub-report's heading over newspaper columns heads each column, not the whole run
            if (Band *heading = report.band(Band::Type::ColumnHeader); heading && !isMain) {
                // This rendering only measures the heading. The callback renders it again each
                // time it prints, so the band's handlers also run for the measuring pass.
                set->headingMm = totalHeight(layout.renderBand(*heading, report, xMm, chain, true));
                if (set->headingMm > 0) {
                    set->heading = [layout = &layout, heading, report = &report, xMm = xMm, chain = chain] {
                        return layout->renderBand(*heading, *report, xMm, chain, true);
                    };
                }
            }
            down = std::move(set);
        }
        // the column header heads the rows; a page that the summary runs onto alone goes without it
        summaryChain = chain;
        if (Band *heading = report.band(Band::Type::ColumnHeader); heading && !isMain && !down) {
            // The heading prints once here as ordinary chunks, and the node lets it be rendered
            // again later. Its own chunks carry the parent chain, and the chain is extended only
            // after they are sent; otherwise the heading would count as something to repeat above
            // itself.
            std::vector<Chunk> chunks = layout.renderBand(*heading, report, xMm, chain, true);
            if (!chunks.empty()) {
                auto node = std::make_shared<RepeatNode>();
                node->parent = chain;
                node->heightMm = totalHeight(chunks);
                node->render = [layout = &layout, heading, report = &report, xMm = xMm, parent = chain] {
                    return layout->renderBand(*heading, *report, xMm, parent, true);
                };
                for (Chunk &chunk : chunks) {
                    chunk.keepWithNext = true;
                    sink(std::move(chunk));
                }
                chain = node;
            }
        }

        opened.assign(size_t(report.groupCount()), false);
        // A report without a pipeline gets one pass, so its detail prints once. One with an empty
        // pipeline gets none: no group opens and no detail prints, but the title, headings and
        // summary still do.
        more = rows ? !rows->eof() : true;
    }

    // Opens the group at this level on the current row. The levels outside it must be open
    // already, since the chain it starts from is that of the innermost open group.
    void openGroup(int level)
    {
        Group *group = report.group(level);
        OpenGroup og{group, keyOf(group), currentChain(), {}, {}};
        og.inner = og.outer;
        // Calculations tied to this group restart before its header renders, so the header does
        // not show the previous group's total.
        for (Element *calc : calcs) {
            if (calc->resetGroup() == group)
                calc->resetCalc();
        }
        // Pushed before the header is rendered and sent, so that sinkTo() puts the header into
        // this group's own buffer when it is kept together.
        open.push_back(std::move(og));
        OpenGroup &self = open.back();
        std::vector<Chunk> chunks = layout.renderBand(*group->header(), report, xMm, self.outer, false);
        // the first group follows what printed before it; each later one starts a page
        const bool newPage = group->newPage() && opened[size_t(level)];
        // The flag is not cleared when an outer group changes. With two outer groups of two inner
        // groups each, every inner group but the very first starts a page, including the first one
        // of the second outer group.
        opened[size_t(level)] = true;
        // a group whose header prints nothing still starts its page and its outline node
        if (chunks.empty() && (newPage || (isMain && !group->outlineField().isEmpty()))) {
            chunks.emplace_back();
            chunks.back().context = self.outer;
        }
        for (Chunk &chunk : chunks)
            chunk.keepWithNext = true;
        if (!chunks.empty()) {
            chunks.front().newPageBefore = newPage;
            if (isMain && !group->outlineField().isEmpty()) {
                // The header may be a unit, so the outline entry goes on its first leaf. The title
                // is read from the row that opened the group.
                Chunk &first = chunks.front().firstLeaf();
                first.outlineTitle =
                    DisplayFormat::format(rows ? rows->value(group->outlineField()) : QVariant(), {});
                first.outlineLevel = level;
            }
            if (group->reprintHeader() && totalHeight(chunks) > 0) {
                auto node = std::make_shared<RepeatNode>();
                node->parent = self.outer;
                node->heightMm = totalHeight(chunks);
                // A header is reprinted while the pipeline stands on some later row, but its
                // fields must show the group's first one. The callback therefore goes to the
                // bookmark taken here, renders, and goes back, so the walk is not disturbed.
                // Without both bookmarks it renders from the current row.
                const std::optional<qsizetype> firstRow = rows ? rows->bookmark() : std::nullopt;
                node->render = [layout = &layout, group, report = &report, xMm = xMm, rows = rows, firstRow,
                                parent = self.outer] {
                    const std::optional<qsizetype> here = rows ? rows->bookmark() : std::nullopt;
                    if (firstRow && here)
                        rows->gotoBookmark(*firstRow);
                    std::vector<Chunk> again =
                        layout->renderBand(*group->header(), *report, xMm, parent, true);
                    if (firstRow && here)
                        rows->gotoBookmark(*here);
                    return again;
                };
                self.inner = node;
            }
        }
        for (Chunk &chunk : chunks)
            sinkTo(std::move(chunk));
    }

    void closeGroup()
    {
        // The footer is sent while the group is still open, so it joins the buffer of a
        // keep-together group. The flag and buffer are then taken out before pop_back(), which
        // ends the reference. Last, the unit goes through sinkTo() again and lands in the next
        // outer keep-together group, if there is one.
        OpenGroup &og = open.back();
        for (Chunk &chunk : layout.renderBand(*og.group->footer(), report, xMm, og.inner, false))
            sinkTo(std::move(chunk));
        const bool keep = og.group->keepTogether();
        std::vector<Chunk> buffer = std::move(og.buffer);
        open.pop_back();
        if (keep && !buffer.empty())
            sinkTo(unitOf(std::move(buffer), true));
    }

    // Prints one row (with the group headers and footers around it); false once every row printed.
    bool step()
    {
        if (!more)
            return false;
        const int groups = report.groupCount();
        if (int(open.size()) < groups)
            flushLine();
        for (int level = int(open.size()); level < groups; ++level)
            openGroup(level);

        // Runs after the headers and before the detail: a running total in the detail includes the
        // current row, while one in a header printed by openGroup() does not yet. A calculation
        // with its own pipeline reads from that one, once per row of this body.
        for (Element *calc : calcs)
            calc->accumulate(calc->pipeline() ? calc->pipeline() : rows);
        if (detail) {
            // Across columns need each row as a single chunk to fill one cell, so sub-reports in
            // the detail are flattened in that case. A row that prints nothing takes no cell.
            std::vector<Chunk> chunks = layout.renderBand(*detail, report, xMm, currentChain(), across);
            for (Chunk &chunk : chunks) {
                if (across) {
                    line.push_back(std::move(chunk));
                    if (line.size() == size_t(columns.size()))
                        flushLine();
                    continue;
                }
                if (!down && columns.size() == 1)
                    shiftChunk(chunk, columns.first());
                sinkTo(std::move(chunk));
            }
        }

        // The single pass of a body without rows stops here with its groups still open; end()
        // closes them.
        if (!rows) {
            more = false;
            return false;
        }
        const std::optional<qsizetype> here = rows->bookmark();
        lastRow = here;
        rows->next();
        const bool atEnd = rows->eof();
        size_t closeFrom = open.size();
        if (atEnd) {
            closeFrom = 0;
        } else {
            // The outermost changed key decides, and everything inside that group closes with it.
            // Going from keys (A, 1) to (B, 1), level 0 differs, so both groups close although the
            // inner key is the same, and the next step opens both again.
            for (size_t level = 0; level < open.size(); ++level) {
                if (keyOf(open[level].group) != open[level].key) {
                    closeFrom = level;
                    break;
                }
            }
        }
        if (closeFrom < open.size()) {
            flushLine();
            // footers read the group's last row, not the row that broke it
            const std::optional<qsizetype> after = rows->bookmark();
            if (here)
                rows->gotoBookmark(*here);
            // Innermost first, so that inner footers print above outer ones.
            while (open.size() > closeFrom)
                closeGroup();
            if (here && after)
                rows->gotoBookmark(*after);
        }
        // Uses the answer taken right after next(), because the footers have moved the pipeline
        // since.
        more = !atEnd;
        return more;
    }

    // Closes what is open and prints the summary.
    void end()
    {
        // Needed for a body without rows, whose groups are still open, and for a report without
        // groups, whose last line of across columns may be partly filled. With rows and groups,
        // the last step has already done both.
        flushLine();
        while (!open.empty())
            closeGroup();
        // the summary and the last page footer read the last row, as group footers do
        if (rows && lastRow)
            rows->gotoBookmark(*lastRow);

        if (Band *summary = report.band(Band::Type::Summary)) {
            std::vector<Chunk> chunks = layout.renderBand(*summary, report, xMm, summaryChain, false);
            // Visibility is asked after rendering because the band's handler may have hidden it. A
            // visible summary that prints nothing still gets an empty chunk to carry its page
            // break; a hidden one does not.
            if (chunks.empty() && summary->startsNewPage() && summary->isVisible()) {
                chunks.emplace_back();
                chunks.back().context = summaryChain;
            }
            if (!chunks.empty())
                chunks.front().newPageBefore = summary->startsNewPage();
            for (Chunk &chunk : chunks)
                sink(std::move(chunk));
        }
    }
};

// Defined here, where BodyRun is a complete type, as destroying the owned body requires.
ReportLayout::~ReportLayout() = default;

// Walks a whole body in one call, for sub-reports. The main body is driven row by row through
// step() instead.
void ReportLayout::renderBody(Report &report, double xMm, RepeatChain chain, const Sink &sink, bool isMain)
{
    BodyRun run(*this, report, xMm, std::move(chain), sink, isMain);
    run.begin();
    while (run.step()) {
    }
    run.end();
}

ReportLayout::ReportLayout(Report &report) : m_report(report) {}

Document ReportLayout::run()
{
    start();
    while (!step()) {
    }
    return takeDocument();
}

void ReportLayout::start()
{
    // The name and print time are taken before the beforePrint handler runs, so changing them
    // there affects the next generation. Bands are looked up after it, so the handler may still
    // add bands or set the footer's height.
    m_doc = Document();
    m_doc.name = m_report.name();
    const PageSetup &setup = m_report.pageSetup();
    m_doc.pageSizeMm = setup.paperMm;
    m_printTime =
        m_report.printDateTime().isValid() ? m_report.printDateTime() : QDateTime::currentDateTime();
    m_images.clear();
    m_calcs.clear();
    m_finished = false;

    if (m_report.beforePrint())
        m_report.beforePrint()();

    Band *footer = m_report.band(Band::Type::PageFooter);
    const double footerMm = footer ? footer->heightMm() : 0;
    m_paginator = std::make_unique<Paginator>(m_doc, setup.paperMm, setup.marginsMm, footerMm);
    // The callbacks must be in place before begin() below, which may already feed the title.
    // Headers are rendered flat, since they go at a fixed place on the page and cannot break.
    m_paginator->onPageStart = [this] {
        for (Band::Type type : {Band::Type::PageHeader, Band::Type::ColumnHeader}) {
            if (Band *band = m_report.band(type)) {
                for (const Chunk &chunk : renderBand(*band, m_report, 0, {}, true))
                    m_paginator->placeFixed(chunk);
            }
        }
    };
    // A stop request is looked at when a page closes, not between rows. LayoutStopped ends the
    // walk by exception, so no finished document results.
    m_paginator->onPageClosed = [this] {
        if (m_stopRequested && m_stopRequested())
            throw LayoutStopped();
    };
    m_paginator->onPageEnd = [this, footer] {
        if (!footer)
            return;
        for (const Chunk &chunk : renderBand(*footer, m_report, 0, {}, true))
            m_paginator->placeFooter(chunk);
    };

    m_body = std::make_unique<BodyRun>(
        *this, m_report, 0, RepeatChain(), [this](Chunk &&chunk) { m_paginator->feed(std::move(chunk)); },
        true);
    m_body->begin();
}

// Feeds rows until at least one more page has closed, or to the end. With 3 pages closed on entry
// it goes on until the count is 4 or higher, since one row may fill several pages. False means
// there is more to lay out, and further calls after the end just return true.
bool ReportLayout::step()
{
    if (m_finished)
        return true;
    const int before = m_paginator->closedPageCount();
    while (m_paginator->closedPageCount() == before) {
        if (!m_body->step()) {
            // The order matters: end() still feeds footers and the summary, and finish() may come
            // only after the last chunk.
            m_body->end();
            m_paginator->finish();
            m_body.reset();
            m_finished = true;
            return true;
        }
    }
    return false;
}

int ReportLayout::pagesDone() const
{
    if (m_finished)
        return m_doc.pageCount();
    return m_paginator ? m_paginator->closedPageCount() : 0;
}

// While the walk is under way the closed pages come from the paginator, so the page being filled
// is left out.
Document ReportLayout::pagesSoFar() const
{
    if (m_finished || !m_paginator)
        return m_doc;
    return m_paginator->closedPages();
}

// The paginator was built on m_doc, so it goes before the document is moved out. The pages leave
// the layout here, which makes this the last call of a generation.
Document ReportLayout::takeDocument()
{
    m_paginator.reset();
    return std::move(m_doc);
}

// Collected once per report and generation, since a sub-report's body runs again for each row that
// prints it. A calculation added after its report was first asked for is not picked up until
// start() clears the cache.
const std::vector<Element *> &ReportLayout::calcsOf(Report &report)
{
    auto it = m_calcs.find(&report);
    if (it == m_calcs.end()) {
        std::vector<Element *> calcs;
        for (Band::Type type : {Band::Type::Title, Band::Type::PageHeader, Band::Type::ColumnHeader,
                                Band::Type::Detail, Band::Type::Summary, Band::Type::PageFooter}) {
            if (Band *band = report.band(type))
                collectCalcs(*band, calcs);
        }
        for (int i = 0; i < report.groupCount(); ++i) {
            collectCalcs(*report.group(i)->header(), calcs);
            collectCalcs(*report.group(i)->footer(), calcs);
        }
        it = m_calcs.emplace(&report, std::move(calcs)).first;
    }
    return it->second;
}

// Renders a band for the current row. An empty result means that it prints nothing and takes no
// room. Without sub-reports, or with flatten set, the result is a single leaf; otherwise it is a
// run of chunks, or one unit around them for a keep-together band.
std::vector<Chunk> ReportLayout::renderBand(Band &band, Report &owner, double xMm, const RepeatChain &chain,
                                            bool flatten)
{
    // The handler runs first because it may show or hide the band or change its contents.
    if (band.beforePrint())
        band.beforePrint()();
    if (!band.isVisible())
        return {};
    LaidContainer lc = layoutContainer(band, band.heightMm(), owner, xMm, chain);

    QList<DrawItem> statics;
    statics.reserve(qsizetype(lc.laid.size()));
    std::vector<PageVariable> variables;
    std::vector<Laid *> flows;
    for (Laid &laid : lc.laid) {
        if (laid.isFlow) {
            if (flatten)
                flattenInto(laid.flow, laid.topMm, statics, variables);
            else if (!laid.flow.empty())
                flows.push_back(&laid);
            continue;
        }
        // Indexes are rebased before the items go in, while the size of the list is still the
        // position of this element's first item.
        for (const PageVariable &v : laid.variables)
            variables.push_back({int(statics.size()) + v.itemIndex, v.variable});
        // the band's laid elements are not read again: their items move on
        for (DrawItem &item : laid.items) {
            item.rectMm.translate(0, laid.topMm);
            statics.append(std::move(item));
        }
    }

    if (flows.empty()) {
        // A band with height but no items still yields a leaf, so blank space that was designed is
        // kept.
        if (lc.heightMm <= 0 && statics.isEmpty())
            return {};
        Chunk leaf;
        leaf.heightMm = lc.heightMm;
        leaf.items = std::move(statics);
        leaf.pageVariables = std::move(variables);
        leaf.context = chain;
        leaf.keepWithPrevious = band.keepWithPrevious();
        std::vector<Chunk> out;
        out.push_back(std::move(leaf));
        return out;
    }

    // A band holding sub-reports prints as a run of strips that may break between the sub-reports' rows.
    std::stable_sort(flows.begin(), flows.end(),
                     [](const Laid *a, const Laid *b) { return a->topMm < b->topMm; });
    std::vector<Chunk> out;
    // Heights below zero become 0, as the cursor can pass the band's bottom when sub-reports are
    // stacked. A 30 mm band whose sub-report is designed at 10 with height 5 and comes out 20 high
    // grows to 45, and prints as a strip of 10, the sub-report's 20 and a strip of 15.
    const auto strip = [&](double heightMm, bool keepWithNext) {
        Chunk leaf;
        leaf.heightMm = qMax(0.0, heightMm);
        leaf.context = chain;
        leaf.keepWithNext = keepWithNext;
        out.push_back(std::move(leaf));
    };
    // what prints above the first sub-report stays with it, unless it belongs with what came before
    strip(flows.front()->topMm, !band.keepWithPrevious());
    out.front().keepWithPrevious = band.keepWithPrevious();
    double cursor = flows.front()->topMm;
    // Strips fill the gaps between sub-reports. Two that overlap in height print one after the
    // other, since the cursor is already below the second one's top.
    for (Laid *flow : flows) {
        if (flow->topMm > cursor + kEpsilonMm) {
            strip(flow->topMm - cursor, false);
            cursor = flow->topMm;
        }
        for (Chunk &chunk : flow->flow)
            out.push_back(std::move(chunk));
        cursor += flow->heightMm;
    }
    strip(lc.heightMm - cursor, false);

    // Taken once the last strip is in: another push_back could move the chunks and leave these
    // pointers dangling.
    std::vector<std::pair<Chunk *, double>> leaves;
    double offset = 0;
    collectLeaves(out, offset, leaves);
    // Picks the last leaf that starts at or above the given height. With leaves starting at 0, 10,
    // 15 and 20, an item at 17 goes to the one at 15 and ends up 2 mm below its top. An item level
    // with a boundary goes to the lower leaf.
    const auto leafAt = [&](double yMm) {
        size_t pick = 0;
        for (size_t i = 0; i < leaves.size(); ++i) {
            if (leaves[i].second <= yMm + kEpsilonMm)
                pick = i;
        }
        return leaves[pick];
    };
    // Maps an item to its page variable, -1 for none, so that the variable can follow its item
    // into whichever leaf receives it.
    std::vector<int> variableOf(statics.size(), -1);
    for (size_t i = 0; i < variables.size(); ++i)
        variableOf[variables[i].itemIndex] = int(i);
    for (qsizetype i = 0; i < statics.size(); ++i) {
        DrawItem item = statics.at(i);
        auto [leaf, start] = leafAt(item.rectMm.top());
        item.rectMm.translate(0, -start);
        // Recorded before the append, when the leaf's item count is the index the item is about to
        // get.
        if (variableOf[i] >= 0)
            leaf->pageVariables.push_back({int(leaf->items.size()), variables[variableOf[i]].variable});
        leaf->items.append(std::move(item));
    }
    if (band.keepTogether()) {
        std::vector<Chunk> unit;
        unit.push_back(unitOf(std::move(out), true));
        return unit;
    }
    return out;
}

// Places the elements in two passes. The first lays out each element, anchors before those that
// hang on them; the second finds how far the content outgrew its design and moves or stretches
// what follows the container. The container never ends up lower than its designed height.
ReportLayout::LaidContainer ReportLayout::layoutContainer(const Container &container, double designHeightMm,
                                                          Report &owner, double xMm, const RepeatChain &chain)
{
    const auto &elements = container.elements();
    LaidContainer result;
    // Sized in advance, because references to its entries are held across the recursive visits.
    result.laid.resize(elements.size());
    // most bands place every element where it was designed: the index of anchors only when one has one
    QHash<const Element *, size_t> indexOf;
    for (const auto &e : elements) {
        if (e->shiftRelativeTo()) {
            for (size_t i = 0; i < elements.size(); ++i)
                indexOf.insert(elements[i].get(), i);
            break;
        }
    }

    // 0 is untouched, 1 is being laid out and 2 is done. An anchor in state 1 means that the
    // anchors form a circle, and the element then stays at its designed top instead of recursing
    // without end.
    std::vector<int> state(elements.size(), 0);
    std::function<void(size_t)> visit = [&](size_t i) {
        if (state[i] != 0)
            return;
        state[i] = 1;
        Element &e = *elements[i];
        Laid &laid = result.laid[i];
        laid.designTopMm = e.rectMm().top();
        laid.designHeightMm = e.rectMm().height();
        laid.topMm = laid.designTopMm;
        laid.heightMm = laid.designHeightMm;
        const Element *anchor = e.shiftRelativeTo();
        if (anchor && indexOf.contains(anchor) && state[indexOf.value(anchor)] != 1) {
            const size_t a = indexOf.value(anchor);
            visit(a);
            const Laid &above = result.laid[a];
            // Keeps the designed gap to the anchor's bottom. With an anchor designed from 0 to 5
            // and an element at 7, an anchor that comes out 12 high puts the element at 12 + (7 -
            // 5) = 14. An empty sub-report as anchor has height 0 and pulls it up to 2.
            laid.topMm = above.topMm + above.heightMm +
                         (laid.designTopMm - (above.designTopMm + above.designHeightMm));
        }
        layoutElement(e, laid, owner, xMm, chain);
        state[i] = 2;
    };
    for (size_t i = 0; i < elements.size(); ++i)
        visit(i);

    // The largest distance by which an element's bottom passed its own designed bottom, not a sum.
    // In a 10 mm band, text designed from 2 to 6 that now ends at 13 gives 7, so the band becomes
    // 17 high. Elements that shift with the parent are left out, since they move by the result.
    double growth = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->shiftWithParent())
            continue;
        const Laid &laid = result.laid[i];
        growth = qMax(growth, laid.topMm + laid.heightMm - (laid.designTopMm + laid.designHeightMm));
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        Laid &laid = result.laid[i];
        if (elements[i]->shiftWithParent())
            laid.topMm += growth;
        if (elements[i]->stretchWithParent() && growth > 0) {
            laid.heightMm += growth;
            for (int index : laid.stretchItems)
                laid.items[index].rectMm.setHeight(laid.items[index].rectMm.height() + growth);
        }
    }
    result.heightMm = designHeightMm + growth;
    return result;
}

// Fills in the element's items with x measured from the body's left edge and y from the element's
// own top; the caller adds the top. An early return leaves no items but keeps the designed height,
// so a hidden element still holds its place for those anchored to it.
void ReportLayout::layoutElement(Element &e, Laid &laid, Report &owner, double xMm, const RepeatChain &chain)
{
    if (!e.isVisible())
        return;
    if (e.onPrint())
        e.onPrint()();
    // Asked again because the onPrint handler may have hidden the element.
    if (!e.isVisible())
        return;

    // Read after onPrint, so a left edge, width or height set by the handler counts. The top was
    // already taken by layoutContainer.
    const QRectF design = e.rectMm();
    double x = xMm + design.left();
    double width = design.width();
    double height = design.height();
    DrawItem item;
    item.element = e.name();
    item.font = e.font();
    item.color = e.color();
    item.fill = e.fill();
    item.penWidthMm = e.penWidthMm();
    item.alignment = e.alignment();

    switch (e.kind()) {
    case Element::Kind::Label:
    case Element::Kind::DBText:
    case Element::Kind::SystemVariable:
    case Element::Kind::DBCalc: {
        std::optional<Element::SystemVariable> pageVariable;
        const QString text = textOf(e, owner, pageVariable);
        if (!e.autoSize() && width <= 0)
            return; // a cell of no width shows nothing
        const TextMeasurer::Wrap wrap = e.autoSize() ? TextMeasurer::Wrap::None : e.wrap();
        // a cell of fixed width on one line needs no measuring: nothing reads its width or height
        TextMeasurer::Result measured;
        if (e.autoSize() || wrap != TextMeasurer::Wrap::None)
            measured = TextMeasurer::instance().measure(e.font(), text, width, wrap);
        else
            measured.lines = QStringList{TextMeasurer::singleLine(text)};
        // The box shrinks or grows to the text, while the aligned edge stays put. For a 30 mm box
        // at 50 with text 20 mm wide, right alignment gives x = 60 and centring 55. A designed
        // height is kept, and the measured one is used when there is none.
        if (e.autoSize()) {
            const double natural = measured.widthMm;
            if (e.alignment() & Qt::AlignRight)
                x += width - natural;
            else if (e.alignment() & Qt::AlignHCenter)
                x += (width - natural) / 2;
            width = natural;
            if (height <= 0)
                height = measured.heightMm;
        } else if (wrap != TextMeasurer::Wrap::None) {
            // Wrapped text can make the cell higher but never lower than designed.
            height = qMax(height, measured.heightMm);
        }
        if (height <= 0)
            return;
        item.kind = DrawItem::Kind::Text;
        item.lines = measured.lines;
        item.penWidthMm = 0;
        item.rectMm = QRectF(x, 0, width, height);
        if (pageVariable)
            laid.variables.push_back({0, *pageVariable});
        laid.stretchItems.append(0);
        break;
    }
    case Element::Kind::Shape:
        if (width <= 0 || height <= 0)
            return;
        item.kind = DrawItem::Kind::Rect;
        item.rectMm = QRectF(x, 0, width, height);
        laid.stretchItems.append(0);
        break;
    case Element::Kind::Line:
        item.kind = DrawItem::Kind::Line;
        item.fill.reset();
        // A left line is vertical and stretches with the container. The other kind lies along the
        // element's top and is not registered for stretching, as a height would turn its flat box
        // into something else.
        if (e.lineSide() == Element::LineSide::Left) {
            item.rectMm = QRectF(x, 0, 0, height);
            laid.stretchItems.append(0);
        } else {
            item.rectMm = QRectF(x, 0, width, 0);
        }
        break;
    case Element::Kind::Image: {
        const QImage &image = e.image();
        if (image.isNull() || width <= 0 || height <= 0)
            return; // a logo that did not load draws nothing
        QRectF box(x, 0, width, height);
        QSizeF size = box.size();
        // Scale fits the image into the box and keeps its proportions: 200 x 100 pixels in a 40 x
        // 40 mm box become 40 x 20. Centre uses the natural size, at 96 dpi when the image states
        // no resolution, so 192 pixels are 50.8 mm and may exceed the box. Otherwise the image
        // fills the box.
        if (e.imageMode() == Element::ImageMode::Scale) {
            size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        } else if (e.imageMode() == Element::ImageMode::Centre) {
            const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
            const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
            size = QSizeF(image.width() / dpmX * 1000, image.height() / dpmY * 1000);
        }
        item.kind = DrawItem::Kind::Image;
        item.fill.reset();
        item.rectMm = QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                             size.width(), size.height());
        item.imageIndex = imageIndex(image);
        break;
    }
    case Element::Kind::Region: {
        // The children are laid out first because the frame needs the grown height, but the
        // frame's item is appended ahead of theirs so that it is drawn beneath them.
        LaidContainer inner = layoutContainer(*e.children(), height, owner, x, chain);
        if (e.penWidthMm() > 0 || e.fill()) {
            item.kind = DrawItem::Kind::Rect;
            item.rectMm = QRectF(x, 0, width, inner.heightMm);
            laid.items.append(item);
            laid.stretchItems.append(0);
        }
        const auto &children = e.children()->elements();
        for (size_t i = 0; i < inner.laid.size(); ++i) {
            Laid &child = inner.laid[i];
            if (child.isFlow) {
                flattenInto(child.flow, child.topMm, laid.items, laid.variables);
                continue;
            }
            const int base = int(laid.items.size());
            for (const PageVariable &v : child.variables)
                laid.variables.push_back({base + v.itemIndex, v.variable});
            // Children that stretch with the region pass their items up, so they also follow when
            // the region itself is stretched by its own container.
            if (children[i]->stretchWithParent()) {
                for (int index : child.stretchItems)
                    laid.stretchItems.append(base + index);
            }
            for (DrawItem childItem : child.items) {
                childItem.rectMm.translate(0, child.topMm);
                laid.items.append(std::move(childItem));
            }
        }
        laid.heightMm = inner.heightMm;
        return;
    }
    case Element::Kind::SubReport: {
        std::vector<Chunk> flow;
        // The sub-report runs to its end here, at this element's left edge and under the caller's
        // chain, so the headers around it can be repeated above its rows. Its chunks are collected
        // instead of going to the paginator.
        renderBody(
            *e.subReport(), x, chain, [&flow](Chunk &&chunk) { flow.push_back(std::move(chunk)); }, false);
        // what must not start a page takes the chunk before it along
        for (size_t k = 1; k < flow.size(); ++k) {
            if (flow[k].firstLeaf().keepWithPrevious)
                flow[k - 1].keepWithNext = true;
        }
        if (e.keepTogether() && !flow.empty()) {
            std::vector<Chunk> unit;
            unit.push_back(unitOf(std::move(flow), true));
            flow = std::move(unit);
        }
        // The real height replaces the designed one, and drives the band's growth and the elements
        // anchored below.
        laid.heightMm = totalHeight(flow);
        laid.flow = std::move(flow);
        laid.isFlow = true;
        return;
    }
    }
    laid.items.append(item);
    laid.heightMm = height;
}

// Gives the text an element shows for the current row. The page variable is set just for system
// variables whose value depends on the pages; the caller attaches it to the text item so that it
// can be filled in later.
QString ReportLayout::textOf(const Element &e, Report &owner,
                             std::optional<Element::SystemVariable> &pageVariable)
{
    const auto formatted = [&e](const QVariant &value) {
        if (e.formatter())
            return e.formatter()(value);
        // A formatter takes precedence over this and over the display format. Null values and
        // strings are not blanked, so the text "0" still prints. A value that does not convert
        // also gives 0, hence the test of ok.
        if (e.blankWhenZero() && !value.isNull() && value.typeId() != QMetaType::QString) {
            bool ok = false;
            if (value.toDouble(&ok) == 0 && ok)
                return QString();
        }
        return DisplayFormat::format(value, e.displayFormat());
    };
    switch (e.kind()) {
    case Element::Kind::DBText: {
        // The element's own pipeline goes before the report's. With neither, an empty value is
        // formatted.
        Pipeline *rows = e.pipeline() ? e.pipeline() : owner.pipeline();
        return formatted(rows ? rows->value(e.field()) : QVariant());
    }
    case Element::Kind::DBCalc:
        return formatted(QVariant(e.calcValue()));
    case Element::Kind::SystemVariable:
        switch (e.systemVariable()) {
        case Element::SystemVariable::PrintDateTime:
        case Element::SystemVariable::PrintDate:
            // Notes once, by name, each element that shows the print time, however many rows or
            // pages repeat it.
            if (!m_doc.printTimeElements.contains(e.name()))
                m_doc.printTimeElements.append(e.name());
            break;
        default:
            break;
        }
        switch (e.systemVariable()) {
        case Element::SystemVariable::PrintDateTime:
            return m_printTime.toString(e.displayFormat().isEmpty()
                                            ? QStringLiteral("dd/MM/yyyy hh:mm:ss")
                                            : DisplayFormat::qtDatePattern(e.displayFormat()));
        case Element::SystemVariable::PrintDate:
            return m_printTime.toString(e.displayFormat().isEmpty()
                                            ? QStringLiteral("dd/MM/yyyy")
                                            : DisplayFormat::qtDatePattern(e.displayFormat()));
        default:
            // An auto-sized element is measured with the placeholder, so its width and position
            // follow that text and not the final one.
            pageVariable = e.systemVariable();
            // stands in for the final text until the page count is known
            return QStringLiteral("Página 888 de 888");
        }
    default:
        return e.text();
    }
}

int ReportLayout::imageIndex(const QImage &image)
{
    // Copies of a QImage share their cache key until one is changed, so a logo repeated on each
    // page is stored once and referred to by index. The map is cleared together with the document,
    // since its indexes belong to that document's list.
    const qint64 key = image.cacheKey();
    auto it = m_images.constFind(key);
    if (it != m_images.constEnd())
        return *it;
    m_doc.images.append(image);
    const int index = int(m_doc.images.size()) - 1;
    m_images.insert(key, index);
    return index;
}

} // namespace report
