#pragma once

#include "container.h"

#include <QList>
#include <functional>

namespace report {

// A horizontal strip of a report that prints at a given moment: once (title, summary), on every page
// (page header and footer, column header), per row (detail) or per group (group header and footer).
// A band of height zero prints nothing but still fires its before-print handler.
class Band : public Container
{
public:
    enum class Type
    {
        Title,
        PageHeader,
        ColumnHeader,
        GroupHeader,
        Detail,
        GroupFooter,
        Summary,
        PageFooter
    };
    // Newspaper columns: rows fill the first column top to bottom and then the next (Down), or fill a
    // line of columns left to right and then start the next line (Across).
    enum class ColumnOrder
    {
        Down,
        Across
    };

    explicit Band(Type type, double heightMm = 0) : m_type(type), m_heightMm(heightMm) {}

    Type type() const { return m_type; }
    double heightMm() const { return m_heightMm; }
    void setHeightMm(double height) { m_heightMm = height; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // The whole band (with what its sub-reports print) goes to the next page when it does not fit.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }
    bool startsNewPage() const { return m_startsNewPage; }
    void setStartsNewPage(bool on) { m_startsNewPage = on; }
    // The band's first strip never starts a page: it goes where the last row printed before it goes
    // (a totals row with at least its last row). Honoured for the bands of a sub-report.
    bool keepWithPrevious() const { return m_keepWithPrevious; }
    void setKeepWithPrevious(bool on) { m_keepWithPrevious = on; }

    // Left edges of the detail's columns, in mm from the band's left; the band's elements are placed
    // relative to the column they print in. Empty or one entry: a single column.
    const QList<double> &columnsMm() const { return m_columnsMm; }
    ColumnOrder columnOrder() const { return m_columnOrder; }
    void setColumns(const QList<double> &leftsMm, ColumnOrder order)
    {
        m_columnsMm = leftsMm;
        m_columnOrder = order;
    }

    // Runs before each print of the band (again for a header reprinted on a further page), while its
    // row is current; it may change the band's elements, their visibility, or the band's own.
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }
    const std::function<void()> &beforePrint() const { return m_beforePrint; }

private:
    Type m_type;
    double m_heightMm;
    bool m_visible = true;
    bool m_keepTogether = false;
    bool m_startsNewPage = false;
    bool m_keepWithPrevious = false;
    QList<double> m_columnsMm;
    ColumnOrder m_columnOrder = ColumnOrder::Down;
    std::function<void()> m_beforePrint;
};

} // namespace report
