#include "textmeasurer.h"

#include "logging.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <QTextOption>

namespace report {

namespace {

const QString kDefaultFace = QStringLiteral("Liberation Sans");

// Liberation Sans where it is installed (Debian); Arial itself where it is not (a Windows PC has no
// Liberation faces): the two share their metrics, so the pages break alike.
const QString &defaultFace()
{
    static const QString face =
        QFontDatabase::hasFamily(kDefaultFace) || !QFontDatabase::hasFamily(QStringLiteral("Arial"))
            ? kDefaultFace
            : QStringLiteral("Arial");
    return face;
}

// Cost of a cached measurement: its characters (twice: the key and the lines) and a fixed share for
// the nodes and lists around them.
constexpr qsizetype kEntryOverheadChars = 64;
constexpr qsizetype kCacheChars = 1 << 19;
// Line widths are asked for short texts (numbers, totals, captions): a few thousand slots hold the
// ones a report prints again and again.
constexpr size_t kAdvanceSlots = 4096;

} // namespace

TextMeasurer::TextMeasurer() : m_cache(kCacheChars), m_advances(kAdvanceSlots) {}

TextMeasurer &TextMeasurer::instance()
{
    static TextMeasurer measurer;
    return measurer;
}

QString TextMeasurer::resolveFamily(const QString &family)
{
    static QHash<QString, QString> resolved;
    const auto it = resolved.constFind(family);
    if (it != resolved.constEnd())
        return *it;
    QString face = family;
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 || family.isEmpty()) {
        face = defaultFace();
    } else if (!QFontDatabase::hasFamily(family)) {
        qCWarning(lcReport) << "font family" << family << "is not installed; measuring with" << defaultFace();
        face = defaultFace();
    }
    resolved.insert(family, face);
    return face;
}

QFont TextMeasurer::referenceFont(const FontSpec &spec)
{
    QFont font(resolveFamily(spec.family));
    font.setPixelSize(qMax(1, qRound(spec.sizePt * unitsPerPoint)));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
    return font;
}

double TextMeasurer::advanceUnits(const FontSpec &spec, const QFontMetricsF &metrics, const QString &line)
{
    const size_t hash = qHashMulti(0, line, spec.sizePt, spec.bold, spec.italic);
    Advance &slot = m_advances[hash & (kAdvanceSlots - 1)];
    if (slot.used && slot.line == line && slot.font == spec)
        return slot.units;
    slot.units = metrics.horizontalAdvance(line);
    // the line may be read in place from a page: the slot keeps its own copy
    slot.line = QString(line.constData(), line.size());
    slot.font = spec;
    slot.used = true;
    return slot.units;
}

double TextMeasurer::lineHeightMm(const FontSpec &font)
{
    return QFontMetricsF(referenceFont(font)).lineSpacing() / unitsPerMm;
}

double TextMeasurer::ascentMm(const FontSpec &font)
{
    return QFontMetricsF(referenceFont(font)).ascent() / unitsPerMm;
}

double TextMeasurer::textWidthMm(const FontSpec &font, const QString &line)
{
    return QFontMetricsF(referenceFont(font)).horizontalAdvance(line) / unitsPerMm;
}

QString TextMeasurer::singleLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

TextMeasurer::Result TextMeasurer::measure(const FontSpec &spec, const QString &text, double widthMm,
                                           Wrap wrap)
{
    const Key key{text, spec.family, spec.sizePt, qRound64(widthMm * 1000),
                  (spec.bold ? 1 : 0) | (spec.italic ? 2 : 0) | (int(wrap) << 2)};
    if (const Result *hit = m_cache.object(key))
        return *hit;

    const QFont font = referenceFont(spec);
    const QFontMetricsF metrics(font);
    auto result = std::make_unique<Result>();

    if (wrap == Wrap::None || widthMm <= 0) {
        // a field that does not wrap prints on its one line: a line feed in the data must not spill
        // the text over the rows below
        const QString line = singleLine(text);
        result->lines = QStringList{line};
        result->widthMm = metrics.horizontalAdvance(line) / unitsPerMm;
    } else {
        QString laidOut = text;
        laidOut.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(laidOut, font);
        QTextOption option;
        option.setWrapMode(wrap == Wrap::Words ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                               : QTextOption::WrapAnywhere);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        const double widthUnits = widthMm * unitsPerMm;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthUnits);
            QString piece = laidOut.mid(line.textStart(), line.textLength());
            while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
                piece.chop(1);
            result->lines.append(piece);
            result->widthMm = qMax(result->widthMm, line.naturalTextWidth() / unitsPerMm);
        }
        layout.endLayout();
        if (result->lines.isEmpty())
            result->lines.append(QString());
    }
    result->heightMm = result->lines.size() * metrics.lineSpacing() / unitsPerMm;
    const Result copy = *result;
    m_cache.insert(key, result.release(), 2 * text.size() + kEntryOverheadChars);
    return copy;
}

} // namespace report
