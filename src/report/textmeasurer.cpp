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

QString cacheKey(const FontSpec &font, const QString &text, double widthMm, TextMeasurer::Wrap wrap)
{
    // width to 1/1000 mm: finer than any printer resolves, coarse enough to hit the cache
    return font.family + QLatin1Char('|') + QString::number(font.sizePt) + QLatin1Char('|') +
           QLatin1Char(font.bold ? 'b' : '-') + QLatin1Char(font.italic ? 'i' : '-') + QLatin1Char('|') +
           QString::number(qRound64(widthMm * 1000)) + QLatin1Char('|') + QString::number(int(wrap)) +
           QLatin1Char('|') + text;
}

} // namespace

TextMeasurer::TextMeasurer() : m_cache(50000) {}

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
        face = kDefaultFace;
    } else if (!QFontDatabase::hasFamily(family)) {
        qCWarning(lcReport) << "font family" << family << "is not installed; measuring with" << kDefaultFace;
        face = kDefaultFace;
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

TextMeasurer::Result TextMeasurer::measure(const FontSpec &spec, const QString &text, double widthMm,
                                           Wrap wrap)
{
    const QString key = cacheKey(spec, text, widthMm, wrap);
    if (const Result *hit = m_cache.object(key))
        return *hit;

    const QFont font = referenceFont(spec);
    const QFontMetricsF metrics(font);
    auto result = std::make_unique<Result>();

    if (wrap == Wrap::None || widthMm <= 0) {
        // a field that does not wrap prints on its one line: a line feed in the data must not spill
        // the text over the rows below
        QString line = text;
        line.replace(QLatin1String("\r\n"), QLatin1String(" "));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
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
    m_cache.insert(key, result.release());
    return copy;
}

} // namespace report
