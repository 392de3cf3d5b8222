#include "linecombobox.h"

LineComboBox::LineComboBox(QWidget *parent) : QComboBox(parent) {}

void LineComboBox::showPopup()
{
    m_popupShown = true;
    QComboBox::showPopup();
}

// The combo box also hides its list on its own (disabled, model changed) when no list is open; only
// a list the user opened closes up.
void LineComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_popupShown)
        return;
    m_popupShown = false;
    emit closedUp();
}
