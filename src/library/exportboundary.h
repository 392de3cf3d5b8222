#pragma once

#include <functional>

namespace library {

// Runs the body of one export: no exception ever leaves it. A failure's message is kept for the host
// (lastError()), empty when the call succeeded. Deferred deletions are delivered before it returns.
// Only the thread of the first export is served: a call from any other thread fails at once with a
// message and touches nothing.
class ExportBoundary
{
public:
    static void call(const char *exportName, const std::function<void()> &body);

    // UTF-8, zero-terminated, valid until the calling thread's next export call.
    static const char *lastError();
};

} // namespace library
