#include "linecombobox.h"

LineComboBox::LineComboBox(QWidget *parent) : QComboBox(parent) {}

void LineComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit closedUp();
}
