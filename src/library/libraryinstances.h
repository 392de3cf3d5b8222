#pragma once

#include <QList>
#include <functional>

namespace library {

// The registered library-wide instances, in ascending order (private to the library layer).
class LibraryInstances
{
public:
    struct Instance
    {
        int order;
        std::function<void()> create;
        std::function<void()> release;
    };

    static void add(int order, std::function<void()> create, std::function<void()> release);
    static QList<Instance> inOrder();
};

} // namespace library
