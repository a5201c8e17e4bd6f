#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/support/CaseProcesses.h"
#include "tests/support/TestRoot.h"

namespace {

class TestRootEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { corvane::test::LeaveTestRoot(); }
};

}  // namespace

// AddressSanitizer sizes the thread-local block of a library loaded at run time from a header that
// glibc no longer writes, read whenever the block starts 16 bytes into a page (as a small block in
// the sanitizer's own heap may): the leak checker then scans a made-up range at exit and crashes.
// With the look-up not watched, the leak checker scans the threads' static blocks and stacks only.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv) {
  // glog works out the zone offset of every log line through mktime, which with TZ unset reads the
  // zone again and replaces glibc's saved copy each time, under a lock ThreadSanitizer cannot see.
  // Naming the default zone makes those calls read-only; the zone stays the machine's.
  setenv("TZ", ":/etc/localtime", 0);
  tzset();
  // Without a session bus, libdbus (under SDL and Qt) forks dbus-launch from a process whose other
  // threads may hold the sanitizer's allocator lock; the child then never gets past its first malloc
  // and the parent waits on it for good. A bus address that does not exist fails at once instead.
  // It replaces a desktop session's bus too, which the tested code would reach (the user's
  // magnifier, tray and file manager); a test that needs a bus starts one of its own.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-test-bus", 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TestRootEnvironment);
  // Each case then enters a root of its own in its own process.
  if (corvane::test::CaseProcesses::Requested()) return corvane::test::CaseProcesses::RunShard();
  corvane::test::EnterTestRoot();
  return RUN_ALL_TESTS();
}
