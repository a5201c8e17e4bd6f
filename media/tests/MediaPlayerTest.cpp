#include <gtest/gtest.h>
#include <QCoreApplication>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/lang/LanguageManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "media/MediaPlayer.h"
#include "platform/msgbox/WarningBox.h"
#include "platform/text/TextCodec.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// Stands in for ffplay: writes its process id, arguments and window class to a log, then
// behaves as the recording's name says: "fails" ends with 3, "short" ends at once, "stubborn"
// ignores TERM, anything else plays until it is stopped.
constexpr char kStub[] = R"(#!/bin/sh
for last; do :; done
{ echo "pid $$"; printf 'arg %s\n' "$@"; echo "class $SDL_VIDEO_X11_WMCLASS"; } >> "$(dirname "$0")/player.log"
case "$last" in
  *fails*) exit 3 ;;
  *short*) exit 0 ;;
  *stubborn*) trap '' TERM; exec /bin/sleep 60 ;;
  *) exec /bin/sleep 60 ;;
esac
)";

bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
  for (int i = 0; i < seconds * 50; ++i) {
    if (done()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class MediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(corvane::test::TestRoot()) / "文档" / "player";
    fs::create_directories(folder_);
    const fs::path stub = folder_ / "ffplay";
    std::ofstream(stub) << kStub;
    fs::permissions(stub, fs::perms::owner_all);
    player_.SetProgramForTesting(stub.string());
    platform::SetWarningBoxPresenter([this](const std::wstring& text, const std::wstring& caption) {
      std::lock_guard<std::mutex> lock(mutex_);
      boxes_.push_back(caption + L": " + text);
    });
  }
  void TearDown() override {
    player_.Stop();
    platform::SetWarningBoxPresenter(nullptr);
  }

  std::wstring Recording(const std::string& name) {
    const fs::path path = folder_ / name;
    std::ofstream(path) << "mp4";
    return platform::TextCodec::PathToWide(path);
  }
  std::vector<std::string> Log(const std::string& kind) {
    std::ifstream log(folder_ / "player.log");
    std::vector<std::string> values;
    for (std::string line; std::getline(log, line);) {
      if (line.rfind(kind + " ", 0) == 0) {
        values.push_back(line.substr(kind.size() + 1));
      }
    }
    return values;
  }
  std::vector<std::wstring> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }

  fs::path folder_;
  MediaPlayer player_;
  std::mutex mutex_;
  std::vector<std::wstring> boxes_;
};

TEST_F(MediaPlayerTest, AnEmptyPathOrAMissingFileStartsNoPlayer) {
  player_.Play(L"");
  player_.Play(platform::TextCodec::PathToWide(folder_ / "missing.mp4"));
  // A surrogate half names no file, not even the one a replacement character would name.
  const std::wstring replaced = Recording("录像\uFFFD.mp4");
  player_.Play(replaced.substr(0, replaced.size() - 5) + static_cast<wchar_t>(0xDC00) + L".mp4");
  EXPECT_FALSE(player_.IsPlaying());
  EXPECT_FALSE(fs::exists(folder_ / "player.log"));
  player_.Stop();  // nothing to stop
}

TEST_F(MediaPlayerTest, PlaysTheFileTopmostUnderItsTitleAndClassUntilStopped) {
  const std::wstring path = Recording("课堂录像 第一节.mp4");
  EXPECT_EQ(player_.Play(path), 0);
  ASSERT_TRUE(WaitFor([&] { return Log("class").size() == 1; }));
  const std::vector<std::string> expected = {"-autoexit", "-alwaysontop", "-window_title", "Corvane_MediaPlayer",
                                             (folder_ / "课堂录像 第一节.mp4").string()};
  EXPECT_EQ(Log("arg"), expected);
  EXPECT_EQ(Log("class"), std::vector<std::string>{"Corvane_MediaPlayer_Class"});
  EXPECT_TRUE(player_.IsPlaying());
  const pid_t pid = std::stoi(Log("pid").at(0));

  player_.Stop();
  EXPECT_FALSE(player_.IsPlaying());
  EXPECT_EQ(::kill(pid, 0), -1) << "the player is ended and reaped";
  EXPECT_EQ(errno, ESRCH);
  player_.Stop();
  EXPECT_TRUE(Boxes().empty()) << "a player we stopped is no failure";
}

TEST_F(MediaPlayerTest, APlayerThatIgnoresTermIsKilled) {
  player_.Play(Recording("stubborn.mp4"));
  ASSERT_TRUE(WaitFor([&] { return Log("class").size() == 1; }));
  const pid_t pid = std::stoi(Log("pid").at(0));
  player_.Stop();
  EXPECT_FALSE(player_.IsPlaying());
  EXPECT_EQ(::kill(pid, 0), -1);
}

TEST_F(MediaPlayerTest, ASecondPlayReplacesTheFirstPlayer) {
  player_.Play(Recording("first.mp4"));
  ASSERT_TRUE(WaitFor([&] { return Log("class").size() == 1; }));
  player_.Play(Recording("second.mp4"));
  ASSERT_TRUE(WaitFor([&] { return Log("class").size() == 2; }));
  const std::vector<std::string> pids = Log("pid");
  EXPECT_EQ(::kill(std::stoi(pids[0]), 0), -1) << "the first player is gone";
  EXPECT_EQ(::kill(std::stoi(pids[1]), 0), 0) << "the second one plays";
  EXPECT_EQ(Log("arg").back(), (folder_ / "second.mp4").string());
}

TEST_F(MediaPlayerTest, HowThePlayerEndsDecidesTheErrorBox) {
  struct Case {
    const char* name;
    std::vector<std::wstring> boxes;
  } cases[] = {
      {"short.mp4", {}},
      {"fails.mp4", {L"Error: Playback error (hr=0x3)"}},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      boxes_.clear();
    }
    player_.Play(Recording(c.name));
    ASSERT_TRUE(WaitFor([&] { return !player_.IsPlaying(); })) << c.name;
    player_.Stop();  // reaps the watcher; the box comes before it ends
    EXPECT_EQ(Boxes(), c.boxes) << c.name;
  }
}

TEST_F(MediaPlayerTest, TheErrorBoxSpeaksTheInterfaceLanguage) {
  int argc = 1;
  char name[] = "corvane_media_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  Singleton<ApplicationSetting>::Instance()->Init();
  // The translations built beside the tests, as beside the program.
  LanguageManager languages;
  const std::pair<int, std::wstring> cases[] = {
      {LanguageManager::kChinese, L"错误: 播放出错 (hr=0x3)"},
      {LanguageManager::kChineseTraditional, L"錯誤: 播放錯誤 (hr=0x3)"},
      {LanguageManager::kEnglish, L"Error: Playback error (hr=0x3)"},
  };
  for (const auto& [language, box] : cases) {
    languages.SetLanguage(language);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      boxes_.clear();
    }
    player_.Play(Recording("fails.mp4"));
    ASSERT_TRUE(WaitFor([&] { return !player_.IsPlaying(); })) << language;
    player_.Stop();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{box}) << language;
  }
}

}  // namespace
