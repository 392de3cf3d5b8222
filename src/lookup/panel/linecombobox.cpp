#include "linecombobox.h"

#include <QMetaObject>

LineComboBox::LineComboBox(QWidget *parent) : QComboBox(parent)
{
    // The list hides itself before it applies the item the user clicked or pressed Enter on; the
    // choice arrives as `activated` right after, and only then is the close-up told.
    connect(this, &QComboBox::activated, this, [this] {
        m_closeUpPending = true;
        emitPendingCloseUp();
    });
}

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
    // A list closed without a choice (Esc, a click outside) closes up on the line it had.
    m_closeUpPending = true;
    QMetaObject::invokeMethod(this, &LineComboBox::emitPendingCloseUp, Qt::QueuedConnection);
}

void LineComboBox::emitPendingCloseUp()
{
    if (!m_closeUpPending)
        return;
    m_closeUpPending = false;
    emit closedUp();
}
