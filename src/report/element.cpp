/*
 * Creates the nested container or report an element's kind needs, loads its picture and keeps its
 * running total.
 */
#include "element.h"

#include "container.h"
#include "pipeline.h"
#include "report.h"

namespace report {

Element::Element(Kind kind, const QString &name, const QRectF &rectMm)
    : m_kind(kind), m_name(name), m_rect(rectMm)
{
    if (kind == Kind::Region)
        m_children = std::make_unique<Container>();
    if (kind == Kind::SubReport)
        m_subReport = std::make_unique<Report>(name);
}

// Defined here, where Container and Report are complete types, as unique_ptr needs to delete them.
Element::~Element() = default;

bool Element::loadImage(const QString &fileName)
{
    // Loaded aside, so a failed load keeps the previous picture.
    QImage loaded;
    if (!loaded.load(fileName))
        return false;
    m_image = loaded;
    return true;
}

bool Element::loadImageData(const QByteArray &data)
{
    QImage loaded;
    if (!loaded.loadFromData(data))
        return false;
    m_image = loaded;
    return true;
}

void Element::accumulate(Pipeline *rows)
{
    if (!rows)
        return;
    // Values 5, null and "abc" count 2 and sum to 5; without a field each row is worth 1.
    const QVariant value = m_field.isEmpty() ? QVariant(1) : rows->value(m_field);
    if (value.isNull())
        return;
    if (m_calc == Calc::Count) {
        m_calcValue += 1;
    } else {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            m_calcValue += number;
    }
}

} // namespace report
