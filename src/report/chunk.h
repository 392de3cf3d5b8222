#pragma once

// Internal to the layout: what a band printed, before it is placed on a page.

#include "drawitem.h"
#include "element.h"

#include <QList>
#include <functional>
#include <memory>
#include <vector>

namespace report {

struct Chunk;

// A header that prints again at the top of each further page its group runs onto. Nodes chain from the
// innermost header out to the report, so a page break reprints the chamber's header before the lot's.
struct RepeatNode
{
    std::shared_ptr<const RepeatNode> parent;
    std::function<std::vector<Chunk>()> render;
    double heightMm = 0; // as first printed, to judge whether a unit fits an empty page
};
using RepeatChain = std::shared_ptr<const RepeatNode>;

// Newspaper columns of one run of a sub-report's rows (rows of one run share the same object).
struct ColumnSet
{
    QList<double> offsetsMm;
    // The sub-report's column heading, printed at the top of every column the rows reach, on every
    // page; empty when there is none.
    std::function<std::vector<Chunk>()> heading;
    double headingMm = 0;
};

// Page-number texts known only once the last page is laid out.
struct PageVariable
{
    int itemIndex = 0;
    Element::SystemVariable variable = Element::SystemVariable::PageNumber;
};

// Either a leaf (a strip of fixed height holding drawing items, never split unless taller than a page)
// or a unit of chunks that may have to stay on one page.
struct Chunk
{
    // leaf: items have x from the printable area's left edge and y from the chunk's top
    double heightMm = 0;
    QList<DrawItem> items;
    std::vector<PageVariable> pageVariables;
    RepeatChain context;
    std::shared_ptr<const ColumnSet> columns;

    bool keepWithNext = false;     // a heading never left alone at the bottom of a page
    bool keepWithPrevious = false; // never starts a page without the chunk before it (a totals row);
                                   // a sub-report's flow turns it into keepWithNext on that chunk
    bool newPageBefore = false;    // starts a fresh page unless the page holds nothing yet
    QString outlineTitle;          // a group starting here, for the outline
    int outlineLevel = -1;

    // unit
    bool isUnit = false;
    bool keepTogether = false;
    std::vector<Chunk> children;

    double totalHeightMm() const
    {
        if (!isUnit)
            return heightMm;
        double sum = 0;
        for (const Chunk &c : children)
            sum += c.totalHeightMm();
        return sum;
    }
    const Chunk &firstLeaf() const
    {
        return isUnit && !children.empty() ? children.front().firstLeaf() : *this;
    }
    Chunk &firstLeaf() { return isUnit && !children.empty() ? children.front().firstLeaf() : *this; }
};

} // namespace report
