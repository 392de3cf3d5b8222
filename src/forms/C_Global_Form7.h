#pragma once

#include <QWidget>
#include <memory>

class QToolBar;

namespace Ui {
class TCF_Global_Form7;
}

// The frame every report window shares: fixed border, centred on the screen when shown, a white
// toolbar strip at the top that descendants fill, and the Enter rule: Enter moves on to the next
// control as Tab does (edit boxes and memos never receive it); in a data grid it moves the selected
// column one to the right, wrapping to the first, and the grid still sees the key.
class TCF_Global_Form7 : public QWidget
{
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    // The toolbar strip; descendants add their buttons here.
    QToolBar *ToolBar1() const;
    // The area below the toolbar where a descendant lays out its own controls (setupUi on it).
    QWidget *clientArea() const;

    // The window's key handler for Enter, typed while `focused` has the focus. Returns true when the
    // key was consumed (the control must not see it).
    bool FormKeyPress(QWidget *focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TCF_Global_Form7> ui;
    bool m_placed = false;
};
