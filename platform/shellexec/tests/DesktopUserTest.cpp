#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/shellexec/DesktopUser.h"

namespace {

class DesktopUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("PKEXEC_UID");
    ::unsetenv("SUDO_UID");
  }
  void TearDown() override { SetUp(); }
};

TEST_F(DesktopUserTest, RootServesTheUserWhoAskedForTheElevation) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "the asking user counts only for root";
  }
  struct Case {
    const char* name;
    const char* pkexec;
    const char* sudo;
    uid_t expected;
  };
  const Case cases[] = {
      {"nobody asked", nullptr, nullptr, 0},
      {"pkexec", "1000", nullptr, 1000},
      {"sudo", nullptr, "1001", 1001},
      {"pkexec before sudo", "1000", "1001", 1000},
      {"not a number", "1000x", nullptr, 0},
      {"negative", "-5", nullptr, 0},
      {"the no-user value", "4294967295", nullptr, 0},
      {"far too large", "99999999999999999999999", "1001", 1001},
      {"empty", "", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.pkexec != nullptr) {
      ::setenv("PKEXEC_UID", c.pkexec, 1);
    }
    if (c.sudo != nullptr) {
      ::setenv("SUDO_UID", c.sudo, 1);
    }
    EXPECT_EQ(platform::DesktopUser::Id(), c.expected);
    EXPECT_TRUE(platform::DesktopUser::IsTrusted(0));
    EXPECT_TRUE(platform::DesktopUser::IsTrusted(c.expected));
    EXPECT_FALSE(platform::DesktopUser::IsTrusted(65534));
  }
}

TEST_F(DesktopUserTest, AnyOtherUserServesItself) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "runs as root";
  }
  ::setenv("PKEXEC_UID", "0", 1);
  EXPECT_EQ(platform::DesktopUser::Id(), ::geteuid());
}

TEST_F(DesktopUserTest, RuntimeFolderFromTheSessionElseTheUsersRunFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string session = saved != nullptr ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", "/some/runtime", 1);
  EXPECT_EQ(platform::DesktopUser::RuntimeFolder(), "/some/runtime");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(platform::DesktopUser::RuntimeFolder(), "/run/user/" + std::to_string(platform::DesktopUser::Id()));
  ::setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
}

}  // namespace
