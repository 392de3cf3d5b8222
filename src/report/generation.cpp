/*
 * Produces a document either by stepping a layout or through one call of a callback. step()
 * advances the work and records whether it finished, stopped or failed, after which it does
 * nothing more; run() repeats it and returns the result.
 */
#include "generation.h"

#include "reportlayout.h"

namespace report {

Generation::Generation(Report &report) : m_layout(std::make_unique<ReportLayout>(report)) {}

Generation::Generation(std::function<Document()> generate) : m_generate(std::move(generate)) {}

Generation::~Generation() = default;

void Generation::setStopCheck(std::function<bool()> stopRequested)
{
    // With a callback there is no layout, so the check is dropped.
    if (m_layout)
        m_layout->setStopCheck(std::move(stopRequested));
}

bool Generation::step()
{
    if (m_finished || m_failed || m_stopped)
        return m_finished;
    try {
        if (m_generate) {
            m_document = m_generate();
            m_finished = true;
            return true;
        }
        if (!m_started) {
            m_started = true;
            m_layout->start();
        }
        m_finished = m_layout->step();
    } catch (const LayoutStopped &) {
        // A stop is not rethrown: step() returns false, as for unfinished work, so a loop on it
        // must also test m_stopped.
        m_stopped = true;
    } catch (...) {
        m_failed = true;
        throw;
    }
    return m_finished;
}

int Generation::pagesDone() const
{
    if (m_generate)
        return m_document.pageCount();
    return m_started ? m_layout->pagesDone() : 0;
}

Document Generation::pages() const
{
    if (m_generate)
        return m_document;
    return m_started ? m_layout->pagesSoFar() : Document();
}

Document Generation::takeDocument()
{
    if (m_generate)
        return std::move(m_document);
    return m_layout->takeDocument();
}

Document Generation::run(const std::function<void(int)> &progress)
{
    while (!step() && !m_stopped) {
        if (progress)
            progress(pagesDone());
    }
    if (progress)
        progress(pagesDone());
    // A stopped run still returns the pages laid out so far.
    if (m_stopped)
        return pages();
    return takeDocument();
}

} // namespace report
