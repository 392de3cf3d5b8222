/*
 * Recovers table data from a laid-out document by looking at element names and positions on the
 * page. Items are gathered by element name, put in print order, and related to each other by
 * geometry: a text belongs to a row, a key or a heading because of where it stands. The heading
 * lookup stops at the first item past the wanted place, so it depends on the sorted lists that
 * itemsOf returns. Texts of the detail table are finally turned into typed cells, and a text that
 * does not parse is kept as text.
 */
#include "reportsheet.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <map>

namespace {

// A laid-out line of text joined back into the value it printed: a cell that wrapped reads as one.
QString textOf(const report::DrawItem &item)
{
    // simplified() also trims the ends and reduces inner runs of white space to one blank.
    return item.lines.join(QLatin1Char(' ')).simplified();
}

// An item's place and text (the page keeps its items compactly: reading one gives a copy).
struct Placed
{
    int page;
    QRectF rect;
    QString text;
};

// Items of `element` in print order: page by page, top to bottom, left to right.
QList<Placed> itemsOf(const report::Document &doc, const QString &element)
{
    QList<Placed> found;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const report::DrawItem &item : doc.pages.at(p).items) {
            if (item.element == element)
                found.append({p, item.rectMm, textOf(item)});
        }
    }
    // Only page and top are compared; the stable sort leaves items of equal top in the order the
    // page holds them.
    std::stable_sort(found.begin(), found.end(), [](const Placed &a, const Placed &b) {
        if (a.page != b.page)
            return a.page < b.page;
        return a.rect.top() < b.rect.top();
    });
    return found;
}

// The text of the last `context` item printed above (page, top), or of the last one on an earlier
// page; empty when none.
QString contextAt(const QList<Placed> &contexts, int page, double topMm)
{
    QString found;
    for (const Placed &c : contexts) {
        // Contexts are sorted by page and top, so the first one past the place ends the search.
        // The 0.01 mm allowance lets a heading at the same height as the row count as its heading
        // despite rounding.
        if (c.page > page || (c.page == page && c.rect.top() > topMm + 0.01))
            break;
        found = c.text;
    }
    return found;
}

} // namespace

// Parses with Brazilian separators, where the dot groups thousands and the comma marks decimals:
// "1.234" as Integer gives 1234 and "5,62" as Decimal2 gives 5.62. The caller must be ready for a
// string in a number or date column, since unreadable text is returned trimmed but otherwise
// unchanged.
QVariant ReportSheet::cell(const QString &text, Type type)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QLocale plant(QLocale::Portuguese, QLocale::Brazil);
    bool ok = false;
    switch (type) {
    case Type::Integer: {
        const qlonglong value = plant.toLongLong(t, &ok);
        return ok ? QVariant(value) : QVariant(t);
    }
    case Type::Decimal2: {
        const double value = plant.toDouble(t, &ok);
        return ok ? QVariant(value) : QVariant(t);
    }
    case Type::DateTime: {
        // Each format has to match the whole text, so a date without seconds fails the first one
        // and is caught by the second.
        for (const char *format : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy"}) {
            const QDateTime when = QDateTime::fromString(t, QString::fromLatin1(format));
            if (when.isValid())
                return when;
        }
        return t;
    }
    case Type::Text:
        break;
    }
    return t;
}

// Works in three passes: collect one row for each rowStart item, hand every row text to the row
// that owns it, then fill the leading context cells. Ownership is decided from positions alone.
// The caption lists must be as long as their element lists, because captions are read by the
// element's index.
ReportSheet::Table ReportSheet::readDetail(const report::Document &doc, const DetailLayout &layout)
{
    Table table;
    table.columns = layout.contextCaptions + layout.rowCaptions;

    struct Row
    {
        int page;
        QRectF box;
        QVariantList cells;
    };
    QList<Row> rows;
    // rows of one page by their top; several rows share a top when the detail runs in newspaper columns
    QHash<int, std::multimap<double, qsizetype>> rowsByPage;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const report::DrawItem &item : doc.pages.at(p).items) {
            if (item.element != layout.rowStart)
                continue;
            // Every cell starts as a null variant, so a column whose text was not printed for this
            // row stays null.
            rows.append({p, item.rectMm, QVariantList(table.columns.size())});
        }
    }
    // Puts the rows in reading order for newspaper columns: down the left column first, then down
    // the next one. Lefts within 0.01 mm count as the same column.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (qAbs(a.box.left() - b.box.left()) > 0.01)
            return a.box.left() < b.box.left();
        return a.box.top() < b.box.top();
    });
    // The map stores positions in `rows`, so it can be filled only after the sort and the list
    // must not be reordered afterwards.
    for (qsizetype r = 0; r < rows.size(); ++r)
        rowsByPage[rows.at(r).page].emplace(rows.at(r).box.top(), r);

    const qsizetype contextCount = layout.contextColumns.size();
    for (int p = 0; p < doc.pageCount(); ++p) {
        const auto page = rowsByPage.constFind(p);
        if (page == rowsByPage.constEnd())
            continue;
        for (const report::DrawItem &item : doc.pages.at(p).items) {
            const qsizetype column = layout.rowElements.indexOf(item.element);
            if (column < 0)
                continue;
            // the row whose box starts at or above the item and nearest to its left
            const double top = item.rectMm.top() + 0.01;
            qsizetype owner = -1;
            double ownerTop = -1;
            // Entries come in ascending top, so the walk can stop at the first row that starts
            // below the item.
            for (auto it = page->begin(); it != page->end() && it->first <= top; ++it) {
                const Row &row = rows.at(it->second);
                if (row.box.left() > item.rectMm.left() + 0.01)
                    continue;
                // The lowest row start wins and, at equal tops, the rightmost. With rows at top 40
                // and lefts 10 and 100, a text at top 41 and left 105 first takes the row at 10
                // and then moves to the one at 100; a text at left 50 stays with the row at 10.
                if (owner < 0 || it->first > ownerTop + 0.01 ||
                    (qAbs(it->first - ownerTop) <= 0.01 && row.box.left() > rows.at(owner).box.left())) {
                    owner = it->second;
                    ownerTop = it->first;
                }
            }
            // Context cells come first in a row, hence the offset. A text that stands above or
            // left of every row start has no owner and is dropped.
            if (owner >= 0)
                rows[owner].cells[contextCount + column] =
                    cell(textOf(item), layout.rowCaptions.at(column).type);
        }
    }

    QList<QList<Placed>> contexts;
    for (const QString &element : layout.contextColumns)
        contexts.append(itemsOf(doc, element));
    for (Row &row : rows) {
        for (qsizetype c = 0; c < contextCount; ++c)
            row.cells[c] =
                cell(contextAt(contexts.at(c), row.page, row.box.top()), layout.contextCaptions.at(c).type);
        table.rows.append(row.cells);
    }
    return table;
}

QList<QStringList> ReportSheet::readPairs(const report::Document &doc, const QString &keyElement,
                                          const QString &valueElement, const QString &contextElement)
{
    const QList<Placed> contexts = contextElement.isEmpty() ? QList<Placed>() : itemsOf(doc, contextElement);
    const QList<Placed> values = itemsOf(doc, valueElement);
    QList<QStringList> pairs;
    for (const Placed &key : itemsOf(doc, keyElement)) {
        QString value;
        for (const Placed &v : values) {
            // Tops less than 1 mm apart count as one line. The first such value is taken, and a
            // key without one is paired with an empty text.
            if (v.page == key.page && qAbs(v.rect.top() - key.rect.top()) < 1.0) {
                value = v.text;
                break;
            }
        }
        QStringList pair;
        if (!contextElement.isEmpty())
            pair << contextAt(contexts, key.page, key.rect.top());
        pair << key.text << value;
        pairs.append(pair);
    }
    return pairs;
}

QList<QStringList> ReportSheet::readPerContext(const report::Document &doc, const QString &contextElement,
                                               const QString &element)
{
    const QList<Placed> contexts = itemsOf(doc, contextElement);
    QList<QStringList> found;
    QString last;
    // Tells the first item apart from a repeated context: an item with no heading has an empty
    // context, which would otherwise equal the initial `last` and be skipped.
    bool first = true;
    for (const Placed &p : itemsOf(doc, element)) {
        const QString context = contextAt(contexts, p.page, p.rect.top());
        // Only neighbours are compared. Contexts A, A, B give two pairs, while A, B, A give three.
        if (!first && context == last)
            continue;
        found.append({context, p.text});
        last = context;
        first = false;
    }
    return found;
}

QStringList ReportSheet::readAll(const report::Document &doc, const QString &element)
{
    QStringList texts;
    for (const Placed &p : itemsOf(doc, element))
        texts.append(p.text);
    return texts;
}
