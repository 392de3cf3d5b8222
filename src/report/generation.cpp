#include "generation.h"

#include "reportlayout.h"

namespace report {

Generation::Generation(Report &report) : m_layout(std::make_unique<ReportLayout>(report)) {}

Generation::Generation(std::function<Document()> generate) : m_generate(std::move(generate)) {}

Generation::~Generation() = default;

bool Generation::step()
{
    if (m_finished || m_failed)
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
    while (!step()) {
        if (progress)
            progress(pagesDone());
    }
    if (progress)
        progress(pagesDone());
    return takeDocument();
}

} // namespace report
