// What every window of the library shares: its face, its glyphs, and Qt's own texts in Portuguese.
#include "library/formlook.h"
#include "library/library.h"
#include "library/qttranslations.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

using library::FormLook;
using library::Library;

namespace {

// A host that shows Qt's buttons its own way.
class HostTranslator : public QTranslator
{
public:
    // Only the one string gets an answer. The null QString returned for the rest makes Qt go on to
    // translators installed earlier and, in the end, to the source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QByteArray(context) == "QPlatformTheme" && QByteArray(sourceText) == "Cancel")
            return QStringLiteral("Desistir");
        return {};
    }
    // No catalogue is loaded here, so the base class would report the translator as empty;
    // installTranslator would then return false and send no LanguageChange event.
    bool isEmpty() const override { return false; }
};

QString cancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

} // namespace

class tst_FormLook : public QObject
{
    Q_OBJECT
private slots:
    void formFontIsAnEightPointSansFace();
    void everyGlyphHasAPicture();
    void toolButtonsStayOutOfTheTabOrder();
    void qtTextsInPortugueseFromStartToExit();
    void hostTranslatorKeepsTheLastWord();
};

void tst_FormLook::formFontIsAnEightPointSansFace()
{
    QWidget window;
    FormLook::applyFormFont(&window);
    // The edit sets no font of its own and takes the window's by inheritance, as a field on a form
    // does. QFontInfo then reports the face the system really matched, not the one asked for.
    auto *edit = new QLineEdit(&window);
    const QFontInfo info(edit->font());
    QCOMPARE(info.pointSize(), 8);
    // The classic dialog faces, or their metric twin from fonts-liberation.
    QVERIFY2(
        QStringList({"Microsoft Sans Serif", "Tahoma", "Liberation Sans", "Arial"}).contains(info.family()),
        qPrintable(info.family()));
}

void tst_FormLook::everyGlyphHasAPicture()
{
    // Walks the enum by number, so it relies on values without gaps and on Preview and SidePanel
    // staying first and last: a glyph added after SidePanel would go untested.
    for (int g = int(FormLook::Glyph::Preview); g <= int(FormLook::Glyph::SidePanel); ++g) {
        const QIcon icon = FormLook::icon(FormLook::Glyph(g));
        QVERIFY2(!icon.pixmap(16, 16).isNull(), qPrintable(QString::number(g)));
        QVERIFY2(!icon.pixmap(32, 32).isNull(), qPrintable(QString::number(g)));
    }
}

void tst_FormLook::toolButtonsStayOutOfTheTabOrder()
{
    QWidget window;
    FormLook::applyFormFont(&window);
    auto *button = new QToolButton(&window);
    button->setText(QStringLiteral("&Visualiza"));
    FormLook::styleToolButton(button, FormLook::Glyph::Preview);
    window.show();
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->font().bold());
    // The caption keeps the forms' size: bold, not bigger.
    QCOMPARE(QFontInfo(button->font()).pointSize(), 8);
    QVERIFY(!button->icon().isNull());
}

void tst_FormLook::qtTextsInPortugueseFromStartToExit()
{
    // The baseline: without it, the return to "Cancel" after the exit would prove nothing.
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    Library::start();
    QVERIFY(library::QtTranslations::isInstalled());
    QCOMPARE(cancelText(), QStringLiteral("Cancelar"));
    Library::exit();
    QVERIFY(!library::QtTranslations::isInstalled());
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
}

void tst_FormLook::hostTranslatorKeepsTheLastWord()
{
    HostTranslator host;
    QCoreApplication::installTranslator(&host);
    Library::start();
    // Qt asks the translator installed last first, so one added by the library now would win over
    // the host's and the text would read "Cancelar".
    QVERIFY(!library::QtTranslations::isInstalled());
    QCOMPARE(cancelText(), QStringLiteral("Desistir"));
    Library::exit();
    QCoreApplication::removeTranslator(&host);
}

QTEST_MAIN(tst_FormLook)
#include "tst_formlook.moc"
