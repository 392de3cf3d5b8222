#pragma once

namespace lookup {

// The hourglass while a lookup reads its rows; the normal cursor comes back when this goes out of
// scope, also when the read failed.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace lookup
