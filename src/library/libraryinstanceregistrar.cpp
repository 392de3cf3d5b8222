/*
 * Passes a registrar's order and both functions to LibraryInstances at construction and keeps
 * nothing in the object itself.
 */
#include "libraryinstanceregistrar.h"

#include "libraryinstances.h"

namespace library {

LibraryInstanceRegistrar::LibraryInstanceRegistrar(int order, std::function<void()> create,
                                                   std::function<void()> release)
{
    LibraryInstances::add(order, std::move(create), std::move(release));
}

} // namespace library
