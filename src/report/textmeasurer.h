#pragma once

#include "drawitem.h"

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

// Measures and breaks text the same way for every output device: one reference resolution (1/10 point;
// glyphs far larger than that make PDF output slow), design metrics, no hinting, and the installed faces
// the output draws with. Needs a QGuiApplication (the font database). Not thread-safe: layout runs on the
// UI thread.
class TextMeasurer
{
public:
    enum class Wrap
    {
        None,
        Words,
        Anywhere
    };

    struct Result
    {
        QStringList lines;   // the line breaks chosen, kept by the laid-out item
        double widthMm = 0;  // widest line
        double heightMm = 0; // lines × line spacing
    };

    static TextMeasurer &instance();

    // Breaks `text` into lines no wider than `widthMm` (Wrap::Words breaks inside a word only when the
    // word alone is wider than the cell); line feeds break too. Wrap::None keeps one line, line feeds
    // shown as blanks.
    Result measure(const FontSpec &font, const QString &text, double widthMm, Wrap wrap);

    // `text` as Wrap::None prints it: line feeds shown as blanks.
    static QString singleLine(const QString &text);

    // Width of one laid-out line in reference units, as painting needs it to place a right-aligned or
    // centred line. Remembered by font and text, so that a value printed again (a weight, a count) is
    // not shaped again. `metrics` are those of referenceFont(font).
    double advanceUnits(const FontSpec &font, const QFontMetricsF &metrics, const QString &line);

    double lineHeightMm(const FontSpec &font);
    double ascentMm(const FontSpec &font);
    double textWidthMm(const FontSpec &font, const QString &line);

    // The font at the reference resolution (pixel size = points × 10). Painting scales the painter
    // by 1 / unitsPerMm and draws with this font, so it shows exactly what was measured.
    QFont referenceFont(const FontSpec &font);

    // The installed family that stands in for `family`: Arial maps to Liberation Sans (same metrics;
    // Arial itself where Liberation Sans is not installed, as on Windows); a family the system does not
    // have falls back to the same face, so it still measures.
    static QString resolveFamily(const QString &family);

    static constexpr double unitsPerPoint = 10.0;
    static constexpr double unitsPerMm = unitsPerPoint * 72.0 / 25.4;

private:
    TextMeasurer();

    // Shares the text and family with the caller instead of building a key string per lookup.
    struct Key
    {
        QString text;
        QString family;
        double sizePt = 0;
        qint64 widthUm = 0; // width to 1/1000 mm: finer than any printer resolves
        int flags = 0;      // bold, italic, wrap
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.family, key.sizePt, key.widthUm, key.flags);
        }
    };

    // Bounded by the characters it holds: a long report measures mostly texts that never come again
    // (sequence numbers, weights, times), so the cache keeps the recent ones and no more.
    QCache<Key, Result> m_cache;

    // Line widths by font and text, one per slot: the last line seen there. Looking one up must cost
    // far less than shaping the line, and a missed one costs no more than the shaping.
    struct Advance
    {
        FontSpec font;
        QString line;
        double units = 0;
        bool used = false;
    };
    std::vector<Advance> m_advances;
};

} // namespace report
