#pragma once

#include "element.h"

#include <memory>
#include <vector>

namespace report {

// The elements of a band or region, in the order they were added (later ones paint on top).
class Container
{
public:
    Element *add(Element::Kind kind, const QString &name, const QRectF &rectMm);
    Element *addLabel(const QString &name, const QRectF &rectMm, const QString &text);
    Element *addDBText(const QString &name, const QRectF &rectMm, const QString &field);
    Element *addShape(const QString &name, const QRectF &rectMm);
    Element *addLine(const QString &name, const QRectF &rectMm,
                     Element::LineSide side = Element::LineSide::Top);
    Element *addImage(const QString &name, const QRectF &rectMm);
    Element *addSystemVariable(const QString &name, const QRectF &rectMm, Element::SystemVariable variable);
    Element *addCalc(const QString &name, const QRectF &rectMm, Element::Calc calc, const QString &field);
    Element *addRegion(const QString &name, const QRectF &rectMm);
    Element *addSubReport(const QString &name, const QRectF &rectMm);

    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    // Searches this container, its regions and its sub-reports.
    Element *find(const QString &name) const;

private:
    std::vector<std::unique_ptr<Element>> m_elements;
};

} // namespace report
