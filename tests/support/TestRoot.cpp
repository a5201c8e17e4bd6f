#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::test {
namespace {

std::string& RootStorage() {
  static std::string root;
  return root;
}

// The folder the root was made in, as it was then: a case that gives itself a private /tmp keeps
// the root there by a bind mount, which the root's removal cannot take away; the empty folder
// below the real /tmp is then removed through this.
int& RootParent() {
  static int fd = -1;
  return fd;
}

void SetDir(const char* variable, const std::string& path, mode_t mode) {
  std::filesystem::create_directories(path);
  ::chmod(path.c_str(), mode);
  ::setenv(variable, path.c_str(), 1);
}

}  // namespace

const std::string& TestRoot() { return RootStorage(); }

std::string CaseFolder() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string folder =
      RootStorage() + "/case/" + (test == nullptr ? std::string("none") : std::string(test->test_suite_name()) + "." + test->name());
  std::filesystem::create_directories(folder);
  return folder;
}

void EnterTestRoot() {
  // Absolute: the folders below become HOME and the like, which must not change meaning in a
  // process started in another working folder.
  std::string base =
      std::filesystem::absolute(std::filesystem::temp_directory_path()).string() + "/corvane-test-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) {
    throw std::runtime_error("cannot create the test root");
  }
  RootStorage() = base;
  RootParent() = ::open(std::filesystem::path(base).parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  SetDir("HOME", base + "/home", 0700);
  SetDir("XDG_CONFIG_HOME", base + "/home/.config", 0700);
  SetDir("XDG_DATA_HOME", base + "/home/.local/share", 0700);
  SetDir("XDG_RUNTIME_DIR", base + "/run", 0700);
  SetDir("CORVANE_SYSTEM_ROOT", base + "/system", 0755);
  SetDir("TMPDIR", base + "/tmp", 0700);
}

void LeaveTestRoot() {
  if (!RootStorage().empty() && std::getenv("CORVANE_KEEP_TEST_ROOT") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(RootStorage(), ec);
    if (RootParent() >= 0) {
      ::unlinkat(RootParent(), std::filesystem::path(RootStorage()).filename().c_str(), AT_REMOVEDIR);
    }
  }
}

}  // namespace corvane::test
