/*
 * Checks text measurement in three ways: millimetre results against ranges or exact line lists,
 * line breaking against a table of texts and widths, and advance widths against Qt's own
 * QFontMetricsF. The tests go through TextMeasurer::instance(), so widths remembered in one test
 * or row can still be there in the next, and the width test relies on that to provoke mix-ups. A
 * default FontSpec serves as the 8 pt baseline. The expected numbers hold only where Liberation
 * Sans is installed.
 */
#include "report/textmeasurer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTest>

using namespace report;

class tst_TextMeasurer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test, except that a slot ending in _data only fills the
    // table for the slot it is named after, which then runs once per row.
    void arialMeasuresWithTheMetricCompatibleFace();
    void unknownFamilyStillMeasures();
    void breaks_data();
    void breaks();
    void sameTextSameLinesWhateverTheScreen();
    void lineWidthsAreTheLinesOwn_data();
    void lineWidthsAreTheLinesOwn();
};

void tst_TextMeasurer::arialMeasuresWithTheMetricCompatibleFace()
{
    // Checked first because a failed QVERIFY leaves the function: a machine without the font then
    // fails here, not later on a puzzling width.
    QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")));
    QCOMPARE(TextMeasurer::resolveFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    // Arial's advance widths: "Câmara:" in 8 pt bold is about 11.2 mm
    FontSpec bold;
    bold.bold = true;
    const double width = TextMeasurer::instance().textWidthMm(bold, QStringLiteral("Câmara:"));
    QVERIFY2(width > 10.5 && width < 12.0, qPrintable(QString::number(width)));
    // 8 pt at 1.15 line spacing
    const double line = TextMeasurer::instance().lineHeightMm(FontSpec{});
    // 8 pt is 8 × 25.4 / 72 = 2.82 mm, and 1.15 times that is 3.25 mm, inside the window.
    QVERIFY2(line > 3.0 && line < 3.4, qPrintable(QString::number(line)));
}

void tst_TextMeasurer::unknownFamilyStillMeasures()
{
    FontSpec odd;
    odd.family = QStringLiteral("Fonte Que Não Existe");
    QCOMPARE(TextMeasurer::resolveFamily(odd.family), QStringLiteral("Liberation Sans"));
    // 100 mm is far more than the two words need, so they must stay on one line, and widthMm must
    // be the text's own width, not the width offered.
    const auto measured = TextMeasurer::instance().measure(odd, QStringLiteral("Conforme Para"), 100,
                                                           TextMeasurer::Wrap::Words);
    QCOMPARE(measured.lines, QStringList{"Conforme Para"});
    QCOMPARE(measured.widthMm,
             TextMeasurer::instance().textWidthMm(FontSpec{}, QStringLiteral("Conforme Para")));
}

void tst_TextMeasurer::breaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("minLines");
    QTest::addColumn<int>("maxLines");

    // The mode travels through the table as an int and is cast back to Wrap in breaks().
    const int words = int(TextMeasurer::Wrap::Words);
    const int anywhere = int(TextMeasurer::Wrap::Anywhere);
    const int none = int(TextMeasurer::Wrap::None);
    QTest::newRow("short text stays on one line") << "UE, EUA" << 50.0 << words << 1 << 1;
    QTest::newRow("list of destinations wraps between words")
        << "UE, EUA, CHILE, CHINA, RUSSIA, ISRAEL" << 20.0 << words << 3 << 6;
    // An Arial W is about 0.94 em wide, roughly 2.3 mm at 7 pt, so four fit in 10 mm and 40 of
    // them need about ten lines. The bounds are loose so that small differences in advance widths
    // don't matter.
    QTest::newRow("word longer than its cell breaks anywhere")
        << QString(40, QLatin1Char('W')) << 10.0 << words << 4 << 12;
    QTest::newRow("wrap anywhere fills each line")
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZ" << 15.0 << anywhere << 2 << 4;
    QTest::newRow("explicit line feeds always break") << "a\nb\nc" << 50.0 << words << 3 << 3;
    QTest::newRow("no wrap keeps one line however long")
        << QString(40, QLatin1Char('W')) << 10.0 << none << 1 << 1;
    // The single line may hold a space or nothing in place of the line feed, but not the line feed
    // itself: breaks() strips that from the source text only, so one left in a measured line fails
    // the comparison.
    QTest::newRow("no wrap keeps a line feed from spilling") << "a\nb" << 50.0 << none << 1 << 1;
    QTest::newRow("empty text is one empty line") << "" << 10.0 << words << 1 << 1;
}

void tst_TextMeasurer::breaks()
{
    QFETCH(QString, text);
    QFETCH(double, widthMm);
    QFETCH(int, wrap);
    QFETCH(int, minLines);
    QFETCH(int, maxLines);

    FontSpec font;
    font.sizePt = 7;
    const auto mode = TextMeasurer::Wrap(wrap);
    const auto measured = TextMeasurer::instance().measure(font, text, widthMm, mode);
    // The joined lines serve as the failure message, with | marking where each break fell. The
    // comparison after this ignores spaces, since a break between words may drop the space it
    // falls on.
    QVERIFY2(measured.lines.size() >= minLines && measured.lines.size() <= maxLines,
             qPrintable(measured.lines.join(QLatin1Char('|'))));
    // nothing is lost or invented: the lines hold the text's characters in order
    QCOMPARE(measured.lines.join(QString()).remove(QLatin1Char(' ')),
             QString(text).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')));
    // Unwrapped text is exempt because it may overflow: the 40 W's stay on one line in a 10 mm
    // cell. The other modes must fit, within 0.01 mm.
    if (mode != TextMeasurer::Wrap::None) {
        for (const QString &line : measured.lines)
            QVERIFY2(TextMeasurer::instance().textWidthMm(font, line) <= widthMm + 0.01, qPrintable(line));
    }
    // Height follows from the line count alone, so empty text is still one line high.
    QCOMPARE(measured.heightMm, measured.lines.size() * TextMeasurer::instance().lineHeightMm(font));
}

void tst_TextMeasurer::sameTextSameLinesWhateverTheScreen()
{
    // the measurement must not follow the screen's resolution: the font is sized in reference units
    const QFont font = TextMeasurer::instance().referenceFont(FontSpec{});
    // pixelSize() returns -1 for a font sized in points, so 80 also proves that the size was set
    // in pixels, which no screen resolution rescales.
    QCOMPARE(font.pixelSize(), 80); // 8 pt at 10 units per point
    // Hinting may snap glyph advances to whole pixels, which would make widths depend on the size
    // rendered.
    QCOMPARE(font.hintingPreference(), QFont::PreferNoHinting);
    const QString text = QStringLiteral("Motivo Desclassificação");
    const auto first = TextMeasurer::instance().measure(FontSpec{}, text, 30, TextMeasurer::Wrap::Words);
    const auto cached = TextMeasurer::instance().measure(FontSpec{}, text, 30, TextMeasurer::Wrap::Words);
    QCOMPARE(cached.lines, first.lines);
    // The space at the break belongs to neither line.
    QCOMPARE(first.lines, (QStringList{"Motivo", "Desclassificação"}));
}

void tst_TextMeasurer::lineWidthsAreTheLinesOwn_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("line");
    // The rows differ from this one by weight, face or letters only, so a width looked up by text
    // alone, or by length and font, would come back wrong in one of them.
    QTest::newRow("regular") << "Arial" << false << QStringLiteral("WMWM 12,50");
    QTest::newRow("same text in bold") << "Arial" << true << QStringLiteral("WMWM 12,50");
    QTest::newRow("same text in another face") << "Liberation Mono" << false << QStringLiteral("WMWM 12,50");
    QTest::newRow("same length, narrow letters") << "Arial" << false << QStringLiteral("ilil 12,50");
    QTest::newRow("empty line") << "Arial" << false << QString();
}

// A right-aligned line is placed by its width: the remembered width of another line or font (one that
// shared its slot, or the page text it was read from, changed since) would shift it.
void tst_TextMeasurer::lineWidthsAreTheLinesOwn()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, line);
    TextMeasurer &measurer = TextMeasurer::instance();
    // Builds fresh metrics on every call and bypasses advanceUnits(), so the expected value can't
    // come from a remembered width.
    const auto widthOf = [&measurer](const FontSpec &spec, const QString &text) {
        return QFontMetricsF(measurer.referenceFont(spec)).horizontalAdvance(text);
    };
    FontSpec spec;
    spec.family = family;
    spec.bold = bold;
    const QFontMetricsF metrics(measurer.referenceFont(spec));
    const double expected = widthOf(spec, line);

    // the same line in the report's usual font first, then in this one
    measurer.advanceUnits(FontSpec{}, QFontMetricsF(measurer.referenceFont(FontSpec{})), line);
    // asked with the line read in place from a page's text, which then changes
    QString page = QStringLiteral("<") + line + QStringLiteral(">");
    // fromRawData() copies nothing: inPlace points into page's buffer, just past the "<".
    // Overwriting page below therefore turns inPlace into M's as well, and a remembered key that
    // still pointed there would change with it. page must outlive inPlace and must not be
    // reallocated while it is in use.
    const QString inPlace = QString::fromRawData(page.constData() + 1, line.size());
    QCOMPARE(measurer.advanceUnits(spec, metrics, inPlace), expected);
    for (QChar &c : page)
        c = QLatin1Char('M');
    QCOMPARE(measurer.advanceUnits(spec, metrics, line), expected);

    // thousands of other values of unlike widths pass through the slots; each gets its own width
    const QString letters = QStringLiteral("ilWMaftw1m");
    // Each digit picks its own letter, so 203 becomes "WiM" and no two values give the same text.
    // Narrow and wide letters are mixed so that a width taken from another value would show.
    for (int value = 0; value < 6000; ++value) {
        QString other;
        for (const QChar digit : QString::number(value))
            other += letters.at(digit.digitValue());
        QCOMPARE(measurer.advanceUnits(spec, metrics, other), widthOf(spec, other));
    }
    // Asked once more after the flood: whether the line's width was kept or pushed out, the answer
    // must be the same.
    QCOMPARE(measurer.advanceUnits(spec, metrics, line), expected);
}

QTEST_MAIN(tst_TextMeasurer)
#include "tst_textmeasurer.moc"
