#pragma once

#include <QByteArray>

namespace cli {

// One line of the terminal that a command rewrites in place to show how far it got; nothing at all
// when stderr is not a terminal (a scheduled run or a pipe gets a quiet log, no carriage returns).
class TerminalLine
{
public:
    TerminalLine();
    ~TerminalLine();
    TerminalLine(const TerminalLine &) = delete;
    TerminalLine &operator=(const TerminalLine &) = delete;

    // Writes `text` as it is (it starts with the carriage return that goes back over the line).
    void show(const QByteArray &text);
    // Ends a line shown, so that what follows starts a line of its own.
    void done();

private:
    bool m_terminal;
    bool m_shown = false;
};

} // namespace cli
