#pragma once

#include "band.h"
#include "document.h"
#include "group.h"

#include <QDateTime>
#include <QMarginsF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Pipeline;

// Paper and margins, in mm.
struct PageSetup
{
    QSizeF paperMm{297, 210};
    QMarginsF marginsMm{6.35, 6.35, 6.35, 6.35};

    static PageSetup a4Landscape(double marginMm = 6.35)
    {
        return {{297, 210}, {marginMm, marginMm, marginMm, marginMm}};
    }
    static PageSetup a4Portrait(double marginMm = 6.35)
    {
        return {{210, 297}, {marginMm, marginMm, marginMm, marginMm}};
    }
    double printableWidthMm() const { return paperMm.width() - marginsMm.left() - marginsMm.right(); }
};

// A banded report, or the body of a sub-report (which uses only its title, column header, groups,
// detail and summary). Generating lays it out once into pages of drawing items.
class Report
{
public:
    explicit Report(const QString &name = {});
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    const PageSetup &pageSetup() const { return m_pageSetup; }
    void setPageSetup(const PageSetup &setup) { m_pageSetup = setup; }

    // The rows of the detail band. Without one the detail prints once.
    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *pipeline) { m_pipeline = pipeline; }

    // Creates the band of `type` (or returns the existing one) with the given height.
    Band *addBand(Band::Type type, double heightMm);
    // The band of `type`, or nullptr; group bands are reached through group().
    Band *band(Band::Type type) const;

    // Groups nest in the order they are added, the first outermost.
    Group *addGroup(const QString &breakField);
    int groupCount() const { return int(m_groups.size()); }
    Group *group(int index) const { return m_groups.at(index).get(); }

    // Finds an element by name in every band, region and sub-report.
    Element *element(const QString &name) const;

    // Runs at the start of every generation, before anything prints.
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }
    const std::function<void()> &beforePrint() const { return m_beforePrint; }

    // The moment the print-date variables show; by default the start of each generation.
    void setPrintDateTime(const QDateTime &when) { m_printDateTime = when; }
    const QDateTime &printDateTime() const { return m_printDateTime; }

    // Lays the report out into pages. Exceptions from handlers and pipelines pass through.
    Document generate();

private:
    QString m_name;
    PageSetup m_pageSetup;
    Pipeline *m_pipeline = nullptr;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::function<void()> m_beforePrint;
    QDateTime m_printDateTime;
};

} // namespace report
