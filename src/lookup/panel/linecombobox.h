#pragma once

#include <QComboBox>

// A drop-down list that tells when its list closes, whether or not the choice changed.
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
    bool m_popupShown = false;
};
