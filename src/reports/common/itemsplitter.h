#pragma once

#include <QString>
#include <QStringList>

// The comma-separated lists the plant keeps in one column (a carcass side's ANOMALIAS, a summary
// row's STATUS), taken apart into their items for the legends.
class ItemSplitter
{
public:
    // Items end at a comma, a blank or a control character; blanks around items are skipped; a
    // double-quoted stretch is one item ("" inside it is one quote); two commas in a row, or a comma at
    // the very end, give an empty item.
    static QStringList SepararItens(const QString &texto);
};
