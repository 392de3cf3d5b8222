/*
 * Keeps a report's bands and groups and finds them or their elements again. Generating builds a
 * fresh layout over the report, so no layout state carries over between runs.
 */
#include "report.h"

#include "reportlayout.h"

namespace report {

Report::Report(const QString &name) : m_name(name) {}

Report::~Report() = default;

Band *Report::addBand(Band::Type type, double heightMm)
{
    Q_ASSERT(type != Band::Type::GroupHeader && type != Band::Type::GroupFooter);
    if (Band *existing = band(type)) {
        // Asking again for a type keeps the band and its elements and changes just the height, so
        // pointers handed out earlier stay good.
        existing->setHeightMm(heightMm);
        return existing;
    }
    m_bands.push_back(std::make_unique<Band>(type, heightMm));
    return m_bands.back().get();
}

Band *Report::band(Band::Type type) const
{
    for (const auto &b : m_bands) {
        if (b->type() == type)
            return b.get();
    }
    return nullptr;
}

Group *Report::addGroup(const QString &breakField)
{
    m_groups.push_back(std::make_unique<Group>(breakField));
    return m_groups.back().get();
}

// Bands are searched before groups; with duplicate names the first match wins.
Element *Report::element(const QString &name) const
{
    for (const auto &b : m_bands) {
        if (Element *e = b->find(name))
            return e;
    }
    for (const auto &g : m_groups) {
        if (Element *e = g->header()->find(name))
            return e;
        if (Element *e = g->footer()->find(name))
            return e;
    }
    return nullptr;
}

Document Report::generate()
{
    ReportLayout layout(*this);
    return layout.run();
}

} // namespace report
