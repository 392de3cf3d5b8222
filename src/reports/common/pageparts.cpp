/*
 * Builds the page header and footer bands of a report from plain structures, on top of small
 * helpers that place a text, a field or a box. Names, positions and most texts come from the
 * caller's spec, while the fonts and the SIF and USUARIO columns are fixed here. Database fields
 * in both bands get a formatter that remembers the last non-null value. That formatter copies the
 * display format when it is installed, so the format has to be set first.
 */
#include "pageparts.h"

#include "report/band.h"
#include "report/container.h"
#include "report/displayformat.h"
#include "report/report.h"

#include <memory>

using report::Band;
using report::Element;

namespace pageparts {

report::FontSpec arial(double sizePt, bool bold, bool italic)
{
    report::FontSpec font;
    font.sizePt = sizePt;
    font.bold = bold;
    font.italic = italic;
    return font;
}

namespace {

// Pins the text to the top of its rectangle, so callers pass only the horizontal alignment.
Element *styled(Element *e, double sizePt, bool bold, Qt::Alignment align)
{
    e->setFont(arial(sizePt, bold));
    e->setAlignment(align | Qt::AlignTop);
    return e;
}

} // namespace

Element *label(report::Container *c, const QString &name, QRectF rect, const QString &text, double sizePt,
               bool bold, Qt::Alignment align)
{
    return styled(c->addLabel(name, rect, text), sizePt, bold, align);
}

Element *field(report::Container *c, const QString &name, QRectF rect, const QString &column, double sizePt,
               bool bold, Qt::Alignment align)
{
    return styled(c->addDBText(name, rect, column), sizePt, bold, align);
}

Element *box(report::Container *c, const QString &name, QRectF rect, std::optional<QColor> fill,
             std::optional<QColor> border)
{
    Element *e = c->addShape(name, rect);
    e->setFill(fill);
    // A pen width of 0 stands for no outline; the colour is then left as the shape had it.
    if (border)
        e->setColor(*border);
    else
        e->setPenWidthMm(0);
    return e;
}

void keepLastValue(Element *e)
{
    // Copies of the formatter share this value through the pointer, while each call of
    // keepLastValue makes a new one, so two fields do not mix their values.
    auto last = std::make_shared<QVariant>();
    // Read once, here: a display format set on the element later does not reach the formatter.
    const QString pattern = e->displayFormat();
    e->setFormatter([last, pattern](const QVariant &value) {
        // A null leaves the stored value alone, so 12 followed by null prints 12 twice. Until a
        // first non-null value arrives, a null QVariant is what gets formatted.
        if (!value.isNull())
            *last = value;
        return report::DisplayFormat::format(*last, pattern);
    });
}

Band *buildPageHeader(report::Report &r, const PageHeader &spec)
{
    Band *h = r.addBand(Band::Type::PageHeader, spec.heightMm);
    h->addImage(QString::fromLatin1(spec.logo.name), spec.logo.rect)->setImageMode(spec.logoMode);
    label(h, QString::fromLatin1(spec.title.name), spec.title.rect, spec.titleText, 14, true,
          spec.titleAlign);
    box(h, QString::fromLatin1(spec.frame.name), spec.frame.rect, std::nullopt);

    for (const HeaderLine &l : spec.lines) {
        label(h, QString::fromLatin1(l.caption), QRectF(l.captionLeft, l.top, l.captionWidth, Text8PtMm),
              l.text, 8, true, Qt::AlignRight);
        const QRectF valueRect(spec.valueLeft, l.top, l.valueWidth, Text8PtMm);
        // Without a column there is nothing to format or to keep, so the rest of the loop body is
        // skipped.
        if (!l.column) {
            label(h, QString::fromLatin1(l.value), valueRect, QString(), 8);
            continue;
        }
        Element *v = field(h, QString::fromLatin1(l.value), valueRect, QString::fromLatin1(l.column), 8);
        if (l.displayFormat)
            v->setDisplayFormat(QString::fromLatin1(l.displayFormat));
        // Has to follow setDisplayFormat, because this call captures the pattern.
        keepLastValue(v);
    }
    Element *sif = field(h, QString::fromLatin1(spec.sif.name), spec.sif.rect, QStringLiteral("SIF"), 8,
                         false, Qt::AlignRight);
    if (spec.sifItalic)
        sif->setFont(arial(8, false, true));
    if (spec.sifAutoSize)
        sif->setAutoSize(true);
    keepLastValue(sif);
    box(h, QString::fromLatin1(spec.tagBox.name), spec.tagBox.rect, spec.tagFill, std::nullopt);
    label(h, QString::fromLatin1(spec.tag.name), spec.tag.rect, spec.tagText, 11, true, Qt::AlignRight);
    return h;
}

Band *buildPageFooter(report::Report &r, const PageFooter &spec)
{
    Band *f = r.addBand(Band::Type::PageFooter, spec.heightMm);
    // The rectangle has no height, which makes the line horizontal at ruleTop.
    f->addLine(QString::fromLatin1(spec.rule), QRectF(0, spec.ruleTop, PrintableWidthMm, 0))
        ->setPenWidthMm(Rule075PtMm);
    const auto at = [&spec](const Slot &slot) {
        return QRectF(slot.left, spec.textTop, slot.width, Text8PtMm);
    };
    label(f, QString::fromLatin1(spec.supplier.name), at(spec.supplier), Fornecedor, 8);
    label(f, QString::fromLatin1(spec.userCaption.name), at(spec.userCaption), spec.userCaptionText, 8, false,
          spec.userCaptionAlign);
    keepLastValue(field(f, QString::fromLatin1(spec.user.name), at(spec.user), QStringLiteral("USUARIO"), 8));
    label(f, QString::fromLatin1(spec.issueCaption.name), at(spec.issueCaption), QStringLiteral("Emissão:"),
          8);
    Element *when =
        f->addSystemVariable(QString::fromLatin1(spec.issue.name), at(spec.issue), spec.issueVariable);
    // System variables do not pass through styled(), so their font and alignment are set on the
    // elements directly.
    when->setFont(arial(8));
    when->setDisplayFormat(spec.issueFormat);
    Element *page = f->addSystemVariable(QString::fromLatin1(spec.page.name), at(spec.page),
                                         Element::SystemVariable::PageNofM);
    page->setFont(arial(8));
    page->setAlignment(Qt::AlignRight | Qt::AlignTop);
    page->setAutoSize(true);
    return f;
}

} // namespace pageparts
