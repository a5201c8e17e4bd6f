#include "libs/slidara/SlidaraLock.h"

namespace {

// Made when the library is loaded, gone when it is unloaded.
std::recursive_mutex gGlobalLock;

}  // namespace

std::recursive_mutex& SlidaraLock::Global() { return gGlobalLock; }
