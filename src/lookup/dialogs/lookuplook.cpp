#include "lookuplook.h"

#include "library/formlook.h"

#include <QComboBox>
#include <QDialog>
#include <QToolButton>
#include <algorithm>

namespace lookup {

void applyLookupLook(QDialog *dialog, QToolButton *ok, QToolButton *cancel, QToolButton *find,
                     QComboBox *operators)
{
    using library::FormLook;
    FormLook::applyFormFont(dialog);
    FormLook::styleToolButton(ok, FormLook::Glyph::Ok, 12);
    FormLook::styleToolButton(cancel, FormLook::Glyph::Cancel, 12);
    FormLook::styleToolButton(find, FormLook::Glyph::Find, 12);
    for (QToolButton *button : {ok, cancel, find})
        button->setFixedSize(65, 26);
    // The stored 81 pixels were measured with another face; "Contendo" and the arrow must fit.
    operators->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    operators->setMinimumWidth(std::max(81, operators->sizeHint().width()));
}

} // namespace lookup
