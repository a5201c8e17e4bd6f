#include <gtest/gtest.h>
#include <glog/logging.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "platform/magnification/Magnification.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/X11Desk.h"
#include "tests/support/X11Windows.h"
#include "tests/support/XvfbDisplay.h"

extern char** environ;

namespace {

using corvane::test::X11Desk;

constexpr char kSystemPython[] = "/usr/bin/python3";
constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";

// A program of the test, ended with SIGTERM when the object goes.
class Child {
 public:
  bool Start(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
    }
    return pid_ > 0;
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = 0;
};

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Which way of enlarging the library takes, on a private 800 x 600 screen.
class MagnifierChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XInitThreads();
    if (!corvane::test::XvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed";
    }
  }
};

// Where the desktop shell's magnifier is on the session bus, the library drives it and opens no
// zoom window of its own.
TEST_F(MagnifierChoiceTest, TheShellsMagnifierIsDrivenOverTheSessionBus) {
  CORVANE_CASE_IN_OWN_PROCESS();  // the process's session-bus connection is made once
  if (::access(kDbusDaemon, X_OK) != 0 ||
      std::system((std::string(kSystemPython) + " -c 'import dbus, gi' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "needs dbus-daemon, python3-dbus and python3-gi";
  }
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start("800x600"));
  const std::string folder = ::testing::TempDir() + "magnifier-bus-" + std::to_string(::getpid());
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string address = "unix:path=" + folder + "/bus";
  const std::string record = folder + "/calls.txt";
  Child bus;
  ASSERT_TRUE(bus.Start({kDbusDaemon, "--session", "--nofork", "--nopidfile", "--address=" + address}));
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  Child shell;
  ASSERT_TRUE(X11Desk::WaitFor([&] { return ::access((folder + "/bus").c_str(), F_OK) == 0; }));
  ASSERT_TRUE(shell.Start({kSystemPython, std::string(CORVANE_SOURCE_DIR) + "/tests/fakes/gnome_magnifier.py", record}));
  ASSERT_TRUE(X11Desk::WaitFor([&] { return !Lines(record).empty(); }, std::chrono::seconds(30)));
  ASSERT_EQ(Lines(record), std::vector<std::string>{"ready"});

  corvane::test::LogCapture log;
  ASSERT_EQ(MagInitialize(), 1);
  EXPECT_TRUE(log.Contains("desktop shell's magnifier"));
  EXPECT_EQ(MagSetFullscreenTransform(2.0f, 100, 50), 1);
  EXPECT_EQ(MagSetFullscreenTransform(4.0f, 300, 200), 1);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(corvane::test::WindowsOfClass(display, "CorvaneZoomWindow").empty());
  XCloseDisplay(display);
  EXPECT_EQ(MagSetFullscreenTransform(1.0f, 0, 0), 1);
  EXPECT_EQ(MagSetFullscreenTransform(-1.0f, 0, 0), 0);
  EXPECT_EQ(MagUninitialize(), 1);
  EXPECT_EQ(Lines(record), (std::vector<std::string>{
                               "ready",
                               "createZoomRegion 2.0 2.0 [100,50,500,350] [0,0,800,600]",
                               "addZoomRegion /org/gnome/Magnifier/ZoomRegion/zoomer0",
                               "setActive True",
                               "setMagFactor 4.0 4.0",
                               "setRoi [300,200,500,350]",
                               "setActive False",
                               "clearAllZoomRegions",
                           }));
}

// Without a way to enlarge, starting fails with one log line that says why and nothing is shown.
TEST_F(MagnifierChoiceTest, WithoutCompositeOrRenderNothingStarts) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* why;
  } cases[] = {
      {"no display", {}, "no X display"},
      {"no Composite", {"-extension", "Composite"}, "lacks Composite"},
      {"no RENDER", {"-extension", "RENDER"}, "lacks "},
  };
  for (const auto& c : cases) {
    corvane::test::XvfbDisplay xvfb;
    if (c.options.empty()) {
      ::unsetenv("DISPLAY");
    } else {
      ASSERT_TRUE(xvfb.Start("800x600", 24, c.options)) << c.name;
    }
    corvane::test::LogCapture log;
    EXPECT_EQ(MagInitialize(), 0) << c.name;
    EXPECT_EQ(MagSetFullscreenTransform(2.0f, 0, 0), 0) << c.name;
    int failures = 0;
    for (const std::string& line : log.Lines()) {
      failures += line.find("MagInitialize failed") != std::string::npos ? 1 : 0;
      if (line.find("MagInitialize failed") != std::string::npos) {
        EXPECT_NE(line.find(c.why), std::string::npos) << c.name << ": " << line;
      }
    }
    EXPECT_EQ(failures, 1) << c.name;
  }
}

// A session bus that takes connections and closes them unanswered, counting them.
class SilentBus {
 public:
  explicit SilentBus(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    listening_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(socket_, 16) == 0;
    thread_ = std::thread([this] {
      for (int peer; (peer = ::accept(socket_, nullptr, nullptr)) >= 0;) {
        ++connections_;
        ::close(peer);
      }
    });
  }
  ~SilentBus() {
    ::shutdown(socket_, SHUT_RDWR);
    thread_.join();
    ::close(socket_);
  }
  bool Listening() const { return listening_; }
  int Connections() const { return connections_; }

 private:
  int socket_ = -1;
  bool listening_ = false;
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// libdbus leaks a little at each failed connection: the magnifier asks the session bus once.
TEST_F(MagnifierChoiceTest, WhereNoSessionBusAnswersItIsTriedOnceHoweverOftenTheMagnifierStarts) {
  CORVANE_CASE_IN_OWN_PROCESS();  // the process's session-bus connection is made once
  const std::string path = ::testing::TempDir() + "silent-bus-" + std::to_string(::getpid());
  SilentBus bus(path);
  ASSERT_TRUE(bus.Listening());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
  ::unsetenv("DISPLAY");  // no zoom window either: every start fails
  for (int start = 0; start < 5; ++start) {
    EXPECT_EQ(MagInitialize(), 0);
    MagUninitialize();
  }
  EXPECT_EQ(bus.Connections(), 1);
  ::unlink(path.c_str());
}

}  // namespace
