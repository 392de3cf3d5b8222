/*
 * Takes a separated list apart in one left-to-right pass, with a single position that the quoted
 * and the unquoted branch both move past the item they read.
 */
#include "itemsplitter.h"

namespace {

bool blankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QStringList ItemSplitter::SepararItens(const QString &texto)
{
    QStringList itens;
    const qsizetype n = texto.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && blankOrControl(texto.at(p)))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (texto.at(p) == QLatin1Char('"')) {
            ++p;
            // A quote that is not closed runs to the end of the text, commas and blanks included.
            while (p < n) {
                if (texto.at(p) == QLatin1Char('"')) {
                    if (p + 1 < n && texto.at(p + 1) == QLatin1Char('"')) {
                        item.append(QLatin1Char('"'));
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.append(texto.at(p++));
            }
        } else {
            const qsizetype inicio = p;
            while (p < n && !blankOrControl(texto.at(p)) && texto.at(p) != QLatin1Char(','))
                ++p;
            item = texto.mid(inicio, p - inicio);
        }
        itens.append(item);
        skipBlanks();
        if (p < n && texto.at(p) == QLatin1Char(',')) {
            // The loop ends with the text, so the empty item after a final comma is added here:
            // "a," gives "a" and an empty item.
            if (p + 1 == n)
                itens.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return itens;
}
