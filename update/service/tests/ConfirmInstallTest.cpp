#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/identity/MD5.h"
#include "platform/systemtool/tests/StandInTool.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/endpoints/UptodateServerBase.h"
#include "update/service/packages/DownloadThreads.h"
#include "update/service/tests/ServiceTestData.h"
#include "update/service/tests/SigningKey.h"
#include "update/service/tests/UpdateCloud.h"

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

size_t ReadLines(const fs::path& path) {
  std::ifstream in(path);
  size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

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

// With a package key set, an installer runs only while the signature kept beside it holds, one
// downloaded before the key was set too; and no package older than the installed version is
// installed, however well signed.
TEST_F(ConfirmInstallTest, OnlyASignedPackageNoOlderThanTheInstalledOneIsInstalled) {
  const corvane::test::SigningKey key(corvane::test::CaseFolder() + "/发布者密钥");
  const corvane::test::SigningKey stranger(corvane::test::CaseFolder() + "/陌生密钥");
  ASSERT_TRUE(key.Made() && stranger.Made());
  const fs::path ran = corvane::test::CaseFolder() + "/ran";
  const std::string installerText = "#!/bin/sh\necho ran >> '" + ran.string() + "'\n# 安装 1.1\n";
  const fs::path installer = fs::path(AppConfigFile::AppDownloadFolder(kTestAppKey)) / "1.1.exe";
  // As a download leaves it: a refused one is removed.
  const auto putInPlace = [&](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << installerText;
    return ::chmod(path.c_str(), 0755) == 0;
  };
  Owner("IsDeltaUpdate", "false");
  Owner("MD5", MD5(installerText).ToString());
  struct Case {
    const char* name;
    bool keySet;
    const corvane::test::SigningKey* signer;
    const char* installedVersion;
    bool installed;
  } cases[] = {
      {"no key: an unsigned installer", false, nullptr, "1.0", true},
      {"a key set after the download, no signature kept", true, nullptr, "1.0", false},
      {"a signature of another key", true, &stranger, "1.0", false},
      {"signed with the key", true, &key, "1.0", true},
      {"signed, but older than the installed version", true, &key, "2.0", false},
      {"no key: older than the installed version", false, nullptr, "1.1.0.1", false},
  };
  size_t runs = 0;
  for (const Case& c : cases) {
    fs::remove(installer.string() + ".sig");
    ASSERT_TRUE(putInPlace(installer)) << c.name;
    if (c.signer != nullptr) {
      ASSERT_TRUE(c.signer->SignBeside(installer.string())) << c.name;
    }
    corvane::test::UpdateCloud::SetServiceSetting("PackageKeyFile", c.keySet ? key.PublicKeyFile() : "");
    Owner("VersionBak", c.installedVersion);
    EXPECT_EQ(Confirm(kTestAppKey), c.installed) << c.name;
    EXPECT_EQ(fs::exists(installer), c.installed) << c.name << ": a refused file is kept";
    runs += c.installed ? 1 : 0;
    EXPECT_TRUE(corvane::test::PollUntil([&] { return ReadLines(ran) == runs; })) << c.name;
  }
  EXPECT_EQ(ReadLines(ran), runs) << "no installer that was refused ran";

  // The same signed script for a Linux record, kept under a package's name or its own: a Linux
  // record installs a Debian package and nothing else.
  corvane::test::UpdateCloud::SetServiceSetting("PackageKeyFile", key.PublicKeyFile());
  const fs::path disguised = installer.parent_path() / "1.1.deb";
  Owner("VersionBak", "1.0");
  for (const auto& [platform, named] : {std::pair<const char*, const char*>{"Linux", ""}, {"Windows", "corvane"}}) {
    Owner("Platform", platform);
    Owner("DebianPackage", named);
    for (const fs::path& kept : {installer, disguised}) {
      ASSERT_TRUE(putInPlace(kept) && key.SignBeside(kept.string()));
    }
    EXPECT_FALSE(Confirm(kTestAppKey)) << "a script for a " << platform << " record naming \"" << named << "\"";
    EXPECT_EQ(ReadLines(ran), runs) << "the script ran as root";
    EXPECT_FALSE(fs::exists(std::string(platform) == "Linux" ? disguised : installer)) << "the refused file is kept";
  }
  Owner("Platform", "Windows");
  Owner("DebianPackage", "");

  // A delta to an older version runs neither script.
  corvane::test::UpdateCloud::SetServiceSetting("PackageKeyFile", "");
  Owner("IsDeltaUpdate", "true");
  Owner("VersionBak", "2.0");
  WriteScript(installDir_ / "2.0" / "DelatUpdateUninstall.bat", 0);
  WriteScript(installDir_ / "1.1" / "DelatUpdateInstall.bat", 0);
  EXPECT_FALSE(Confirm(kTestAppKey));
  EXPECT_EQ(AppConfigFile::GetOwnerVersionBak(configFile_), "2.0");
}

// A Debian package the package manager installs as root: only for root's own registration, only
// the package that registration names, at exactly the offered version, later than the installed one.
TEST_F(ConfirmInstallTest, OnlyTheRegisteredDebianPackageAtTheOfferedLaterVersionIsInstalled) {
  if (::access("/usr/bin/dpkg-deb", X_OK) != 0 || ::access("/usr/bin/dpkg", X_OK) != 0) {
    GTEST_SKIP() << "dpkg is not installed";
  }
  constexpr uid_t kTeacher = 1000;
  corvane::test::StandInTools tools;
  tools.Put("apt-get", "exit 0");
  tools.Put("dpkg-query", "cat \"$TOOLS/installed\" 2>/dev/null || exit 1");
  tools.Put("dpkg", "exec /usr/bin/dpkg \"$@\"");
  const fs::path package = fs::path(AppConfigFile::AppDownloadFolder(kTestAppKey)) / "1.1.deb";
  const fs::path tree = corvane::test::CaseFolder() + "/包";
  struct Case {
    const char* name;
    std::string registeredBy, named, control, controlVersion, dpkgSays;
    bool installs;
  };
  const Case cases[] = {
      {"root's registration, its package at the offered version", "0", "corvane", "corvane", "1.1", "", true},
      {"later than the installed package", "0", "corvane", "corvane", "1.1", "installed 1.0.9", true},
      {"a record a user registered", std::to_string(kTeacher), "corvane", "corvane", "1.1", "", false},
      {"a record that names no package", "0", "", "corvane", "1.1", "", false},
      {"a package of another name", "0", "corvane", "redu5-notours", "1.1", "", false},
      {"another version than offered", "0", "corvane", "corvane", "0.1", "", false},
      {"no later than the installed package", "0", "corvane", "corvane", "1.1", "installed 1.1", false},
  };
  for (const Case& c : cases) {
    fs::remove_all(tree);
    fs::create_directories(tree / "DEBIAN");
    std::ofstream(tree / "DEBIAN" / "control") << "Package: " << c.control << "\nVersion: " << c.controlVersion
                                               << "\nArchitecture: all\nMaintainer: T <t@t.invalid>\n"
                                                  "Description: 课件\n";
    fs::create_directories(package.parent_path());
    ASSERT_EQ(std::system(("dpkg-deb --build --root-owner-group '" + tree.string() + "' '" + package.string() +
                           "' >/dev/null 2>&1").c_str()),
              0);
    std::ifstream in(package, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(AppConfigFile::SetIniValues(configFile_,
                                            {{"Owner", "IsDeltaUpdate", "false"},
                                             {"Owner", "Platform", "Linux"},
                                             {"Owner", "MD5", MD5(bytes).ToString()},
                                             {"Owner", "RegisteredBy", c.registeredBy},
                                             {"Owner", "DebianPackage", c.named}},
                                            {}));
    tools.Write("installed", c.dpkgSays);
    tools.Write("apt-get.calls", "");
    EXPECT_EQ(Confirm(kTestAppKey, c.registeredBy == "0" ? 0 : kTeacher), c.installs) << c.name;
    if (c.installs) {
      EXPECT_TRUE(corvane::test::PollUntil([&] { return tools.Calls("apt-get").size() == 1; })) << c.name;
    } else {
      EXPECT_TRUE(tools.Calls("apt-get").empty()) << c.name;
    }
  }
}

}  // namespace
