#include <gtest/gtest.h>

#include <string>

#include "update/service/endpoints/PeerAdmission.h"

namespace {

// Users in the background (or logged in from elsewhere) fill the places all users share: the user at
// the screen still gets one, within the bound of a single user, and root always does.
TEST(PeerAdmissionTest, TheUserAtTheScreenKeepsAPlaceWhateverOthersHold) {
  constexpr uid_t kTeacher = 1001;
  uid_t atTheScreen = kTeacher;
  PeerAdmission admission(2, 3, [&atTheScreen] { return atTheScreen; });
  std::string why;
  ASSERT_TRUE(admission.Admit(2000, why));
  ASSERT_TRUE(admission.Admit(2000, why));
  ASSERT_TRUE(admission.Admit(2001, why));
  const struct {
    const char* name;
    uid_t user;
    bool admitted;
  } cases[] = {
      {"a third user past the bound of all", 2002, false},
      {"the user at the screen", kTeacher, true},
      {"the user at the screen, again", kTeacher, true},
      {"the user at the screen, past a user's own bound", kTeacher, false},
      {"root", 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(admission.Admit(c.user, why), c.admitted) << c.name << ": " << why;
  }
  admission.Release(kTeacher);
  admission.Release(kTeacher);
  admission.Release(2000);
  EXPECT_TRUE(admission.Admit(2002, why)) << "a place given back";
}

}  // namespace
