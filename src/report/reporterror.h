#pragma once

#include <QString>
#include <stdexcept>

namespace report {

// A failure while laying out or writing a report (an unwritable output file, a page out of range).
// The message is the text the user is shown.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace report
