#include "startup/InstanceMutexes.h"

namespace {

platform::NamedMutex g_localMutex;
platform::NamedMutex g_globalMutex;
int g_localStatus = 0;
int g_globalStatus = 0;

}  // namespace

int InstanceMutexes::StatusOf(platform::NamedMutex& mutex, const char* name) {
  if (!mutex.Create(name)) {
    // No lock file could be made (for instance the machine root is not writable): nothing tells
    // of another instance, as when Windows does not let the mutex be made.
    return 0;
  }
  return mutex.AlreadyExists() ? kErrorAlreadyExists : 0;
}

void InstanceMutexes::Create() {
  g_localStatus = StatusOf(g_localMutex, "Corvane");
  if (g_localStatus != kErrorAlreadyExists && g_localStatus != kErrorAccessDenied) {
    g_globalStatus = StatusOf(g_globalMutex, "Global\\Corvane");
  }
}

int InstanceMutexes::LocalStatus() { return g_localStatus; }

int InstanceMutexes::GlobalStatus() { return g_globalStatus; }
