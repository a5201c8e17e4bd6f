#include <gtest/gtest.h>

#include <string>

#include "startup/PresentationBackend.h"

namespace {

TEST(PresentationBackendTest, TheSettingChoosesAndUnsetFollowsTheOffice) {
  struct Case {
    const char* setting;
    bool officeInstalled;
    bool impress;
  };
  const Case cases[] = {
      {"Impress", false, true},  {"impress", true, true},     {"Simulated", true, false},
      {" SIMULATED ", true, false}, {"", true, true},          {"", false, false},
      {"演示", true, true},       {"演示", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.officeInstalled ? " with office" : " without office"));
    EXPECT_EQ(PresentationBackend::UsesImpress(c.setting, c.officeInstalled), c.impress);
  }
}

}  // namespace
