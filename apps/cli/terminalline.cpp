/*
 * Writes progress text to stderr and remembers whether a line is open, so that done() or the
 * destructor ends it.
 */
#include "terminalline.h"

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace cli {

TerminalLine::TerminalLine() : m_terminal(isatty(fileno(stderr)) != 0) {}

TerminalLine::~TerminalLine()
{
    done();
}

void TerminalLine::show(const QByteArray &text)
{
    if (!m_terminal)
        return;
    std::fputs(text.constData(), stderr);
    std::fflush(stderr);
    m_shown = true;
}

void TerminalLine::done()
{
    if (m_shown)
        std::fputc('\n', stderr);
    // Reset so that the destructor adds no second newline after an explicit done().
    m_shown = false;
}

} // namespace cli
