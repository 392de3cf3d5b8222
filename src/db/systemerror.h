#pragma once

#include <QString>

namespace db {

// The operating system's reason for a failed open, read or write (an errno value), in the words the
// plant's users read: the C library's own texts are English.
class SystemError
{
public:
    static QString text(int error);
};

} // namespace db
