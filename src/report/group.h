#pragma once

#include "band.h"

#include <QString>

namespace report {

// Rows of equal break-field value print between one header and one footer. A group without a break
// field holds all the rows: a heading that opens a list and repeats on each page the list runs onto.
class Group
{
public:
    explicit Group(const QString &breakField) : m_breakField(breakField) {}

    const QString &breakField() const { return m_breakField; }
    Band *header() { return &m_header; }
    Band *footer() { return &m_footer; }
    const Band *header() const { return &m_header; }
    const Band *footer() const { return &m_footer; }

    // Each group starts on a fresh page.
    bool newPage() const { return m_newPage; }
    void setNewPage(bool on) { m_newPage = on; }
    // The header prints again at the top of every further page the group runs onto.
    bool reprintHeader() const { return m_reprintHeader; }
    void setReprintHeader(bool on) { m_reprintHeader = on; }
    // Header, rows and footer go to the next page together when they do not fit in the rest of this one.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }
    // The field whose value names each group in the document's outline (groups of the main report
    // only); none = the group is not in the outline.
    const QString &outlineField() const { return m_outlineField; }
    void setOutlineField(const QString &field) { m_outlineField = field; }

private:
    QString m_breakField;
    Band m_header{Band::Type::GroupHeader};
    Band m_footer{Band::Type::GroupFooter};
    bool m_newPage = false;
    bool m_reprintHeader = true;
    bool m_keepTogether = false;
    QString m_outlineField;
};

} // namespace report
