#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "phone/link/client/ClientController.h"
#include "platform/paths/KnownFolders.h"
#include "platform/systemtool/tests/StandInTool.h"
#include "platform/winmsg/WindowMessages.h"
#include "startup/VersionMove.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/TestRoot.h"
#include "update/manager/UpdateOfferSource.h"

namespace fs = std::filesystem;

namespace {

// An installation as the package lays it out, below a folder with a Chinese name: the newest main
// program is LatestVersion/<this program's name>, at first this very program.
class VersionMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    root_ = fs::path(corvane::test::CaseFolder()) / "安装";
    fs::create_directories(root_ / "Corvane_3.1.0.1");
    fs::create_symlink("Corvane_3.1.0.1", root_ / "LatestVersion");
    newest_ = root_ / "LatestVersion" / fs::path(platform::KnownFolders::ExecutablePath()).filename();
    fs::create_symlink(platform::KnownFolders::ExecutablePath(), newest_);
  }

  // The package manager unpacks the next version beside it and points LatestVersion there.
  void Install() {
    const fs::path next = root_ / "Corvane_3.1.0.2";
    fs::create_directories(next);
    std::ofstream(next / newest_.filename()) << "#!/bin/sh\n";
    fs::permissions(next / newest_.filename(), fs::perms::owner_all);
    fs::create_symlink(next.filename(), root_ / "LatestVersion.new");
    fs::rename(root_ / "LatestVersion.new", root_ / "LatestVersion");
  }

  // Runs the event loop until the program is told to quit, at most `seconds`; true when it was.
  static bool Quits(int seconds) {
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      timedOut = true;
      QApplication::quit();
    });
    timer.start(seconds * 1000);
    QApplication::exec();
    return !timedOut;
  }

  static void Message(VersionMove& move, uint32_t number) {
    platform::WindowMessage message{number, 0, 0};
    long result = 0;
    move.nativeEventFilter("windows_generic_MSG", &message, &result);
  }

  fs::path root_;
  fs::path newest_;
};

// Installed while a phone is logged in: the program waits for the phone to leave, then moves, put
// away in the tray as its window was.
TEST_F(VersionMoveTest, AnUpdateMovesTheProgramOnceNoPhoneIsLoggedIn) {
  QWidget window;
  VersionMove* move = new VersionMove(root_.string(), &window);  // kept by the notification centre
  ClientController* client = Singleton<ClientController>::Instance();
  ASSERT_TRUE(client->ClientConnect(1, "phone-guid", Ipv4Address::Parse("192.0.2.7").value(),
                                    Ipv4Address::Parse("192.0.2.1").value(), L"教师的手机", "1.0"));
  corvane::test::LogCapture log;
  QApplication::processEvents();  // its first look, at nothing new
  Install();
  // The folder's change is looked at once it rests; a phone is logged in.
  // The case's own: nothing that looks into this stack outlives it.
  QTimer waiting;
  QObject::connect(&waiting, &QTimer::timeout, [&] {
    if (log.Contains("moves to it once no phone is logged in")) {
      waiting.stop();
      EXPECT_TRUE(move->Successor().empty());
      client->ClientDisConnect(false);
    }
  });
  waiting.start(50);
  ASSERT_TRUE(Quits(60)) << "the program did not move";
  EXPECT_EQ(move->Successor(), (std::vector<std::string>{newest_.string(), "-toTray"}));
}

// The package manager unpacks the next version some seconds before it has configured it (the
// package's scripts run, the elevated service may still be installing): the program moves only
// once the package is configured.
TEST_F(VersionMoveTest, TheProgramMovesOnlyOnceThePackageManagerHasConfiguredThePackage) {
  corvane::test::StandInTools tools;
  tools.Put("dpkg-query", "case \"$1\" in --search) printf 'corvane: %s\\n' \"$3\";; "
                          "*) cat \"$TOOLS/status\";; esac");
  tools.Write("status", "half-configured 3.1.0.2");
  QWidget window;
  VersionMove* move = new VersionMove(root_.string(), &window);
  corvane::test::LogCapture log;
  Install();
  QTimer waiting;
  QObject::connect(&waiting, &QTimer::timeout, [&] {
    if (log.Contains("moves to it once the package corvane is configured")) {
      waiting.stop();
      EXPECT_TRUE(move->Successor().empty());
      tools.Write("status", "installed 3.1.0.2");
    }
  });
  waiting.start(50);
  ASSERT_TRUE(Quits(60)) << "the program did not move";
  EXPECT_EQ(move->Successor(), (std::vector<std::string>{newest_.string(), "-toTray"}));
}

// The elevated service's word: the program moves at once, phone or not, its window shown again;
// with nothing else installed it stays.
TEST_F(VersionMoveTest, TheServicesWordMovesAtOnceWhenAnotherVersionIsThere) {
  QWidget window;
  window.show();
  VersionMove* move = new VersionMove(root_.string(), &window);
  corvane::test::LogCapture log;
  Message(*move, UpdateOfferSource::kInstalledMessage + 1);
  Message(*move, UpdateOfferSource::kInstalledMessage);
  EXPECT_TRUE(move->Successor().empty());
  EXPECT_TRUE(log.Contains("no other version is installed at " + newest_.string() + "; the program stays"));

  ClientController* client = Singleton<ClientController>::Instance();
  ASSERT_TRUE(client->ClientConnect(1, "phone-guid", Ipv4Address::Parse("192.0.2.7").value(),
                                    Ipv4Address::Parse("192.0.2.1").value(), L"教师的手机", "1.0"));
  Install();
  QTimer::singleShot(0, [&] { Message(*move, UpdateOfferSource::kInstalledMessage); });
  EXPECT_TRUE(Quits(60));
  EXPECT_EQ(move->Successor(), std::vector<std::string>{newest_.string()});
  client->ClientDisConnect(false);
}

// An update that landed while the program started, no phone logged in: it moves at once.
TEST_F(VersionMoveTest, AnUpdateThatLandedDuringTheStartIsSeen) {
  Install();
  VersionMove* move = new VersionMove(root_.string(), nullptr);
  EXPECT_TRUE(Quits(60));
  EXPECT_EQ(move->Successor(), std::vector<std::string>{newest_.string()});
}

// Outside an installation nothing is watched and nothing moves.
TEST_F(VersionMoveTest, AProgramOutsideAnInstallationStays) {
  fs::remove(root_ / "LatestVersion");
  VersionMove* move = new VersionMove(root_.string(), nullptr);
  Message(*move, UpdateOfferSource::kInstalledMessage);
  EXPECT_TRUE(move->Successor().empty());
}

}  // namespace
