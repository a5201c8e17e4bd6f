#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/session/ActiveSession.h"
#include "tests/support/OwnProcess.h"

using platform::ActiveSession;

namespace {

// logind's state as its files say it, in a /run of the case's own mount namespace.
void WriteLogindState(const std::string& seat, const std::string& session) {
  std::filesystem::create_directories("/run/systemd/seats");
  std::filesystem::create_directories("/run/systemd/sessions");
  if (!seat.empty()) {
    std::ofstream("/run/systemd/seats/seat0") << seat;
  }
  if (!session.empty()) {
    std::ofstream("/run/systemd/sessions/c7") << session;
  }
}

// Who sits at the machine, from logind's state: only a local user's active session counts.
TEST(ActiveSessionTest, OnlyTheActiveLocalUserSessionOfTheSeatCounts) {
  CORVANE_CASE_IN_OWN_PID_NAMESPACE();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root for a /run of its own";
  }
  ASSERT_EQ(::mount("corvane-run", "/run", "tmpfs", 0, nullptr), 0);
  const std::string local = "UID=1234\nUSER=老师\nACTIVE=1\nREMOTE=0\nCLASS=user\nTYPE=x11\nDISPLAY=:5\nSEAT=seat0\n";
  struct Case {
    const char* what;
    std::string seat;
    std::string session;
    bool found;
  };
  const std::vector<Case> cases = {
      {"the teacher at the screen", "ACTIVE=c7\nACTIVE_UID=1234\n", local, true},
      {"no logind", "", "", false},
      {"nobody logged in at the seat", "IS_SEAT0=1\n", "", false},
      {"a session over the network in front", "ACTIVE=c7\nACTIVE_UID=1234\n",
       "UID=1234\nACTIVE=1\nREMOTE=1\nCLASS=user\nTYPE=x11\nDISPLAY=:5\n", false},
      {"the log-in screen in front", "ACTIVE=c7\nACTIVE_UID=110\n",
       "UID=110\nACTIVE=1\nREMOTE=0\nCLASS=greeter\nTYPE=x11\nDISPLAY=:0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("/run/systemd");
    WriteLogindState(c.seat, c.session);
    ActiveSession::Session session;
    EXPECT_EQ(ActiveSession::Find(session), c.found);
    EXPECT_EQ(ActiveSession::IsActiveLocalUser(1234), c.found);
    if (c.found) {
      EXPECT_EQ(session.id, "c7");
      EXPECT_EQ(session.uid, 1234u);
      EXPECT_EQ(session.display, ":5");
    }
  }
  EXPECT_FALSE(ActiveSession::IsActiveLocalUser(0));
}

}  // namespace
