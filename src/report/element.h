#pragma once

#include "drawitem.h"
#include "textmeasurer.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace report {

class Container;
class Group;
class Pipeline;
class Report;

// One thing a band prints: a caption, a field of the current row, a box, a rule, a picture, a system
// value, a running count or sum, a region grouping other elements, or a sub-report over its own rows.
// Geometry is in millimetres from the top-left corner of the band, region or sub-report holding it.
class Element
{
public:
    enum class Kind
    {
        Label,
        DBText,
        Shape,
        Line,
        Image,
        SystemVariable,
        DBCalc,
        Region,
        SubReport
    };
    enum class ImageMode
    {
        Stretch,
        Scale,
        Centre
    }; // Stretch fills the box, Scale keeps the aspect ratio
    enum class SystemVariable
    {
        PrintDateTime,
        PrintDate,
        PageNumber,
        PageCount,
        PageNofM
    };
    enum class Calc
    {
        Count,
        Sum
    };
    enum class LineSide
    {
        Top,
        Left
    };

    Element(Kind kind, const QString &name, const QRectF &rectMm);
    ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

    const QRectF &rectMm() const { return m_rect; }
    void setRectMm(const QRectF &rect) { m_rect = rect; }

    // A hidden element prints nothing and keeps its place: the others do not move.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Free for the report's own bookkeeping (a logo loaded once per window, for instance).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Text: the caption of a label, or what an on-print handler put in place of a field's value.
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    const QString &field() const { return m_field; }
    void setField(const QString &field) { m_field = field; }
    // The rows a field is read from; by default those of the report or sub-report holding the element.
    Pipeline *pipeline() const { return m_pipeline; }
    void setPipeline(Pipeline *pipeline) { m_pipeline = pipeline; }
    // Delphi-style display format: "#,0;-#,0", "#,0.00", "0", "dd/mm/yyyy hh:nn".
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool blank) { m_blankWhenZero = blank; }
    // Overrides the display format when set.
    void setFormatter(std::function<QString(const QVariant &)> formatter)
    {
        m_formatter = std::move(formatter);
    }
    const std::function<QString(const QVariant &)> &formatter() const { return m_formatter; }

    const FontSpec &font() const { return m_font; }
    void setFont(const FontSpec &font) { m_font = font; }
    FontSpec &font() { return m_font; }
    // Text colour, or the border and line colour of a shape or line.
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    const std::optional<QColor> &fill() const { return m_fill; }
    void setFill(const std::optional<QColor> &fill) { m_fill = fill; }
    double penWidthMm() const { return m_penWidthMm; }
    void setPenWidthMm(double width) { m_penWidthMm = width; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // Word wrap grows the element downwards with its lines; Anywhere breaks between any two characters.
    TextMeasurer::Wrap wrap() const { return m_wrap; }
    void setWrap(TextMeasurer::Wrap wrap) { m_wrap = wrap; }
    void setWordWrap(bool on) { m_wrap = on ? TextMeasurer::Wrap::Words : TextMeasurer::Wrap::None; }
    // The width follows the text (the right edge stays for right-aligned text, the centre for centred).
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }

    // Takes the height its band or region grows by (a cell box that must fill the row).
    bool stretchWithParent() const { return m_stretchWithParent; }
    void setStretchWithParent(bool on) { m_stretchWithParent = on; }
    // Moves down by what its band or region grows (anchored to the bottom).
    bool shiftWithParent() const { return m_shiftWithParent; }
    void setShiftWithParent(bool on) { m_shiftWithParent = on; }
    // Placed below the actual end of `other`, keeping the designed gap.
    Element *shiftRelativeTo() const { return m_shiftRelativeTo; }
    void setShiftRelativeTo(Element *other) { m_shiftRelativeTo = other; }

    LineSide lineSide() const { return m_lineSide; }
    void setLineSide(LineSide side) { m_lineSide = side; }

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    // An image that does not load leaves the element empty and returns false; it never throws.
    bool loadImage(const QString &fileName);
    bool loadImageData(const QByteArray &data);
    ImageMode imageMode() const { return m_imageMode; }
    void setImageMode(ImageMode mode) { m_imageMode = mode; }

    SystemVariable systemVariable() const { return m_systemVariable; }
    void setSystemVariable(SystemVariable variable) { m_systemVariable = variable; }

    Calc calc() const { return m_calc; }
    void setCalc(Calc calc) { m_calc = calc; }
    // The group whose header restarts the count or sum; none = the whole report or sub-report.
    Group *resetGroup() const { return m_resetGroup; }
    void setResetGroup(Group *group) { m_resetGroup = group; }
    double calcValue() const { return m_calcValue; }
    void resetCalc() { m_calcValue = 0; }
    void accumulate(Pipeline *rows);

    // Children of a region (created with the region).
    Container *children() const { return m_children.get(); }
    // Bands of a sub-report (created with the sub-report).
    Report *subReport() const { return m_subReport.get(); }
    // A sub-report kept on one page when it fits there.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }

    // Runs just before the element prints, while its row is current.
    void setOnPrint(std::function<void()> handler) { m_onPrint = std::move(handler); }
    const std::function<void()> &onPrint() const { return m_onPrint; }

private:
    Kind m_kind;
    QString m_name;
    QRectF m_rect;
    bool m_visible = true;
    int m_tag = 0;
    QString m_text;
    QString m_field;
    Pipeline *m_pipeline = nullptr;
    QString m_displayFormat;
    bool m_blankWhenZero = false;
    std::function<QString(const QVariant &)> m_formatter;
    FontSpec m_font;
    QColor m_color = Qt::black;
    std::optional<QColor> m_fill;
    double m_penWidthMm = 0.26;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    TextMeasurer::Wrap m_wrap = TextMeasurer::Wrap::None;
    bool m_autoSize = false;
    bool m_stretchWithParent = false;
    bool m_shiftWithParent = false;
    Element *m_shiftRelativeTo = nullptr;
    LineSide m_lineSide = LineSide::Top;
    QImage m_image;
    ImageMode m_imageMode = ImageMode::Stretch;
    SystemVariable m_systemVariable = SystemVariable::PageNumber;
    Calc m_calc = Calc::Count;
    Group *m_resetGroup = nullptr;
    double m_calcValue = 0;
    std::unique_ptr<Container> m_children;
    std::unique_ptr<Report> m_subReport;
    bool m_keepTogether = false;
    std::function<void()> m_onPrint;
};

} // namespace report
