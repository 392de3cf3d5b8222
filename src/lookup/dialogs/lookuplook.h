#pragma once

class QComboBox;
class QDialog;
class QToolButton;

namespace lookup {

// The look both lookup dialogs share: the forms' font, glyphs on the toolbar buttons (out of the Tab
// order, a disabled "Localizar" greyed), and an operator list wide enough for its longest entry.
void applyLookupLook(QDialog *dialog, QToolButton *ok, QToolButton *cancel, QToolButton *find,
                     QComboBox *operators);

} // namespace lookup
