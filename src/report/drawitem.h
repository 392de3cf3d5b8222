#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace report {

// Font of a laid-out text run. The family is the one the report asks for ("Arial"); the output maps
// it to the installed metric-compatible face (Liberation Sans) when measuring and drawing.
struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double sizePt = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

// One thing drawn on a page, in millimetres from the page's top-left corner. Text keeps the line
// breaks the layout chose: painting never wraps again.
struct DrawItem
{
    enum class Kind : quint8
    {
        Text,
        Rect,
        Line,
        Image
    };
    QString element;   // name of the report element that produced it, e.g. "ppLabel18"
    QRectF rectMm;     // for a line: from topLeft to bottomRight
    QStringList lines; // text, one entry per laid-out line
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;   // text or line/border colour
    std::optional<QColor> fill; // background of a text or rectangle; none = transparent
    double penWidthMm = 0.26;   // border or line width; 0 = no border
    int imageIndex = -1;        // index into Document::images for an image item
    Kind kind = Kind::Text;     // last: a long report holds hundreds of thousands of items

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

} // namespace report

// moved by copying its bytes when a list of items grows
Q_DECLARE_TYPEINFO(report::DrawItem, Q_RELOCATABLE_TYPE);
