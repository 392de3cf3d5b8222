#pragma once

#include <QComboBox>

// A drop-down list that tells when its list closes, whether or not the choice changed, once the item
// chosen in it is the current one. Choosing without the list (arrow keys, typing the start of a
// line, the wheel) counts as a close-up too, so whatever the user chose is always checked.
class LineComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LineComboBox(QWidget *parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

signals:
    void closedUp();

private:
    void emitPendingCloseUp();

    bool m_popupShown = false;
    bool m_closeUpPending = false;
};
