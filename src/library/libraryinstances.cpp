/*
 * Keeps one process-wide list of create and release pairs and hands out sorted copies of it.
 */
#include "libraryinstances.h"

#include <algorithm>

namespace library {

namespace {

QList<LibraryInstances::Instance> &instances()
{
    // Built on first use, so static registrars can add to it during initialization.
    static QList<LibraryInstances::Instance> list;
    return list;
}

} // namespace

void LibraryInstances::add(int order, std::function<void()> create, std::function<void()> release)
{
    instances().append(Instance{order, std::move(create), std::move(release)});
}

QList<LibraryInstances::Instance> LibraryInstances::inOrder()
{
    QList<Instance> list = instances();
    // Instances with equal order keep the order they were added in.
    std::stable_sort(list.begin(), list.end(),
                     [](const Instance &a, const Instance &b) { return a.order < b.order; });
    return list;
}

} // namespace library
