#pragma once

#include <QFont>
#include <QIcon>
#include <QSize>

class QAbstractButton;
class QToolButton;
class QWidget;

namespace library {

// The look every window of the library shares: the forms' 8-point sans face, the toolbar glyphs and
// the toolbar buttons' bold navy captions. Windows apply it to themselves, never to the host's
// application, so a host keeps its own look for its own windows.
class FormLook
{
public:
    enum class Glyph
    {
        Preview,
        Print,
        Exit,
        Ok,
        Cancel,
        Find,
        SelectAll,
        ClearAll,
        InvertSelection,
        FirstPage,
        PreviousPage,
        NextPage,
        LastPage,
        FindPrevious,
        FindNext,
        SidePanel
    };

    // 8 points, a sans face with the classic dialog metrics (Microsoft Sans Serif where it exists,
    // Tahoma, then Liberation Sans / Arial), full hinting.
    static QFont formFont();
    // Gives `window` (and so every control in it that does not set its own face) the forms' font.
    static void applyFormFont(QWidget *window);

    static QIcon icon(Glyph glyph);

    // A toolbar button: glyph of `iconPx` pixels above its caption, bold navy caption that greys
    // out when disabled, flat, and out of the Tab and Enter order (the keyboard reaches it through
    // its accelerator and the windows' shortcuts).
    static void styleToolButton(QToolButton *button, Glyph glyph, int iconPx = 16);

    // Widens a label, check box or radio button whose caption does not fit; a right-aligned label
    // keeps its right edge, anything else its left edge.
    static void fitCaption(QWidget *control);
};

} // namespace library
