#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ini/IniFile.h"
#include "platform/servicecontrol/ServiceTable.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

using platform::IniFile;
using platform::ServiceHandle;
using platform::ServiceStartType;
using platform::ServiceState;
using platform::ServiceStatus;
using platform::ServiceTable;

namespace {

void PutService(const std::string& name, const std::string& startType, const std::string& state) {
  std::filesystem::create_directories(std::filesystem::path(ServiceTable::TableFile()).parent_path());
  IniFile::DeleteSection(ServiceTable::TableFile(), name);
  ASSERT_TRUE(IniFile::WriteString(ServiceTable::TableFile(), name, "StartType", startType));
  ASSERT_TRUE(IniFile::WriteString(ServiceTable::TableFile(), name, "State", state));
}

TEST(ServiceTableTest, OpensByNameWithoutRegardToCase) {
  PutService("Winmgmt", "auto", "running");
  ServiceHandle handle;
  ASSERT_TRUE(ServiceTable().Open("WINMGMT", handle));
  EXPECT_EQ(handle.name, "Winmgmt");
  EXPECT_FALSE(ServiceTable().Open("Winmgm", handle));
  EXPECT_FALSE(ServiceTable().Open("服务", handle));
}

TEST(ServiceTableTest, ChangingTheStartTypeKeepsTheState) {
  PutService("Spooler", "disabled", "stopped");
  IniFile::WriteString(ServiceTable::TableFile(), "Spooler", "WaitHint", "3000");
  ServiceHandle handle;
  ASSERT_TRUE(ServiceTable().Open("Spooler", handle));
  ASSERT_TRUE(ServiceTable().ChangeStartType(handle, ServiceStartType::Automatic));
  ServiceStartType startType;
  ASSERT_TRUE(ServiceTable().QueryStartType(handle, startType));
  EXPECT_EQ(startType, ServiceStartType::Automatic);
  ServiceStatus status;
  ASSERT_TRUE(ServiceTable().QueryStatus(handle, status));
  EXPECT_EQ(status.state, ServiceState::Stopped);
  EXPECT_EQ(status.waitHintMs, 3000u);
  EXPECT_EQ(status.checkPoint, 0u);
}

TEST(ServiceTableTest, StartRunsOnlyAStoppedServiceThatMayStart) {
  struct Case {
    const char* startType;
    const char* state;
    bool starts;
    ServiceState after;
  };
  const Case cases[] = {
      {"demand", "stopped", true, ServiceState::Running},
      {"auto", "stopped", true, ServiceState::Running},
      {"disabled", "stopped", false, ServiceState::Stopped},
      {"auto", "running", false, ServiceState::Running},
      {"auto", "stop_pending", false, ServiceState::StopPending},
  };
  for (const Case& c : cases) {
    PutService("Audiosrv", c.startType, c.state);
    ServiceHandle handle;
    ASSERT_TRUE(ServiceTable().Open("Audiosrv", handle));
    EXPECT_EQ(ServiceTable().Start(handle), c.starts) << c.startType << " " << c.state;
    ServiceStatus status;
    ASSERT_TRUE(ServiceTable().QueryStatus(handle, status));
    EXPECT_EQ(status.state, c.after) << c.startType << " " << c.state;
  }
}

TEST(ServiceTableTest, UnreadableValuesFailTheQueryThatNeedsThem) {
  const std::pair<const char*, const char*> bad[] = {
      {"StartType", "automatic"}, {"State", "RUNNING"}, {"WaitHint", "-5"}, {"CheckPoint", "12345678901234"},
      {"WaitHint", ""},
  };
  for (const auto& [key, value] : bad) {
    PutService("Dhcp", "auto", "stopped");
    ASSERT_TRUE(IniFile::WriteString(ServiceTable::TableFile(), "Dhcp", key, value));
    ServiceHandle handle;
    ASSERT_TRUE(ServiceTable().Open("Dhcp", handle));
    ServiceStartType startType;
    ServiceStatus status;
    const bool readable =
        ServiceTable().QueryStartType(handle, startType) && ServiceTable().QueryStatus(handle, status);
    EXPECT_FALSE(readable) << key << "=" << value;
    EXPECT_FALSE(ServiceTable().Start(handle)) << key << "=" << value;
  }
}

TEST(ServiceTableTest, CreateRefusesATakenNameAndAProgramWithoutAbsolutePath) {
  ServiceHandle handle;
  ASSERT_TRUE(
      ServiceTable().Create("更新服务", "更新服务", "/usr/bin/true", ServiceStartType::Automatic, handle));
  ServiceStartType startType;
  ServiceStatus status;
  ASSERT_TRUE(ServiceTable().QueryStartType(handle, startType));
  ASSERT_TRUE(ServiceTable().QueryStatus(handle, status));
  EXPECT_EQ(startType, ServiceStartType::Automatic);
  EXPECT_EQ(status.state, ServiceState::Stopped);
  ASSERT_TRUE(ServiceTable().ChangeDescription(handle, "说明"));

  const struct {
    const char* name;
    const char* program;
  } refused[] = {{"更新服务", "/usr/bin/false"}, {"Spooler2", "bin/true"}, {"Spooler3", ""}, {"", "/usr/bin/true"}};
  for (const auto& c : refused) {
    ServiceHandle other;
    EXPECT_FALSE(ServiceTable().Create(c.name, c.name, c.program, ServiceStartType::Manual, other)) << c.name;
  }
  std::string program;
  ASSERT_TRUE(IniFile::ReadString(ServiceTable::TableFile(), "更新服务", "ImagePath", program));
  EXPECT_EQ(program, "/usr/bin/true");
  EXPECT_FALSE(ServiceTable().Open("Spooler3", handle));
}

TEST(ServiceTableTest, StartSpawnsTheRegisteredProgramAndRecordsItsPid) {
  const std::string folder = corvane::test::CaseFolder();
  const std::string program = folder + "/服务程序";
  const std::string mark = folder + "/pid";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\necho $$ > '" << mark << ".tmp' && mv '" << mark << ".tmp' '" << mark << "'\n";
  }
  ::chmod(program.c_str(), 0755);
  ServiceHandle handle;
  ASSERT_TRUE(ServiceTable().Create("Worker", "Worker", program, ServiceStartType::Automatic, handle));
  ASSERT_TRUE(ServiceTable().Start(handle));
  ASSERT_TRUE(corvane::test::PollUntil([&] { return std::filesystem::exists(mark); }));
  std::ifstream in(mark);
  pid_t started = 0;
  in >> started;
  pid_t recorded = 0;
  ASSERT_TRUE(ServiceTable().QueryPid(handle, recorded));
  EXPECT_EQ(recorded, started);
  ServiceStatus status;
  ASSERT_TRUE(ServiceTable().QueryStatus(handle, status));
  EXPECT_EQ(status.state, ServiceState::Running);
  EXPECT_FALSE(ServiceTable().Start(handle)) << "a running service is not started twice";

  ASSERT_TRUE(ServiceTable().ReportStatus(handle, ServiceState::Stopped, 0));
  ASSERT_TRUE(ServiceTable().QueryPid(handle, recorded));
  EXPECT_EQ(recorded, 0);
}

}  // namespace
