/*
 * Gives windows and toolbar buttons a common font, icons and caption style. The font is chosen
 * once from the installed faces and handed out as copies, so a caller may alter its own, as the
 * toolbar styling does to make it bold. Icons come from compiled-in resources, which are
 * registered before the first one is built. Captions that outgrow their control are widened in
 * place.
 */
#include "formlook.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>

static void initFormLookResources()
{
    // Stays outside the namespace because Q_INIT_RESOURCE declares a global function and would not
    // link from inside one.
    Q_INIT_RESOURCE(formlook);
}

namespace library {

namespace {

QString glyphName(FormLook::Glyph glyph)
{
    switch (glyph) {
    case FormLook::Glyph::Preview:
        return QStringLiteral("document-print-preview");
    case FormLook::Glyph::Print:
        return QStringLiteral("document-print");
    case FormLook::Glyph::Exit:
        return QStringLiteral("application-exit");
    case FormLook::Glyph::Ok:
        return QStringLiteral("object-select");
    case FormLook::Glyph::Cancel:
        return QStringLiteral("process-stop");
    case FormLook::Glyph::Find:
        return QStringLiteral("edit-find");
    case FormLook::Glyph::SelectAll:
        return QStringLiteral("edit-select-all");
    case FormLook::Glyph::ClearAll:
        return QStringLiteral("edit-clear-all");
    case FormLook::Glyph::InvertSelection:
        return QStringLiteral("object-flip-horizontal");
    case FormLook::Glyph::FirstPage:
        return QStringLiteral("go-first");
    case FormLook::Glyph::PreviousPage:
        return QStringLiteral("go-previous");
    case FormLook::Glyph::NextPage:
        return QStringLiteral("go-next");
    case FormLook::Glyph::LastPage:
        return QStringLiteral("go-last");
    case FormLook::Glyph::FindPrevious:
        return QStringLiteral("go-up");
    case FormLook::Glyph::FindNext:
        return QStringLiteral("go-down");
    case FormLook::Glyph::SidePanel:
        return QStringLiteral("sidebar-show");
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new glyph has no name here.
    return {};
}

} // namespace

QFont FormLook::formFont()
{
    // Built on the first call, which needs the application object to exist because QFontDatabase
    // does; faces installed later are not noticed.
    static const QFont font = [] {
        // The first face the system has wins; Qt never substitutes a listed name it lacks.
        static const QStringList faces{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                                       QStringLiteral("Liberation Sans"), QStringLiteral("Arial")};
        QFont f;
        const QStringList installed = QFontDatabase::families();
        for (const QString &face : faces) {
            if (installed.contains(face, Qt::CaseInsensitive)) {
                f.setFamily(face);
                break;
            }
        }
        // With none of the faces installed the family stays Qt's default, and this hint steers the
        // match towards a sans face.
        f.setStyleHint(QFont::SansSerif);
        f.setPointSize(8);
        f.setHintingPreference(QFont::PreferFullHinting);
        return f;
    }();
    return font;
}

void FormLook::applyFormFont(QWidget *window)
{
    window->setFont(formFont());
}

QIcon FormLook::icon(Glyph glyph)
{
    // The static's initialiser registers the resources once, before any path below is looked up.
    static const bool loaded = (initFormLookResources(), true);
    Q_UNUSED(loaded);
    const QString name = glyphName(glyph);
    QIcon icon;
    // Two sizes let QIcon pick the nearer picture: Print gives document-print-16.png and
    // document-print-32.png.
    for (int px : {16, 32})
        icon.addFile(QStringLiteral(":/orven/icons/%1-%2.png").arg(name).arg(px), QSize(px, px));
    return icon;
}

void FormLook::styleToolButton(QToolButton *button, Glyph glyph, int iconPx)
{
    button->setIcon(icon(glyph));
    button->setIconSize(QSize(iconPx, iconPx));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The forms' face itself, not the button's: a style sheet read before the window took the
    // forms' face would otherwise keep the platform's size.
    QFont font = formFont();
    font.setBold(true);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QToolButton { color: navy; padding: 0px; }"
                                         "QToolButton:disabled { color: gray; }"));
}

void FormLook::fitCaption(QWidget *control)
{
    // Other kinds of control are left alone, since their width is not dictated by a caption.
    const bool caption = qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control) ||
                         qobject_cast<QRadioButton *>(control);
    if (!caption)
        return;
    // The size hint depends on the current font and text, so both must be set before this call; a
    // control is never narrowed.
    const int needed = control->sizeHint().width();
    if (needed <= control->width())
        return;
    QRect rect = control->geometry();
    const auto *label = qobject_cast<QLabel *>(control);
    // QRect::right() is left + width - 1, hence the + 1: a label at x 100, 50 wide, has right 149;
    // needing 70, its left becomes 80 and its right stays 149.
    if (label && (label->alignment() & Qt::AlignRight))
        rect.setLeft(rect.right() + 1 - needed);
    else
        rect.setWidth(needed);
    control->setGeometry(rect);
}

} // namespace library
