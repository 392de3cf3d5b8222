#pragma once

// Internal to the engine: one generation of a report, from its bands and rows to pages.

#include "chunk.h"
#include "document.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace report {

class Band;
class Container;
class Paginator;
class Report;

// Thrown between two pages when the stop check says so; caught by Generation.
struct LayoutStopped
{
};

class ReportLayout
{
public:
    explicit ReportLayout(Report &report);
    ~ReportLayout();

    // The whole layout at once: start(), step() until it returns true, takeDocument().
    Document run();

    // Runs the report's before-print handler and prints its title.
    void start();
    // Lays out rows until one more page is complete, or to the end (true once the last page is done
    // and the page numbers are filled in). Exceptions from handlers and pipelines pass through.
    bool step();
    // Asked between two pages, once each page is complete; true stops the layout there (step() throws
    // LayoutStopped and the pages so far stay as they are).
    void setStopCheck(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }
    // Pages complete so far (all of them once finished).
    int pagesDone() const;
    // The complete pages so far: page numbers filled in, the total not yet (see Paginator).
    Document pagesSoFar() const;
    // The finished document (valid once step() returned true).
    Document takeDocument();

private:
    using Sink = std::function<void(Chunk &&)>;
    struct BodyRun;

    // An element as printed this time: where it ended up in its band or region, and what it drew.
    struct Laid
    {
        double designTopMm = 0;
        double designHeightMm = 0;
        double topMm = 0;
        double heightMm = 0;
        QList<DrawItem> items; // x on the page's printable area, y from the element's top
        std::vector<PageVariable> variables;
        QList<int> stretchItems;
        std::vector<Chunk> flow; // what a sub-report printed
        bool isFlow = false;
    };
    struct LaidContainer
    {
        std::vector<Laid> laid;
        double heightMm = 0;
    };

    void renderBody(Report &report, double xMm, RepeatChain chain, const Sink &sink, bool isMain);
    std::vector<Chunk> renderBand(Band &band, Report &owner, double xMm, const RepeatChain &chain,
                                  bool flatten);
    LaidContainer layoutContainer(const Container &container, double designHeightMm, Report &owner,
                                  double xMm, const RepeatChain &chain);
    void layoutElement(Element &element, Laid &laid, Report &owner, double xMm, const RepeatChain &chain);
    QString textOf(const Element &element, Report &owner,
                   std::optional<Element::SystemVariable> &pageVariable);
    int imageIndex(const QImage &image);
    const std::vector<Element *> &calcsOf(Report &report);

    Report &m_report;
    Document m_doc;
    std::unique_ptr<Paginator> m_paginator;
    std::unique_ptr<BodyRun> m_body; // the report's own rows, while a step-by-step layout runs
    bool m_finished = false;
    std::function<bool()> m_stopRequested;
    QDateTime m_printTime;
    QHash<qint64, int> m_images;
    // node-based: a sub-report's entry must not move the entries of the reports around it
    std::unordered_map<const Report *, std::vector<Element *>> m_calcs;
};

} // namespace report
