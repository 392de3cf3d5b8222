#pragma once

#include <QDateTime>
#include <functional>

namespace library {

// The computer's date and time as the server clock check reads it; tests put their own clock in.
class LocalClock
{
public:
    static QDateTime now();

    // Replaces the clock until reset (an empty function also resets).
    static void setOverride(std::function<QDateTime()> clock);
    static void reset() { setOverride({}); }
};

} // namespace library
