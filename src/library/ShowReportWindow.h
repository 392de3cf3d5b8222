#pragma once

class QWidget;

// The common step of the four launchers. Reads the server clock and the local clock; non-modal: shows
// window and returns (the window lives on). Modal: when the clocks differ by more than 0.125 day in
// either direction warns "Data/hora do servidor é muito diferente do computador local." and leaves the
// window unseen, otherwise shows it modally until it closes; in both cases the window is then freed.
void ShowReportWindow(QWidget *window, bool modal);
