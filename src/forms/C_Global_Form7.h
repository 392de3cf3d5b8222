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
    // The window's whole client area, the toolbar strip included: a descendant places its controls
    // in it at the positions its stored layout gives, counted from the top of the client area (the
    // strip covers the first 37 pixels).
    QWidget *clientArea() const;

    // Size of the client area (the window without its frame), fixed once the window is shown. Without
    // a call, a minimum size given to clientArea() counts, or else the base window's 615 x 335.
    void setClientSize(int widthPx, int heightPx);
    QSize clientSize() const;

    // The hint that multi-line boxes carry about Ctrl+Enter.
    static const QString NewLineHint;

    // The window's key handler for Enter, typed while `focused` has the focus. Returns true when the
    // key was consumed (the control must not see it).
    bool FormKeyPress(QWidget *focused);
    // Ctrl+Enter typed in a multi-line box starts a new line there (Enter alone moves on). Returns
    // true when the key was used.
    static bool newLineKeyPress(QWidget *focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::TCF_Global_Form7> ui;
    void prepareControls();
    void focusFirstControl();

    QSize m_clientSize;
    bool m_placed = false;
};
