#pragma once

#include "report/element.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace report {
class Band;
class Container;
class Report;
} // namespace report

// The parts every report's page is built from: the Arial texts, fields and boxes of the bands, the page
// header (logo, title, framed filter lines, SIF, report tag) and the page footer (supplier, user,
// issue date, "page n of m"). A report describes its own geometry and element names in the structures
// below and gets the same bands, in the same order, as every other report. Geometry in millimetres
// from the top-left corner of the band holding the element.
namespace pageparts {

// Width of the landscape A4 page inside its margins.
constexpr double PrintableWidthMm = 284.30;
// A rule of 0.75 pt.
constexpr double Rule075PtMm = 0.75 * 25.4 / 72.0;
// Height of a line of 8 pt text.
constexpr double Text8PtMm = 3.44;

// Caption of the software publisher in the page footer.
inline const QString Fornecedor = QStringLiteral("Orven Sistemas");

report::FontSpec arial(double sizePt, bool bold = false, bool italic = false);

report::Element *label(report::Container *c, const QString &name, QRectF rect, const QString &text,
                       double sizePt, bool bold = false, Qt::Alignment align = Qt::AlignLeft);
report::Element *field(report::Container *c, const QString &name, QRectF rect, const QString &column,
                       double sizePt, bool bold = false, Qt::Alignment align = Qt::AlignLeft);
// A shape; without a border colour it is drawn without an outline.
report::Element *box(report::Container *c, const QString &name, QRectF rect,
                     std::optional<QColor> fill = QColor(Qt::white),
                     std::optional<QColor> border = QColor(Qt::black));

// The page header and footer also print on the summary page, when the master rows are exhausted; their
// values are the same in every master row, so they keep showing the last one read.
void keepLastValue(report::Element *e);

// One filter line of the page header: a bold caption right-aligned against its value.
struct HeaderLine
{
    const char *caption;
    const char *value;
    double captionLeft, top, captionWidth, valueWidth;
    QString text;
    const char *column;                  // null: a label the report start fills in
    const char *displayFormat = nullptr; // of the column's value
};

// A named element of the page header: where it stands.
struct Part
{
    const char *name;
    QRectF rect;
};

struct PageHeader
{
    double heightMm;
    Part logo;
    report::Element::ImageMode logoMode;
    Part title; // 14 pt bold
    QString titleText;
    Qt::Alignment titleAlign;
    Part frame;       // the box round the filter lines
    double valueLeft; // of every filter line's value
    QList<HeaderLine> lines;
    Part sif; // 8 pt, right-aligned
    bool sifItalic, sifAutoSize;
    Part tagBox; // the grey box behind the report's tag ("R08")
    QColor tagFill;
    Part tag; // 11 pt bold
    QString tagText;
};

// A named text of the page footer: its left edge and width on the footer's one line.
struct Slot
{
    const char *name;
    double left, width;
};

struct PageFooter
{
    double heightMm;
    const char *rule; // across the page at ruleTop
    double ruleTop;
    double textTop; // of every text of the footer
    Slot supplier, userCaption, user, issueCaption, issue, page;
    QString userCaptionText;
    Qt::Alignment userCaptionAlign;
    report::Element::SystemVariable issueVariable; // under "Emissão:"
    QString issueFormat;
};

report::Band *buildPageHeader(report::Report &r, const PageHeader &spec);
report::Band *buildPageFooter(report::Report &r, const PageFooter &spec);

} // namespace pageparts
