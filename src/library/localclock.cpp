/*
 * Returns the system's local time unless an override function is set; clearing it with an empty
 * function brings the system clock back.
 */
#include "localclock.h"

namespace library {

namespace {

std::function<QDateTime()> &clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime LocalClock::now()
{
    if (const auto &clock = clockOverride())
        return clock();
    return QDateTime::currentDateTime();
}

void LocalClock::setOverride(std::function<QDateTime()> clock)
{
    clockOverride() = std::move(clock);
}

} // namespace library
