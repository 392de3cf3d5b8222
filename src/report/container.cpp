/*
 * Builds the elements of a band or region and looks them up again by name. The kind-specific
 * methods all go through add(), which appends to the owning vector and hands back a bare pointer,
 * and some then set the properties their kind needs. Lookup descends into nested containers and
 * sub-reports, so it can return an element that this container does not own itself.
 */
#include "container.h"

#include "report.h"

namespace report {

Element *Container::add(Element::Kind kind, const QString &name, const QRectF &rectMm)
{
    // Each element has its own heap allocation, so the returned pointer survives growth of the
    // vector; it is valid as long as the container keeps the element.
    m_elements.push_back(std::make_unique<Element>(kind, name, rectMm));
    return m_elements.back().get();
}

Element *Container::addLabel(const QString &name, const QRectF &rectMm, const QString &text)
{
    Element *e = add(Element::Kind::Label, name, rectMm);
    e->setText(text);
    return e;
}

Element *Container::addDBText(const QString &name, const QRectF &rectMm, const QString &field)
{
    Element *e = add(Element::Kind::DBText, name, rectMm);
    e->setField(field);
    return e;
}

Element *Container::addShape(const QString &name, const QRectF &rectMm)
{
    return add(Element::Kind::Shape, name, rectMm);
}

Element *Container::addLine(const QString &name, const QRectF &rectMm, Element::LineSide side)
{
    Element *e = add(Element::Kind::Line, name, rectMm);
    e->setLineSide(side);
    return e;
}

Element *Container::addImage(const QString &name, const QRectF &rectMm)
{
    return add(Element::Kind::Image, name, rectMm);
}

Element *Container::addSystemVariable(const QString &name, const QRectF &rectMm,
                                      Element::SystemVariable variable)
{
    Element *e = add(Element::Kind::SystemVariable, name, rectMm);
    e->setSystemVariable(variable);
    return e;
}

Element *Container::addCalc(const QString &name, const QRectF &rectMm, Element::Calc calc,
                            const QString &field)
{
    Element *e = add(Element::Kind::DBCalc, name, rectMm);
    e->setCalc(calc);
    e->setField(field);
    return e;
}

Element *Container::addRegion(const QString &name, const QRectF &rectMm)
{
    Element *e = add(Element::Kind::Region, name, rectMm);
    // Set explicitly, whatever width Element starts with; a caller wanting another width sets it
    // afterwards.
    e->setPenWidthMm(0);
    return e;
}

Element *Container::addSubReport(const QString &name, const QRectF &rectMm)
{
    return add(Element::Kind::SubReport, name, rectMm);
}

// Depth first in the order of adding, and the first match wins: with a region holding "x" followed
// by a label "x", the one inside the region is returned. Names are not checked for duplicates when
// added. The result is nullptr when nothing matches.
Element *Container::find(const QString &name) const
{
    for (const auto &e : m_elements) {
        if (e->name() == name)
            return e.get();
        if (e->children()) {
            if (Element *found = e->children()->find(name))
                return found;
        }
        if (e->subReport()) {
            if (Element *found = e->subReport()->element(name))
                return found;
        }
    }
    return nullptr;
}

} // namespace report
