#pragma once

#include "document.h"

#include <functional>
#include <memory>

namespace report {

class Report;
class ReportLayout;

// One generation of a report laid out a page at a time, so that a window can show the first pages
// while the rest is still being laid out, tell how far it got, and stop it. The finished document is
// the one Report::generate() gives, item for item.
//
// Pages shown before the end carry their page number; a page total ("Página 3 de …") is filled in
// once the last page is laid out, because only then is it known. The texts' boxes were sized for the
// final numbers, so nothing moves when they change.
class Generation
{
public:
    // Steps through `report`, which must outlive the generation and not be generated meanwhile.
    explicit Generation(Report &report);
    // One step: the whole document from `generate` (for generators that give no pages before the end).
    explicit Generation(std::function<Document()> generate);
    ~Generation();
    Generation(const Generation &) = delete;
    Generation &operator=(const Generation &) = delete;

    // Lays out until one more page is complete (the first call also runs the report's before-print
    // handler), or to the end. Returns true once finished. Exceptions from the report's handlers and
    // data pass through; the generation is then over and further steps do nothing.
    bool step();
    bool isFinished() const { return m_finished; }
    bool hasFailed() const { return m_failed; }

    // Asked between two pages while a step lays them out (a long band or sub-report gives many pages
    // in one step); true stops the generation right there: the step returns, isStopped() holds, the
    // pages complete so far stay readable and further steps do nothing. A one-step generator is never
    // asked.
    void setStopCheck(std::function<bool()> stopRequested);
    bool isStopped() const { return m_stopped; }

    // Pages complete so far.
    int pagesDone() const;
    // The complete pages so far, to show; the finished document once isFinished().
    Document pages() const;
    // The finished document (moves it out; call once, after isFinished()).
    Document takeDocument();

    // Steps to the end, calling `progress` with the pages done after each step. Stopped by the stop
    // check, it returns the pages complete until then (isStopped() tells).
    Document run(const std::function<void(int pagesDone)> &progress = {});

private:
    std::unique_ptr<ReportLayout> m_layout;
    std::function<Document()> m_generate;
    Document m_document; // the finished document of a one-step generator
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_stopped = false;
};

} // namespace report
