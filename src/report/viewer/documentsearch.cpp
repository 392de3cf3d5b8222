/*
 * Matches text by folding both the search words and each text item to the same plain form, then
 * testing for containment.
 */
#include "documentsearch.h"

namespace report {

QString DocumentSearch::fold(const QString &text)
{
    // Form D splits "â" into "a" and a combining mark, which the loop then drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        folded.append(c == QLatin1Char('\n') ? QLatin1Char(' ') : c.toLower());
    }
    return folded;
}

QList<DocumentSearch::Hit> DocumentSearch::find(const Document &document, const QString &needle)
{
    QList<Hit> hits;
    const QString wanted = fold(needle.trimmed());
    // Every string contains the empty string, so without this return a blank search would hit
    // every text item.
    if (wanted.isEmpty())
        return hits;
    for (int index = 0; index < document.pageCount(); ++index) {
        const DrawItemList &items = document.pages.at(index).items;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.kindAt(i) != DrawItem::Kind::Text)
                continue;
            const DrawItem item = items.at(i);
            const QString text = item.text();
            // An item gives one hit however often it matches.
            if (fold(text).contains(wanted))
                hits.append(Hit{index + 1, item.rectMm, text});
        }
    }
    return hits;
}

} // namespace report
