#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failure of the database or of one of our checks. The message is the text the user is shown.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace db
