#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/TestRoot.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/AppConfigFile.h"
#include "update/service/DownloadThreads.h"
#include "update/service/UptodateServerBase.h"
#include "update/service/tests/ServiceTestData.h"

namespace fs = std::filesystem;
using corvane::test::kTestAppKey;
using veskupdate::server::app::ConfirmMessage;

namespace {

// The request logic with its answers kept instead of sent.
class RecordingServer : public UptodateServerBase {
 public:
  using UptodateServerBase::UptodateServerBase;
  bool SendData(const std::string& identity, const char* data, size_t length, const std::string& command) override {
    sent.push_back({identity, command, std::string(data, length)});
    return true;
  }
  struct Sent {
    std::string identity, command, payload;
  };
  std::vector<Sent> sent;
};

void WriteScript(const fs::path& path, int exitCode) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "exit " << exitCode << "\n";
}

class ConfirmInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(UpdateFolders::ConfigDirectory());
    configFile_ = AppConfigFile::ConfigFilePath(kTestAppKey);
    fs::remove(configFile_);
    installDir_ = corvane::test::CaseFolder() + "/安装";
    fs::create_directories(installDir_);
    Owner("AppKey", kTestAppKey);
    Owner("VersionBak", "1.0");
    Owner("Version", "1.1");
    Owner("InstallDir", installDir_.string());
    Owner("IsDeltaUpdate", "TRUE");
  }
  void Owner(const std::string& key, const std::string& value) {
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(configFile_, key, value));
  }
  // The reply's updateConfirm, after one confirm of `appKey`.
  bool Confirm(const std::string& appKey, uid_t peer = 0) {
    ConfirmMessage confirm;
    confirm.set_updateconfirm(true);
    confirm.set_appkey(appKey);
    server_.sent.clear();
    server_.HandleUpdateConfirmMessage("身份", ProtocolMessage::Serialize(confirm), peer);
    EXPECT_EQ(server_.sent.size(), 1u);
    if (server_.sent.size() != 1) return false;
    EXPECT_EQ(server_.sent[0].identity, "身份");
    EXPECT_EQ(server_.sent[0].command, UpdateCommands::UPDATE_CMD_CONFIRM_REP);
    ConfirmMessage answer;
    ProtocolMessage::Parse(server_.sent[0].payload, answer);
    EXPECT_EQ(answer.appkey(), appKey);
    return answer.updateconfirm();
  }

  DownloadThreads downloads_{[](const std::string&) {}};
  RecordingServer server_{downloads_};
  std::string configFile_;
  fs::path installDir_;
};

TEST_F(ConfirmInstallTest, ADeltaConfirmReportsWhetherBothScriptsSucceeded) {
  struct Case {
    const char* name;
    int uninstallExit;  // -1: no script
    int installExit;
    bool installed;
  };
  const Case cases[] = {
      {"both scripts missing", -1, -1, false},
      {"install script missing", 0, -1, false},
      {"uninstall fails", 1, 0, false},
      {"install fails", 0, 3, false},
      {"both succeed", 0, 0, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(installDir_ / "1.0");
    fs::remove_all(installDir_ / "1.1");
    Owner("VersionBak", "1.0");
    if (c.uninstallExit >= 0) WriteScript(installDir_ / "1.0" / "DelatUpdateUninstall.bat", c.uninstallExit);
    if (c.installExit >= 0) WriteScript(installDir_ / "1.1" / "DelatUpdateInstall.bat", c.installExit);
    EXPECT_EQ(Confirm(kTestAppKey), c.installed) << c.name;
    EXPECT_EQ(AppConfigFile::GetOwnerVersionBak(configFile_), c.installed ? "1.1" : "1.0") << c.name;
  }
}

// A confirm runs scripts as root: only for the record's own user or root, and only scripts no
// other user could have written.
TEST_F(ConfirmInstallTest, OnlyTheRecordsUserOrRootConfirmsAndNoScriptOthersCouldWriteRuns) {
  constexpr uid_t kTeacher = 1000;
  constexpr uid_t kStudent = 65534;
  const fs::path ran = corvane::test::CaseFolder() + "/ran";
  struct Case {
    const char* name;
    uid_t registeredBy, peer;
    mode_t scriptMode;
    bool installed;
  };
  const Case cases[] = {
      {"the record's user", kTeacher, kTeacher, 0755, true},
      {"root", kTeacher, 0, 0755, true},
      {"another user", kTeacher, kStudent, 0755, false},
      {"a script others may write", kTeacher, kTeacher, 0777, false},
  };
  for (const Case& c : cases) {
    fs::remove(ran);
    Owner("VersionBak", "1.0");
    Owner("RegisteredBy", std::to_string(c.registeredBy));
    for (const fs::path& script :
         {installDir_ / "1.0" / "DelatUpdateUninstall.bat", installDir_ / "1.1" / "DelatUpdateInstall.bat"}) {
      fs::create_directories(script.parent_path());
      std::ofstream(script) << "echo ran >> '" << ran.string() << "'\n";
      ASSERT_EQ(::chmod(script.c_str(), c.scriptMode), 0);
    }
    EXPECT_EQ(Confirm(kTestAppKey, c.peer), c.installed) << c.name;
    EXPECT_EQ(fs::exists(ran), c.installed) << c.name;
    EXPECT_EQ(AppConfigFile::GetOwnerVersionBak(configFile_), c.installed ? "1.1" : "1.0") << c.name;
  }
}

TEST_F(ConfirmInstallTest, AConfirmOfNoKeyOrWithoutAPackageIsFalse) {
  Owner("IsDeltaUpdate", "false");
  for (const std::string& key : {std::string("../../x"), std::string("a/b"), std::string(kTestAppKey) + "0",
                                std::string(), std::string(kTestAppKey)}) {
    EXPECT_FALSE(Confirm(key)) << key;
  }
  EXPECT_FALSE(fs::exists(UpdateFolders::DownloadDirectory() + "/x"));
}

TEST_F(ConfirmInstallTest, ADeclinedConfirmIsNotAnswered) {
  ConfirmMessage confirm;
  confirm.set_updateconfirm(false);
  confirm.set_appkey(kTestAppKey);
  server_.HandleUpdateConfirmMessage("身份", ProtocolMessage::Serialize(confirm), 0);
  server_.HandleUpdateConfirmMessage("身份", "\xff\xff not a message", 0);
  EXPECT_TRUE(server_.sent.empty());
}

}  // namespace
