#pragma once

namespace db {

// How DataSet::locate compares texts: ignoring case, and/or matching a leading part of the value.
struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false;
};

} // namespace db
