#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/VersionMarker.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/systemtool/tests/StandInTool.h"
#include "platform/winmsg/WindowMessageEndpoint.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "tests/support/UpdatePackage.h"
#include "tests/support/Waiting.h"
#include "update/manager/VeskUpdateChecker.h"
#include "update/manager/VeskUpdateClientApi.h"
#include "update/manager/VeskUpdateManager.h"

namespace fs = std::filesystem;

namespace {

// What the fake update client library answers, and what it was asked.
struct FakeLibrary {
  std::mutex mutex;
  std::condition_variable released;
  bool holdRequests = false;
  int requests = 0;
  int answer = 0;
  // The request got the service's answer (an update or none).
  bool answered = true;
  int packageType = 1;
  std::string packagePath;
  std::vector<std::string> calls;
  VU_UpdateInfo* info = reinterpret_cast<VU_UpdateInfo*>(0x10);
  VU_Context* context = reinterpret_cast<VU_Context*>(0x20);

  // Back to no package and nothing asked: the fake lives as long as the process.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    holdRequests = false;
    requests = 0;
    answer = 0;
    answered = true;
    packageType = 1;
    packagePath.clear();
    calls.clear();
  }
};

FakeLibrary& Fake() {
  static FakeLibrary fake;
  return fake;
}

void Call(const std::string& text) {
  std::lock_guard<std::mutex> lock(Fake().mutex);
  Fake().calls.push_back(text);
}

int SetText(const char* name, VU_UpdateInfo*, const char* text) {
  Call(std::string(name) + "=" + text);
  return 0;
}

const VeskUpdateClientApi kFakeApi = {
    [] { Call("Initialize"); return 0; },
    [] { Call("UnInitialize"); return 0; },
    [] { Call("UpdateInfoNew"); return Fake().info; },
    [](VU_UpdateInfo*) { Call("UpdateInfoDestory"); return 0; },
    [](VU_UpdateInfo* info, const char* text) { return SetText("name", info, text); },
    [](VU_UpdateInfo* info, const char* text) { return SetText("key", info, text); },
    [](VU_UpdateInfo* info, const char* text) { return SetText("version", info, text); },
    [](VU_UpdateInfo*, int type) { Call("type=" + std::to_string(type)); return 0; },
    [](VU_UpdateInfo* info, const char* text) { return SetText("platform", info, text); },
    [](VU_UpdateInfo* info, const char* text) { return SetText("directory", info, text); },
    [](const char* key) { Call(std::string("ContextNew=") + key); return Fake().context; },
    [](VU_Context*) { Call("ContextDestroy"); return 0; },
    [](VU_Context*, VU_UpdateInfo*, char* path, int* packageType, char*) {
      FakeLibrary& fake = Fake();
      std::unique_lock<std::mutex> lock(fake.mutex);
      ++fake.requests;
      fake.released.wait(lock, [&] { return !fake.holdRequests; });
      if (fake.answer != 0) {
        std::snprintf(path, 260, "%s", fake.packagePath.c_str());
        *packageType = fake.packageType;
      }
      return fake.answer;
    },
    nullptr,
    [](VU_Context*) {
      std::lock_guard<std::mutex> lock(Fake().mutex);
      return Fake().answered ? 1 : 0;
    },
};

// The update-info file of this program for the user: in its configuration folder.
fs::path RecordPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return fs::path(config != nullptr ? config : "") / "Tavix" / fs::read_symlink("/proc/self/exe").stem() /
         "VeskUpdateInfo.txt";
}

class VeskUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_.ClearUpdateInfoFile();
    Fake().Reset();
    VeskUpdateClientApi::SetForTesting(&kFakeApi);
    platform::SetMessageBoxPresenter([](const std::wstring&, const std::wstring&) {});
    ::umask(022);
    StandInPackageManager();
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove_all(RecordPath(), ec);
    VeskUpdateClientApi::SetForTesting(nullptr);
    platform::SetYesNoPresenter(nullptr);
    platform::SetMessageBoxPresenter(nullptr);
  }

  // The program's own package "corvane" at `version`, built as its release is; without a version a
  // file that is no package. The package manager stand-ins (tools_) install it by leaving a mark.
  std::string MakePackage(const fs::path& folder, const std::string& version) {
    fs::create_directories(folder);
    std::string path = (folder / "package.deb").string();
    if (version.empty()) {
      std::ofstream(path, std::ios::binary) << "#!/bin/sh\ntouch '" << Mark() << "'\n";
    } else {
      path = corvane::test::MakeDebianPackage(folder, "corvane", version);
      EXPECT_FALSE(path.empty());
    }
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return path;
  }

  // The package manager of a machine where the program was installed from "corvane" 3.0.0.0: its
  // installation of a package leaves the mark.
  void StandInPackageManager() {
    tools_.Put("apt-get", "touch '" + Mark() + "'");
    tools_.Put("dpkg-query", "case \"$1\" in --search) printf 'corvane: %s\\n' \"$3\";; "
                             "*) echo 'installed 3.0.0.0';; esac");
    tools_.Put("dpkg", "exec /usr/bin/dpkg \"$@\"");
  }

  std::string Mark() const { return corvane::test::TestRoot() + "/package-ran"; }
  fs::path Download() const { return VeskUpdateManager::DownloadDirectory(); }
  fs::path AppFolder() const { return Download() / "appkey"; }

  bool WaitForMark() const {
    for (int i = 0; i < 500 && !fs::exists(Mark()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(Mark());
  }

  corvane::test::StandInTools tools_;
  VeskUpdateManager manager_;
};

void AnswerWithPackage(const std::string& path, int packageType) {
  std::lock_guard<std::mutex> lock(Fake().mutex);
  Fake().answer = 1;
  Fake().packageType = packageType;
  Fake().packagePath = path;
}

int Requests() {
  std::lock_guard<std::mutex> lock(Fake().mutex);
  return Fake().requests;
}

TEST_F(VeskUpdateTest, InitHandsTheProductIdentityToTheLibraryAndReleaseGivesItBack) {
  ASSERT_TRUE(manager_.Init());
  manager_.Release();
  const std::string key = CommonUtils::GetAppKey();
  EXPECT_EQ(Fake().calls,
            (std::vector<std::string>{"Initialize", "UpdateInfoNew", "name=Corvane", "key=" + key, "version=3.0.0.0",
                                      "type=0", "platform=Linux", "directory=" + CommonUtils::GetModuleDirectory(),
                                      "ContextNew=" + key, "ContextDestroy", "UpdateInfoDestory", "UnInitialize"}));
}

// Without the service nothing was checked: the about page's check says so rather than "latest".
TEST_F(VeskUpdateTest, WithoutTheUpdateServiceThereIsNeverAnUpdateAndTheCheckFails) {
  VeskUpdateClientApi::SetForTesting(nullptr);
  EXPECT_FALSE(manager_.Init());
  manager_.Release();
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(manager_.OneStep(true));
    EXPECT_TRUE(manager_.LastStepFailed());
  }
}

// "None" is what the service says; a request it never answered (gone, no answer in time) checked
// nothing, and the next check asks again.
TEST_F(VeskUpdateTest, ARequestTheServiceDidNotAnswerFailsTheCheck) {
  VeskUpdateChecker checker;
  const auto checked = [&checker] {
    checker.StartCheck();
    EXPECT_TRUE(corvane::test::PollUntil([&checker] { return checker.GetResult() != 0; }));
    return checker.GetResult();
  };
  {
    std::lock_guard<std::mutex> lock(Fake().mutex);
    Fake().answered = false;
  }
  EXPECT_EQ(checked(), 3);
  {
    std::lock_guard<std::mutex> lock(Fake().mutex);
    Fake().answered = true;
  }
  EXPECT_EQ(checked(), 2);
  EXPECT_EQ(Requests(), 2);
}

TEST_F(VeskUpdateTest, TheCheckerRecordsTheDownloadedPackageAndReportsIt) {
  const std::string package = MakePackage(AppFolder(), "3.1.0.0");
  AnswerWithPackage(package, 1);
  {
    std::lock_guard<std::mutex> lock(Fake().mutex);
    Fake().holdRequests = true;
  }
  VeskUpdateChecker checker;
  EXPECT_EQ(checker.GetResult(), 2);
  checker.StartCheck();
  EXPECT_EQ(checker.GetResult(), 0);
  for (int i = 0; i < 500 && Requests() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(checker.GetResult(), 0);
  {
    std::lock_guard<std::mutex> lock(Fake().mutex);
    Fake().holdRequests = false;
  }
  Fake().released.notify_all();
  for (int i = 0; i < 500 && checker.GetResult() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(checker.GetResult(), 1);
  EXPECT_EQ(manager_.ReadUpdateInfoFile(), package);

  checker.StartCheck();  // an update is known: no further check
  EXPECT_EQ(checker.GetResult(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Requests(), 1);
}

// The installation's folder belongs to root, where the program could record nothing beside itself
// and went on as if no update were there.
TEST_F(VeskUpdateTest, ThePackageIsRecordedForTheUserAndARecordThatCannotBeWrittenFailsTheCheck) {
  CORVANE_CASE_IN_OWN_PROCESS();
  const std::string package = MakePackage(AppFolder() / "新版本", "3.1.0.0");
  AnswerWithPackage(package, 1);
  VeskUpdateChecker checker;
  const auto checked = [&checker] {
    checker.StartCheck();
    EXPECT_TRUE(corvane::test::PollUntil([&checker] { return checker.GetResult() != 0; }));
    return checker.GetResult();
  };
  fs::remove_all(RecordPath());
  fs::create_directories(RecordPath());  // a folder in the record's place: no write can succeed
  EXPECT_EQ(checked(), 3) << "failed, not up to date";
  EXPECT_EQ(Requests(), 1);

  fs::remove_all(RecordPath());
  EXPECT_EQ(checked(), 1);
  EXPECT_EQ(Requests(), 2) << "the service is asked again";
  std::ifstream record(RecordPath(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), package);
  EXPECT_FALSE(fs::exists(CommonUtils::ResolveModulePath("VeskUpdateInfo.txt"))) << "nothing beside the program";
}

TEST_F(VeskUpdateTest, WhatTheServiceReportsDecidesWhatIsRecorded) {
  const std::string package = MakePackage(AppFolder(), "3.1.0.0");
  struct Case {
    const char* name;
    int answer;
    int packageType;
    bool available;
    bool recorded;
  } cases[] = {
      {"full package", 1, 1, true, true},
      {"delta package", 1, 2, false, false},
      {"no type", 1, 0, false, false},
      {"no update", 0, 1, false, false},
  };
  for (const Case& c : cases) {
    manager_.ClearUpdateInfoFile();
    AnswerWithPackage(package, c.packageType);
    Fake().answer = c.answer;
    VeskUpdateManager manager;
    EXPECT_EQ(manager.OneStep(true), c.available) << c.name;
    EXPECT_EQ(manager.ReadUpdateInfoFile(), c.recorded ? package : "") << c.name;
  }
}

TEST_F(VeskUpdateTest, AWaitingPackageIsOfferedOnlyWhenItIsAnotherVersion) {
  struct Case {
    const char* name;
    const char* version;
    bool offered;
  } cases[] = {
      {"newer", "3.1.0.0", true},
      {"older", "2.9.0.0", true},
      {"same as running", "3.0.0.0", false},
      {"no version", "", false},
  };
  for (const Case& c : cases) {
    const std::string package = MakePackage(AppFolder(), c.version);
    manager_.WriteUpdateInfoFile(package);
    const int asked = Requests();
    VeskUpdateManager manager;
    EXPECT_EQ(manager.OneStep(true), c.offered) << c.name;
    EXPECT_EQ(manager.OneStep(true), c.offered) << c.name;
    if (c.offered) {
      EXPECT_EQ(Requests(), asked) << c.name << ": the service is not asked while a package waits";
      EXPECT_EQ(manager.ReadUpdateInfoFile(), package) << c.name;
    } else {
      EXPECT_EQ(Requests(), asked + 2) << c.name << ": the service is asked again";
      EXPECT_EQ(manager.ReadUpdateInfoFile(), "") << c.name;
      EXPECT_FALSE(fs::exists(AppFolder())) << c.name;
    }
  }
}

TEST_F(VeskUpdateTest, APackageThatVanishesIsLookedForAgain) {
  const std::string package = MakePackage(AppFolder(), "3.1.0.0");
  AnswerWithPackage(package, 1);
  ASSERT_TRUE(manager_.OneStep(true));
  fs::remove_all(AppFolder());
  EXPECT_FALSE(manager_.OneStep(true));
  EXPECT_EQ(Requests(), 1);
  EXPECT_FALSE(manager_.OneStep(true));  // the service reports it again, and it is still missing
  EXPECT_EQ(Requests(), 2);
}

TEST_F(VeskUpdateTest, OnlyAPackageOfTheDownloadFolderThatOnlyItsOwnerCanChangeRuns) {
  const fs::path outside = fs::path(corvane::test::TestRoot()) / "elsewhere";
  struct Case {
    const char* name;
    std::function<std::string()> prepare;
    bool runs;
  } cases[] = {
      {"in the download folder", [&] { return MakePackage(AppFolder(), "3.1.0.0"); }, true},
      {"outside", [&] { return MakePackage(outside, "3.1.0.0"); }, false},
      {"link out of the folder",
       [&] {
         const std::string target = MakePackage(outside, "3.1.0.0");
         fs::create_directories(AppFolder());
         fs::create_symlink(target, AppFolder() / "link.deb");
         return (AppFolder() / "link.deb").string();
       },
       false},
      {"dot-dot out of the folder",
       [&] {
         MakePackage(outside, "3.1.0.0");
         fs::create_directories(AppFolder());
         return (AppFolder() / ".." / ".." / ".." / ".." / ".." / ".." / "elsewhere" / "package.deb").string();
       },
       false},
      {"writable by others",
       [&] {
         const std::string path = MakePackage(AppFolder(), "3.1.0.0");
         fs::permissions(path, fs::perms::others_write, fs::perm_options::add);
         return path;
       },
       false},
      {"folder writable by its group",
       [&] {
         const std::string path = MakePackage(AppFolder(), "3.1.0.0");
         fs::permissions(AppFolder(), fs::perms::group_write, fs::perm_options::add);
         return path;
       },
       false},
      {"missing", [&] { return (AppFolder() / "none.deb").string(); }, false},
      // Root starts no downloaded file as a program.
      {"a program, not a package", [&] { return MakePackage(AppFolder(), ""); }, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(Download());
    fs::remove_all(outside);
    fs::remove(Mark());
    fs::create_directories(Download());
    fs::permissions(Download(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    manager_.WriteUpdateInfoFile(c.prepare());
    EXPECT_EQ(manager_.RunPackage(), c.runs) << c.name;
    EXPECT_EQ(fs::exists(Mark()), c.runs) << c.name;
  }
}

// A "Linux" application's package is a Debian package: its version is its control's, and the
// package manager installs it, its result deciding (a package is no program to start).
TEST_F(VeskUpdateTest, ADebianPackageTellsItsVersionAndIsInstalledThroughThePackageManager) {
  if (::access("/usr/bin/dpkg-deb", X_OK) != 0) {
    GTEST_SKIP() << "dpkg-deb is not installed";
  }
  const fs::path tree = fs::path(corvane::test::TestRoot()) / "树";
  fs::create_directories(tree / "DEBIAN");
  std::ofstream(tree / "DEBIAN" / "control")
      << "Package: corvane\nVersion: 3.1.0.0\nArchitecture: all\nMaintainer: T <t@t.invalid>\nDescription: t\n";
  fs::create_directories(AppFolder());
  const std::string package = (AppFolder() / "3.1.0.0.deb").string();
  ASSERT_EQ(std::system(("dpkg-deb --build --root-owner-group '" + tree.string() + "' '" + package +
                         "' >/dev/null 2>&1").c_str()),
            0);
  manager_.WriteUpdateInfoFile(package);
  EXPECT_EQ(manager_.GetPackageVersion(), "3.1.0.0");
  VeskUpdateManager manager;
  EXPECT_TRUE(manager.OneStep(true)) << "another version than the running one waits";

  corvane::test::StandInTools tools;
  tools.Put("apt-get", "exit \"$(cat \"$TOOLS/status\" 2>/dev/null || echo 0)\"");
  // This program was installed from the package "corvane", at 3.0.0.0.
  tools.Put("dpkg-query", "case \"$1\" in --search) printf '%s: %s\\n' \"$(cat \"$TOOLS/owner\")\" \"$3\";; "
                          "*) cat \"$TOOLS/installed\";; esac");
  tools.Put("dpkg", "exec /usr/bin/dpkg \"$@\"");
  tools.Write("owner", "corvane");
  tools.Write("installed", "installed 3.0.0.0");
  EXPECT_TRUE(manager_.RunPackage());
  ASSERT_EQ(tools.Calls("apt-get").size(), 1u);
  EXPECT_EQ(tools.Calls("apt-get")[0].rfind("install --yes ", 0), 0u);
  EXPECT_NE(tools.Calls("apt-get")[0].find(" " + package), std::string::npos);
  tools.Write("status", "100\n");
  EXPECT_FALSE(manager_.RunPackage()) << "a failed installation is no update";

  // Whoever put it in the download folder: only a later version of the program's own package.
  tools.Write("status", "0\n");
  const struct {
    const char* name;
    const char* owner;
    const char* installed;
  } refused[] = {
      {"another package than the program's", "corvane-tools", "installed 3.0.0.0"},
      {"no later than the installed version", "corvane", "installed 3.1.0.0"},
      {"a program installed from no package", "", ""},
  };
  for (const auto& c : refused) {
    tools.Write("owner", c.owner);
    tools.Write("installed", c.installed);
    tools.Write("apt-get.calls", "");
    EXPECT_FALSE(manager_.RunPackage()) << c.name;
    EXPECT_TRUE(tools.Calls("apt-get").empty()) << c.name;
  }
}

TEST_F(VeskUpdateTest, AFolderOutsideTheDownloadFolderIsNeverRemoved) {
  const fs::path outside = fs::path(corvane::test::TestRoot()) / "documents";
  const std::string package = MakePackage(outside, "3.0.0.0");  // the running version: would be removed
  manager_.WriteUpdateInfoFile(package);
  EXPECT_FALSE(manager_.OneStep(true));
  EXPECT_TRUE(fs::exists(package));
  EXPECT_EQ(manager_.ReadUpdateInfoFile(), "");
}

TEST_F(VeskUpdateTest, ThePromptAsksOnceAtATimeAndNoLeavesThePackageWaiting) {
  platform::WindowMessageEndpoint mainWindow;
  ASSERT_TRUE(mainWindow.Open("Qt5QWindowIcon", "Corvane", [](const platform::WindowMessage&) {}));
  const std::string package = MakePackage(AppFolder(), "3.1.0.0");
  manager_.WriteUpdateInfoFile(package);
  int asked = 0;
  platform::SetYesNoPresenter([&](const std::wstring&, const std::wstring&) {
    ++asked;
    return false;
  });

  EXPECT_FALSE(manager_.OneStep(false));
  EXPECT_EQ(asked, 1);
  {
    platform::NamedMutex other;  // another process shows the offer
    ASSERT_TRUE(other.Create("UpdateNotice"));
    EXPECT_FALSE(manager_.OneStep(false));
    EXPECT_EQ(asked, 1);
  }
  EXPECT_FALSE(manager_.OneStep(false));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(manager_.OneStep(true));
  EXPECT_FALSE(fs::exists(Mark()));
}

TEST_F(VeskUpdateTest, YesToAPackageThatMayNotRunKeepsTheProcessAndForgetsThePackage) {
  platform::WindowMessageEndpoint mainWindow;
  ASSERT_TRUE(mainWindow.Open("Qt5QWindowIcon", "Corvane", [](const platform::WindowMessage&) {}));
  const std::string package = MakePackage(fs::path(corvane::test::TestRoot()) / "elsewhere", "3.1.0.0");
  manager_.WriteUpdateInfoFile(package);
  platform::SetYesNoPresenter([](const std::wstring&, const std::wstring&) { return true; });
  EXPECT_FALSE(manager_.OneStep(false));
  EXPECT_EQ(manager_.ReadUpdateInfoFile(), "");
  EXPECT_FALSE(fs::exists(Mark()));
  EXPECT_TRUE(fs::exists(package));
}

TEST_F(VeskUpdateTest, TheInstallCommandRunsOnlyARecordedPackageThatMayRun) {
  EXPECT_FALSE(manager_.HandleStep()) << "nothing recorded";
  manager_.WriteUpdateInfoFile((AppFolder() / "gone.deb").string());
  EXPECT_FALSE(manager_.HandleStep()) << "the recorded package is missing";
  const std::string outside = MakePackage(fs::path(corvane::test::TestRoot()) / "别处", "3.1.0.0");
  manager_.WriteUpdateInfoFile(outside);
  EXPECT_FALSE(manager_.HandleStep()) << "outside the download folder";
  const std::string shared = MakePackage(AppFolder(), "3.1.0.0");
  fs::permissions(shared, fs::perms::group_write, fs::perm_options::add);
  manager_.WriteUpdateInfoFile(shared);
  EXPECT_FALSE(manager_.HandleStep()) << "writable by its group";
  EXPECT_FALSE(fs::exists(Mark()));
}

// The exit status of a waited-for process: its code, or 128 and the signal that ended it.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Runs `body` in a PID namespace of its own, with a /proc of its own, and ends this process with the
// body's exit status once every process of the namespace has ended, the package the body started
// among them. For the inside of a death test; needs root.
[[noreturn]] void ExitFromOwnPidNamespace(const std::function<void()>& body) {
  if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
    std::_Exit(120);
  }
  const pid_t first = ::fork();
  if (first == 0) {
    // The namespace's first process: it mounts the namespace's /proc, runs the body in a child and,
    // as an init does, waits for every process left behind (the package the body started).
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
      std::_Exit(121);
    }
    const pid_t worker = ::fork();
    if (worker == 0) {
      body();
      std::_Exit(122);
    }
    int status = 0;
    int workerStatus = 0;
    for (pid_t ended; (ended = ::wait(&status)) > 0;) {
      workerStatus = ended == worker ? status : workerStatus;
    }
    std::_Exit(ExitCode(workerStatus));
  }
  int status = 0;
  ::waitpid(first, &status, 0);
  std::_Exit(ExitCode(status));
}

TEST_F(VeskUpdateTest, TheInstallCommandInstallsThePackageAndEndsTheProcess) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root for a PID namespace of its own";
  }
  manager_.WriteUpdateInfoFile(MakePackage(AppFolder() / "版本", "3.1.0.0"));
  EXPECT_EXIT(ExitFromOwnPidNamespace([this] { manager_.HandleStep(); }), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(WaitForMark());
}

}  // namespace
