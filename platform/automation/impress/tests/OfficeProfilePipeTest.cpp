#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/automation/impress/OfficeProfilePipe.h"

namespace platform::automation {
namespace {

// The pipes Debian 12's LibreOffice 7.4 made for these profiles, read off /tmp.
TEST(OfficeProfilePipeTest, NamesThePipeTheOfficeMakesForItsProfile) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* home;
    const char* url;
    const char* pipe;
  } cases[] = {
      {"a profile named", {"-env:UserInstallation=file:///tmp/lotest/profA"}, "/root", "file:///tmp/lotest/profA",
       "SingleOfficeIPC_2e9f1fe5a868bbd3e1536555c7198580"},
      {"a profile named with a Chinese name and a space, as the office writes it",
       {"--norestore", "-env:UserInstallation=file:///tmp/lo用户 x/profB"}, "/root",
       "file:///tmp/lo%E7%94%A8%E6%88%B7%20x/profB", "SingleOfficeIPC_eff0acce91809d3df8f6672cc805e67"},
      {"the default profile in a Chinese home", {}, "/tmp/lo用户 x",
       "file:///tmp/lo%E7%94%A8%E6%88%B7%20x/.config/libreoffice/4", "SingleOfficeIPC_8d9b7e899573a98f13ea6f49bb48812"},
      {"the default profile, characters a path segment keeps", {}, "/tmp/lo(1)+a@b,c~d",
       "file:///tmp/lo(1)+a@b,c~d/.config/libreoffice/4", "SingleOfficeIPC_a7c0539028dd40a7e7c7e5e81476abcd"},
  };
  ::unsetenv("XDG_CONFIG_HOME");
  for (const Case& c : cases) {
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(OfficeProfilePipe::ProfileUrl(c.args), c.url) << c.name;
    EXPECT_EQ(OfficeProfilePipe::SingleInstancePipe(c.url), c.pipe) << c.name;
  }
  ::setenv("XDG_CONFIG_HOME", "/srv/配置", 1);
  EXPECT_EQ(OfficeProfilePipe::ProfileUrl({}), "file:///srv/%E9%85%8D%E7%BD%AE/libreoffice/4");
  EXPECT_EQ(OfficeProfilePipe::ProfileUrl({"-env:UserInstallation=$SYSUSERCONFIG/x"}), "") << "not a file URL";
  EXPECT_EQ(OfficeProfilePipe::SingleInstancePipe(""), "");
}

}  // namespace
}  // namespace platform::automation
