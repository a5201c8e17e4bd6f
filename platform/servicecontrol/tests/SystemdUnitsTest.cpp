#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/servicecontrol/Services.h"
#include "platform/servicecontrol/SystemdUnits.h"
#include "platform/systemtool/tests/StandInTool.h"

using platform::ServiceHandle;
using platform::Services;
using platform::ServiceStartType;
using platform::ServiceState;
using platform::ServiceStatus;
using platform::SystemdUnits;

namespace {

// A systemctl that answers "show" from "<unit>.show" in its folder (an unknown unit otherwise) and
// fails the commands named in "fail".
constexpr char kSystemctl[] = R"(case "$1" in
  show) if [ -f "$TOOLS/$4.show" ]; then cat "$TOOLS/$4.show"; else
          printf 'LoadState=not-found\nUnitFileState=\nActiveState=inactive\nMainPID=0\n'; fi ;;
  *) if grep -qx "$1" "$TOOLS/fail" 2>/dev/null; then exit 1; fi ;;
esac)";

class SystemdUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_.Put("systemctl", kSystemctl);
    units_ = corvane::test::CaseFolder() + "/系统单元";
    ::setenv("CORVANE_SYSTEMD_UNIT_FOLDER", units_.c_str(), 1);
    ::setenv("CORVANE_INIT_SYSTEM", "systemd", 1);
  }
  void TearDown() override {
    ::unsetenv("CORVANE_SYSTEMD_UNIT_FOLDER");
    ::unsetenv("CORVANE_INIT_SYSTEM");
  }

  void PutUnit(const std::string& name, const std::string& fileState, const std::string& activeState,
               const std::string& pid = "0") {
    tools_.Write(name + ".service.show", "LoadState=loaded\nUnitFileState=" + fileState +
                                             "\nActiveState=" + activeState + "\nMainPID=" + pid + "\n");
  }

  std::string ReadUnit(const std::string& name) {
    std::ifstream in(units_ + "/" + name + ".service");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  corvane::test::StandInTools tools_;
  std::string units_;
};

TEST_F(SystemdUnitsTest, OpensOnlyUnitsSystemdHasLoaded) {
  PutUnit("VeskUpdate", "enabled", "active");
  ServiceHandle handle;
  EXPECT_TRUE(Services::Keeper().Open("VeskUpdate", handle));
  EXPECT_EQ(handle.name, "VeskUpdate");
  EXPECT_FALSE(Services::Keeper().Open("veskupdate-nginx", handle));
  // No unit name: systemctl is not even asked.
  const size_t asked = tools_.Calls("systemctl").size();
  EXPECT_FALSE(Services::Keeper().Open("课堂服务", handle));
  EXPECT_FALSE(Services::Keeper().Open("a b", handle));
  EXPECT_FALSE(Services::Keeper().Open("../x", handle));
  EXPECT_EQ(tools_.Calls("systemctl").size(), asked);
}

TEST_F(SystemdUnitsTest, ReadsStatesAndStartTypesAsSystemdNamesThem) {
  struct Case {
    const char* fileState;
    const char* activeState;
    bool typeRead;
    ServiceStartType startType;
    bool stateRead;
    ServiceState state;
  };
  const Case cases[] = {
      {"enabled", "active", true, ServiceStartType::Automatic, true, ServiceState::Running},
      {"enabled-runtime", "reloading", true, ServiceStartType::Automatic, true, ServiceState::Running},
      {"disabled", "inactive", true, ServiceStartType::Manual, true, ServiceState::Stopped},
      {"static", "failed", true, ServiceStartType::Manual, true, ServiceState::Stopped},
      {"masked", "activating", true, ServiceStartType::Disabled, true, ServiceState::StartPending},
      {"indirect", "deactivating", true, ServiceStartType::Manual, true, ServiceState::StopPending},
      {"bad", "maintenance", false, ServiceStartType::Boot, false, ServiceState::Paused},
      {"", "", false, ServiceStartType::Boot, false, ServiceState::Paused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fileState) + "/" + c.activeState);
    PutUnit("cups", c.fileState, c.activeState);
    ServiceHandle handle;
    ASSERT_TRUE(Services::Keeper().Open("cups", handle));
    ServiceStartType startType = ServiceStartType::Boot;
    EXPECT_EQ(Services::Keeper().QueryStartType(handle, startType), c.typeRead);
    EXPECT_EQ(startType, c.startType);
    ServiceStatus status;
    status.state = ServiceState::Paused;
    EXPECT_EQ(Services::Keeper().QueryStatus(handle, status), c.stateRead);
    EXPECT_EQ(status.state, c.state);
  }
}

TEST_F(SystemdUnitsTest, ChangesStartTypesAndStartsThroughSystemctl) {
  PutUnit("cups", "masked", "inactive", "4242");
  ServiceHandle handle;
  ASSERT_TRUE(Services::Keeper().Open("cups", handle));
  ASSERT_TRUE(Services::Keeper().ChangeStartType(handle, ServiceStartType::Automatic));
  ASSERT_TRUE(Services::Keeper().ChangeStartType(handle, ServiceStartType::Manual));
  ASSERT_TRUE(Services::Keeper().ChangeStartType(handle, ServiceStartType::Disabled));
  ASSERT_TRUE(Services::Keeper().Start(handle));
  pid_t pid = 0;
  ASSERT_TRUE(Services::Keeper().QueryPid(handle, pid));
  EXPECT_EQ(pid, 4242);
  std::vector<std::string> changes;
  for (const std::string& call : tools_.Calls("systemctl")) {
    if (call.rfind("show ", 0) != 0) {
      changes.push_back(call);
    }
  }
  EXPECT_EQ(changes,
            (std::vector<std::string>{"unmask -- cups.service", "enable -- cups.service", "unmask -- cups.service",
                                      "disable -- cups.service", "mask -- cups.service", "start -- cups.service"}));
  tools_.Write("fail", "start\n");
  EXPECT_FALSE(Services::Keeper().Start(handle));
}

TEST_F(SystemdUnitsTest, CreateWritesAUnitThatStartsAtBoot) {
  ServiceHandle handle;
  ASSERT_TRUE(Services::Keeper().Create("VeskUpdate", "VeskUpdate", "/opt/课堂/Corvane_3.1.0.0/VeskUpdate",
                               ServiceStartType::Automatic, handle));
  ASSERT_TRUE(Services::Keeper().ChangeDescription(handle, "VeskUpdate QZM Controller Service"));
  const std::string unit = ReadUnit("VeskUpdate");
  EXPECT_NE(unit.find("\nExecStart=\"/opt/课堂/Corvane_3.1.0.0/VeskUpdate\"\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Description=VeskUpdate QZM Controller Service\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("\n[Install]\nWantedBy=multi-user.target\n"), std::string::npos) << unit;
  EXPECT_EQ(tools_.Calls("systemctl"),
            (std::vector<std::string>{"show --property=LoadState,UnitFileState,ActiveState,MainPID -- "
                                      "VeskUpdate.service",
                                      "daemon-reload", "enable -- VeskUpdate.service", "daemon-reload"}));
  struct stat file {};
  ASSERT_EQ(::stat((units_ + "/VeskUpdate.service").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0644u);
}

TEST_F(SystemdUnitsTest, CreateRefusesWhatAUnitCannotHoldAndUnitsThatExist) {
  PutUnit("VeskUpdate", "enabled", "active");
  ServiceHandle handle;
  EXPECT_FALSE(
      Services::Keeper().Create("VeskUpdate", "VeskUpdate", "/opt/VeskUpdate", ServiceStartType::Automatic, handle));
  EXPECT_FALSE(
      Services::Keeper().Create("更新服务", "更新服务", "/opt/VeskUpdate", ServiceStartType::Automatic, handle));
  for (const char* path : {"VeskUpdate", "/opt/a\"b", "/opt/a\\b", "/opt/a\nExecStartPre=/bin/sh", ""}) {
    EXPECT_FALSE(Services::Keeper().Create("Other", "Other", path, ServiceStartType::Automatic, handle)) << path;
  }
  EXPECT_FALSE(Services::Keeper().Create("Other", "a\n[Service]", "/opt/x", ServiceStartType::Automatic, handle));
  EXPECT_FALSE(std::filesystem::exists(units_ + "/VeskUpdate.service"));
  EXPECT_FALSE(std::filesystem::exists(units_ + "/Other.service"));
  // The unit's own escapes stay literal in the path.
  EXPECT_NE(SystemdUnits::UnitText("x", "/opt/100%/$HOME").find("ExecStart=\"/opt/100%%/$$HOME\"\n"),
            std::string::npos);
}

TEST_F(SystemdUnitsTest, AUnitSystemdDidNotTakeIsRemovedAgain) {
  for (const char* failing : {"daemon-reload", "enable"}) {
    SCOPED_TRACE(failing);
    tools_.Write("fail", std::string(failing) + "\n");
    ServiceHandle handle;
    EXPECT_FALSE(
        Services::Keeper().Create("VeskUpdate", "VeskUpdate", "/opt/VeskUpdate", ServiceStartType::Automatic, handle));
    EXPECT_FALSE(std::filesystem::exists(units_ + "/VeskUpdate.service"));
  }
  // A manual unit is not enabled.
  tools_.Write("fail", "enable\n");
  ServiceHandle handle;
  EXPECT_TRUE(
      Services::Keeper().Create("VeskUpdate", "VeskUpdate", "/opt/VeskUpdate", ServiceStartType::Manual, handle));
}

// The unit as systemd itself reads it, where systemd-analyze is installed: it must load, and its
// hardening must keep the exposure well below an unhardened unit's (9.6).
TEST_F(SystemdUnitsTest, SystemdAcceptsTheUnitAndFindsItHardened) {
  const char* analyze = "/usr/bin/systemd-analyze";
  if (::access(analyze, X_OK) != 0) {
    GTEST_SKIP() << "systemd-analyze is not installed";
  }
  const std::string program = corvane::test::CaseFolder() + "/更新/VeskUpdate";
  std::filesystem::create_directories(std::filesystem::path(program).parent_path());
  std::filesystem::copy_file("/bin/true", program);
  const std::string file = corvane::test::CaseFolder() + "/VeskUpdate.service";
  std::ofstream(file) << SystemdUnits::UnitText("VeskUpdate QZM Controller Service", program);
  const std::string quiet = " >/dev/null 2>" + corvane::test::CaseFolder() + "/analyze.err";
  EXPECT_EQ(std::system((std::string(analyze) + " verify '" + file + "'" + quiet).c_str()), 0);
  EXPECT_EQ(
      std::system((std::string(analyze) + " security --offline=true --threshold=70 '" + file + "'" + quiet).c_str()),
      0);
}

// The package ships the update service's unit as a file of its own; it must be the unit the
// program's "-run" writes, so that both ways of installing run the service alike.
TEST_F(SystemdUnitsTest, ThePackagesUnitIsTheOneTheUpdateServiceWrites) {
  std::ifstream in(CORVANE_SOURCE_DIR "/packaging/systemd/VeskUpdate.service.in");
  ASSERT_TRUE(in);
  std::stringstream packaged;
  packaged << in.rdbuf();
  std::string text = packaged.str();
  const std::string placeholder = "@CORVANE_INSTALL_ROOT@";
  text.replace(text.find(placeholder), placeholder.size(), "/opt/tavix/Corvane");
  EXPECT_EQ(text,
            SystemdUnits::UnitText("VeskUpdate QZM Controller Service", "/opt/tavix/Corvane/VeskUpdate/VeskUpdate"));
}

}  // namespace
