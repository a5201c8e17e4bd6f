#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/ConnectionPointContainer.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/HResult.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/impress/ImpressApplication.h"
#include "platform/desktop/Desktop.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrivateTmp.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"
#include "tests/support/XvfbDisplay.h"
// After gtest: Xlib's macros.
#include "tests/support/X11ScreenPixels.h"

extern char** environ;

namespace {

using platform::automation::AutomationError;
using platform::automation::ClassRegistry;
using platform::automation::ConnectionPoint;
using platform::automation::ConnectionPointContainer;
using platform::automation::Dispatch;
using platform::automation::DispatchDriver;
using platform::automation::DispatchPtr;
using platform::automation::ImpressApplication;
using platform::automation::InvokeKind;
using platform::automation::Variant;
using platform::desktop::Desktop;

const std::vector<uint32_t> kSlideColours = {0xff0000, 0x00c000, 0x0000ff, 0xffff00, 0xff00ff};
constexpr char kUsedProfile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse">
<value>false</value></prop></item>
</oor:items>
)";

// The application events a sink took, in order.
class EventRecorder : public Dispatch {
 public:
  Variant Invoke(int32_t dispid, InvokeKind, const std::vector<Variant>&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(dispid);
    return Variant();
  }
  std::vector<int32_t> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<int32_t> events_;
};

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40) return false;
  }
  return true;
}

AutomationError::Kind KindOfFailure(const std::function<void()>& call) {
  try {
    call();
  } catch (const AutomationError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "the call did not fail";
  return AutomationError::Kind::kCom;
}

// A listener that another user ("nobody") put on an office pipe's socket before the office came:
// it counts the bytes it is sent and never answers.
class SquattedPipe {
 public:
  explicit SquattedPipe(const std::string& pipe) {
    const std::string socket = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe;
    int toListener[2];
    int fromListener[2];
    if (::pipe2(toListener, O_CLOEXEC) != 0 || ::pipe2(fromListener, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toListener[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromListener[1], STDOUT_FILENO);
    const char* argv[] = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3",
                          CORVANE_SOURCE_DIR "/tests/fakes/counting_listener.py", socket.c_str(), nullptr};
    const bool spawned =
        ::posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toListener[0]);
    ::close(fromListener[1]);
    input_ = toListener[1];
    output_ = ::fdopen(fromListener[0], "r");
    char word[16] = {};
    listening_ = spawned && output_ != nullptr && std::fscanf(output_, "%15s", word) == 1 &&
                 std::string(word) == "listening";
  }
  ~SquattedPipe() {
    if (input_ >= 0) ::close(input_);
    if (output_ != nullptr) std::fclose(output_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  SquattedPipe(const SquattedPipe&) = delete;
  SquattedPipe& operator=(const SquattedPipe&) = delete;

  bool Listening() const { return listening_; }

  struct Received {
    int bytes = -1;
    int connections = -1;
  };
  // What reached it, once it is told to end; -1s when it did not say.
  Received Ended() {
    ::close(input_);
    input_ = -1;
    Received received;
    if (output_ != nullptr) {
      std::fscanf(output_, " received %d bytes in %d connections", &received.bytes, &received.connections);
    }
    return received;
  }

 private:
  pid_t pid_ = 0;
  int input_ = -1;
  FILE* output_ = nullptr;
  bool listening_ = false;
};

// An office that the back end starts on a pipe and profile of this test's own, with a deck of
// five coloured slides under a Chinese name; one office for all the steps of a case.
class ImpressApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ImpressApplication::Installed()) GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh)";
    // The back end finds offices by their pipes in /tmp: behind a /tmp of the case's own, the user's
    // office or another run's is neither taken for this test's nor ended by it.
    if (::geteuid() == 0) {
      ASSERT_TRUE(corvane::test::EnterPrivateTmp({corvane::test::TestRoot(), CORVANE_SOURCE_DIR, CORVANE_BINARY_DIR,
                                                  std::filesystem::current_path().string()}));
    }
    ASSERT_TRUE(display_.Start("1280x800"));
    const std::string home = std::getenv("HOME");
    // The office makes the pipe's socket in the machine-wide /tmp: a name of this run's own (a pid
    // alone is another run's too in another PID namespace).
    pipe_ = "corvane_impress_test_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device()());
    deck_ = home + "/课件.odp";
    std::string command = "/usr/bin/python3 " CORVANE_SOURCE_DIR "/tests/fakes/impress_deck.py '" + deck_ + "'";
    for (uint32_t colour : kSlideColours) command += " '" + QColor(QRgb(colour)).name().toStdString() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // A profile used before: its tip of the day, which would cover the slide at the next start, is off.
    std::filesystem::create_directories(home + "/office-profile/user");
    std::ofstream(home + "/office-profile/user/registrymodifications.xcu") << kUsedProfile;
    ImpressApplication::Options options;
    options.pipe = pipe_;
    options.officeArgs = {ProfileArg(), deck_};
    application_ = std::make_unique<ImpressApplication>(options);
    application_->Install();
    // A fresh profile makes the first start slow (over 90 s on two busy cores): the test waits for
    // that office, the back end only for the quicker starts after it.
    std::vector<std::string> args = {"/usr/bin/soffice", "--impress", "--nologo", "--norestore",
                                     "--accept=pipe,name=" + pipe_ + ";urp;"};
    args.insert(args.end(), options.officeArgs.begin(), options.officeArgs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t office = 0;
    ASSERT_EQ(::posix_spawn(&office, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    const std::string socket = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe_;
    ASSERT_TRUE(corvane::test::PollUntil([&] { return ::access(socket.c_str(), F_OK) == 0; },
                                         std::chrono::seconds(180), std::chrono::milliseconds(100)));
  }

  void TearDown() override {
    application_.reset();
    KillOffice();
  }

  // Ends every office process of this test's pipe, as a crash would.
  void KillOffice() const { KillOnPipe("soffice"); }

  // Ends every process of this test's pipe whose command line names `program`.
  void KillOnPipe(const std::string& program) const {
    for (pid_t pid : Processes(program, pipe_)) ::kill(pid, SIGKILL);
  }

  // The processes whose command line names both `program` and `marker`.
  static std::vector<pid_t> Processes(const std::string& program, const std::string& marker) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = ::readdir(proc)) {
      const int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      // Read with read(2): a process that ends meanwhile fails the read (ESRCH), which a stream
      // buffer would throw for.
      const int fd = ::open(("/proc/" + std::string(entry->d_name) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      std::string cmdline;
      char chunk[4096];
      for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) cmdline.append(chunk, static_cast<size_t>(got));
      ::close(fd);
      if (cmdline.find(program) != std::string::npos && cmdline.find(marker) != std::string::npos) {
        found.push_back(pid);
      }
    }
    ::closedir(proc);
    return found;
  }

  // The teacher opens the deck plainly in a new office, which listens on no pipe of the program's.
  void TeacherOpensTheDeck() const {
    const std::string profile = ProfileArg();
    const char* argv[] = {"/usr/bin/soffice", "--norestore", profile.c_str(), deck_.c_str(), nullptr};
    pid_t office = 0;
    ASSERT_EQ(::posix_spawn(&office, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  }

  // Whether the application object, made afresh at each try, comes to answer with `presentations`
  // open: an office the program started takes its time.
  static bool StartedOfficeAnswers(int presentations) {
    return corvane::test::PollUntil([presentations] {
      try {
        return DispatchDriver(ClassRegistry::Instance().CreateObject(ppt::kProgId))
                   .GetObject(ppt::kAppPresentations)
                   .GetInt(ppt::kCount) == presentations;
      } catch (const AutomationError&) {
        return false;
      }
    }, std::chrono::seconds(120), std::chrono::milliseconds(200));
  }

  static std::string ProfileArg() {
    return "-env:UserInstallation=file://" + std::string(std::getenv("HOME")) + "/office-profile";
  }

  // The application object, once the office answers and the deck has opened in it; unless the deck's
  // show runs, once the office has drawn the deck's editing window too.
  DispatchDriver OpenApplication(bool showRuns = false) {
    DispatchDriver app;
    const bool opened = corvane::test::PollUntil([&] {
      try {
        if (!app) app = DispatchDriver(ClassRegistry::Instance().CreateObject(ppt::kProgId));
        return app.GetObject(ppt::kAppPresentations).GetInt(ppt::kCount) > 0;
      } catch (const AutomationError&) {
        app = DispatchDriver();
        return false;
      }
    }, std::chrono::seconds(90), std::chrono::milliseconds(100));
    EXPECT_TRUE(opened);
    if (showRuns) return app;
    // A show started before the office has drawn its editing window whole stays unpainted in the
    // office: on a busy machine its window stayed black at every slide, while the office said each
    // was shown. The editing view's slide comes first, the slide pane's pictures of the slides last.
    EXPECT_EQ(CentreBecomes(kSlideColours[0]), kSlideColours[0]) << "the editing view never showed the deck";
    EXPECT_TRUE(ScreenShowsEverySlide()) << "the slide pane never showed every slide";
    return app;
  }

  // Whether the screen shows a hundred pixels of every slide's colour at least, once it does.
  static bool ScreenShowsEverySlide() {
    return corvane::test::PollUntil([] {
      corvane::test::X11ScreenPixels screen;
      if (!screen.Grab()) return false;
      std::vector<int> counts(kSlideColours.size(), 0);
      for (uint32_t pixel : screen.Pixels()) {
        for (size_t i = 0; i < kSlideColours.size(); ++i) counts[i] += pixel == kSlideColours[i];
      }
      return std::all_of(counts.begin(), counts.end(), [](int count) { return count >= 100; });
    }, std::chrono::seconds(60), std::chrono::milliseconds(100));
  }

  void Advise(const DispatchPtr& app, const std::shared_ptr<EventRecorder>& sink) {
    std::shared_ptr<ConnectionPointContainer> container;
    ASSERT_GE(app->QueryConnectionPointContainer(&container), 0);
    std::shared_ptr<ConnectionPoint> point;
    ASSERT_GE(container->FindConnectionPoint(ppt::kApplicationEventsIid, &point), 0);
    uint32_t cookie = 0;
    ASSERT_GE(point->Advise(sink, &cookie), 0);
  }

  // The colour at the centre of the screen, once it is the expected one (or the last seen).
  uint32_t CentreBecomes(uint32_t expected, std::chrono::seconds timeout = std::chrono::seconds(20)) {
    uint32_t seen = 0;
    corvane::test::PollUntil([&] {
      corvane::test::X11ScreenPixels screen;
      if (!screen.Grab()) return false;
      seen = screen.At(screen.Width() / 2, screen.Height() / 2);
      return Near(seen, expected);
    }, timeout, std::chrono::milliseconds(50));
    return seen;
  }

  // The window the desktop answers for the presentation application's slide-show window, once
  // there is one (or 0).
  static platform::desktop::WindowHandle ShowWindow() {
    platform::desktop::WindowHandle window = 0;
    corvane::test::PollUntil([&] { return (window = Desktop::FindTopLevelWindow("screenClass")) != 0; });
    return window;
  }

  bool EventsBecome(EventRecorder& sink, const std::vector<int32_t>& expected) {
    return corvane::test::PollUntil([&] { return sink.Events() == expected; });
  }

  corvane::test::XvfbDisplay display_;
  std::string pipe_;
  std::string deck_;
  std::unique_ptr<ImpressApplication> application_;
};

TEST_F(ImpressApplicationTest, ALessonsShowRunsFromThePhonesCommands) {
  DispatchDriver app = OpenApplication();
  auto sink = std::make_shared<EventRecorder>();
  Advise(app.object(), sink);
  DispatchDriver presentation = app.GetObject(ppt::kAppActivePresentation);
  EXPECT_EQ(presentation.GetText(ppt::kPresFullName), QString::fromStdString(deck_).toStdU16String());
  EXPECT_EQ(presentation.GetText(ppt::kPresName), u"课件.odp");
  EXPECT_EQ(presentation.GetObject(ppt::kPresSlides).GetInt(ppt::kCount), 5);
  DispatchDriver page = presentation.GetObject(ppt::kPresPageSetup);
  EXPECT_NEAR(page.GetFloat(ppt::kPageSlideWidth), 28 / 2.54 * 72, 1);
  EXPECT_NEAR(page.GetFloat(ppt::kPageSlideHeight), 15.75 / 2.54 * 72, 1);
  EXPECT_EQ(app.GetObject(ppt::kAppSlideShowWindows).GetInt(ppt::kCount), 0);
  // The editing window covers the screen just as the show will: it is no slide-show window.
  EXPECT_EQ(Desktop::FindTopLevelWindow("screenClass"), 0u);

  DispatchDriver window = presentation.GetObject(ppt::kPresSlideShowSettings).CallForObject(ppt::kSettingsRun);
  DispatchDriver view = window.GetObject(ppt::kWindowView);
  EXPECT_EQ(CentreBecomes(kSlideColours[0]), kSlideColours[0]);
  {
    // The office's show window stands for the slide-show window, its own work pane and dock.
    const platform::desktop::WindowHandle show = ShowWindow();
    ASSERT_NE(show, 0u);
    RECT rect;
    ASSERT_TRUE(Desktop::GetWindowRect(show, rect));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<int>({0, 0, 1280, 800}));
    EXPECT_EQ(Desktop::FindNextTopLevelWindow(0, "screenClass"), show);
    EXPECT_EQ(Desktop::FindNextTopLevelWindow(show, "screenClass"), 0u);
    EXPECT_EQ(Desktop::FindChildWindow(show, "MsoCommandBarDock"), show);
    EXPECT_EQ(Desktop::FindChildWindow(show, "MsoWorkPane"), show);
    EXPECT_NE(Desktop::FindTopLevelWindow("libreoffice-impress"), show) << "the editing window is the X server's";
  }
  EXPECT_TRUE(EventsBecome(*sink, {ppt::kEventSlideShowBegin, ppt::kEventSlideShowNextSlide}));
  EXPECT_EQ(app.GetObject(ppt::kAppSlideShowWindows).GetInt(ppt::kCount), 1);
  EXPECT_EQ(view.GetInt(ppt::kViewCurrentShowPosition), 1);

  struct Step {
    const char* name;
    int32_t dispid;
    std::vector<Variant> args;
    int position;
  };
  const Step steps[] = {
      {"next", ppt::kViewNext, {}, 2},
      {"next again", ppt::kViewNext, {}, 3},
      {"previous", ppt::kViewPrevious, {}, 2},
      {"go to the fifth", ppt::kViewGotoSlide, {Variant(5)}, 5},
      {"go to the first", ppt::kViewGotoSlide, {Variant(1)}, 1},
      {"previous on the first stays", ppt::kViewPrevious, {}, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    sink->Clear();
    view.Call(step.dispid, step.args);
    EXPECT_EQ(view.GetInt(ppt::kViewCurrentShowPosition), step.position);
    const uint32_t colour = kSlideColours[static_cast<size_t>(step.position - 1)];
    EXPECT_EQ(CentreBecomes(colour), colour);
  }

  for (int outside : {0, 6, -1}) {
    SCOPED_TRACE(outside);
    try {
      view.Call(ppt::kViewGotoSlide, {Variant(outside)});
      ADD_FAILURE() << "a slide outside the deck was accepted";
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.kind(), AutomationError::Kind::kDispatch);
      EXPECT_EQ(error.code(), platform::automation::hresult::kFail);
    }
  }
  EXPECT_EQ(view.GetInt(ppt::kViewCurrentShowPosition), 1);

  view.Put(ppt::kViewState, Variant(3));
  EXPECT_EQ(view.GetInt(ppt::kViewState), 3);
  EXPECT_EQ(CentreBecomes(0x000000), 0x000000u);
  view.Put(ppt::kViewState, Variant(1));
  EXPECT_EQ(view.GetInt(ppt::kViewState), 1);
  EXPECT_EQ(CentreBecomes(kSlideColours[0]), kSlideColours[0]);
  {
    // The presentation application leaves its black screen on a click, on the slide it was on.
    SCOPED_TRACE("a click on the black screen");
    view.Call(ppt::kViewGotoSlide, {Variant(2)});
    view.Put(ppt::kViewState, Variant(3));
    EXPECT_EQ(CentreBecomes(0x000000), 0x000000u);
    Desktop::ClickLeftButton();
    EXPECT_EQ(view.GetInt(ppt::kViewState), 1);
    EXPECT_EQ(CentreBecomes(kSlideColours[1]), kSlideColours[1]);
    EXPECT_EQ(view.GetInt(ppt::kViewCurrentShowPosition), 2);
    view.Call(ppt::kViewGotoSlide, {Variant(1)});
    EXPECT_EQ(CentreBecomes(kSlideColours[0]), kSlideColours[0]);
  }

  sink->Clear();
  view.Call(ppt::kViewNext);
  EXPECT_TRUE(EventsBecome(*sink, {ppt::kEventSlideShowNextSlide}));
  view.Call(ppt::kViewGotoSlide, {Variant(4)});
  EXPECT_TRUE(EventsBecome(*sink, {ppt::kEventSlideShowNextSlide, ppt::kEventSlideShowNextSlide}));

  DispatchDriver slides = presentation.GetObject(ppt::kPresSlides);
  const std::string folder = std::string(std::getenv("HOME")) + "/缩略图";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  for (int index : {2, 3, 4}) {
    for (auto [width, height] : {std::pair{320, 180}, std::pair{640, 360}}) {
      SCOPED_TRACE(std::to_string(index) + " at " + std::to_string(width));
      const std::string file = folder + "/幻灯片" + std::to_string(index) + "_" + std::to_string(width) + ".jpg";
      slides.CallForObject(ppt::kItem, {Variant(index)})
          .Call(ppt::kSlideExport, {Variant(QString::fromStdString(file).toStdU16String()), Variant(std::u16string(u"JPG")),
                                    Variant(width), Variant(height)});
      QImage image(QString::fromStdString(file));
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.size(), QSize(width, height));
      EXPECT_TRUE(Near(image.pixel(width / 2, height / 2) & 0xFFFFFF, kSlideColours[static_cast<size_t>(index - 1)]));
    }
  }
  EXPECT_EQ(KindOfFailure([&] { slides.CallForObject(ppt::kItem, {Variant(6)}); }), AutomationError::Kind::kDispatch);

  sink->Clear();
  view.Call(ppt::kViewExit);
  EXPECT_TRUE(EventsBecome(*sink, {ppt::kEventSlideShowEnd}));
  EXPECT_EQ(app.GetObject(ppt::kAppSlideShowWindows).GetInt(ppt::kCount), 0);
  EXPECT_EQ(Desktop::FindTopLevelWindow("screenClass"), 0u);
  EXPECT_EQ(KindOfFailure([&] { view.GetInt(ppt::kViewCurrentShowPosition); }), AutomationError::Kind::kDispatch);

  // The teacher's office outlives the program.
  application_.reset();
  EXPECT_NE(Processes("soffice", pipe_), std::vector<pid_t>()) << "the teacher's office was ended";
}

TEST_F(ImpressApplicationTest, AnOfficeKilledDuringAShowFailsAsGoneAndANewOneServesTheNextStart) {
  DispatchDriver app = OpenApplication();
  DispatchDriver view = app.GetObject(ppt::kAppActivePresentation)
                            .GetObject(ppt::kPresSlideShowSettings)
                            .CallForObject(ppt::kSettingsRun)
                            .GetObject(ppt::kWindowView);
  EXPECT_EQ(CentreBecomes(kSlideColours[0]), kSlideColours[0]);

  {
    // A helper that dies fails the next call as gone, and never this program; a new one serves.
    SCOPED_TRACE("the helper killed");
    KillOnPipe("impress_bridge.py");
    EXPECT_EQ(KindOfFailure([&] {
      for (int i = 0; i < 100; ++i) view.GetInt(ppt::kViewCurrentShowPosition);
    }), AutomationError::Kind::kStale);
    app = OpenApplication(/*showRuns=*/true);
    view = app.GetObject(ppt::kAppActivePresentation).GetObject(ppt::kPresSlideShowWindow).GetObject(ppt::kWindowView);
    EXPECT_EQ(view.GetInt(ppt::kViewCurrentShowPosition), 1);
  }

  EXPECT_NE(ShowWindow(), 0u);
  auto sink = std::make_shared<EventRecorder>();
  Advise(app.object(), sink);
  // The helper watches the show: it tells of a move.
  view.Call(ppt::kViewNext);
  ASSERT_TRUE(corvane::test::PollUntil([&] { return !sink->Events().empty(); })) << "the show is not watched";
  KillOffice();
  EXPECT_TRUE(corvane::test::PollUntil([&] {
    const std::vector<int32_t> events = sink->Events();
    return !events.empty() && events.back() == ppt::kEventSlideShowEnd;
  })) << "the show's end with its office was not told";
  EXPECT_EQ(KindOfFailure([&] { view.Call(ppt::kViewNext); }), AutomationError::Kind::kStale);
  EXPECT_EQ(Desktop::FindTopLevelWindow("screenClass"), 0u) << "a gone office has no show window";
  EXPECT_EQ(KindOfFailure([&] { app.GetInt(ppt::kAppSlideShowWindows); }), AutomationError::Kind::kStale);

  {
    // No office runs: asking for the application starts none (no office, no deck, no show).
    SCOPED_TRACE("no office");
    EXPECT_EQ(KindOfFailure([&] { ClassRegistry::Instance().CreateObject(ppt::kProgId); }),
              AutomationError::Kind::kCom);
    EXPECT_EQ(Desktop::FindTopLevelWindow("screenClass"), 0u);
    EXPECT_EQ(Processes("soffice", pipe_), std::vector<pid_t>()) << "an office was started for the query";
  }

  // The teacher opens the deck again, and the next start runs in that office.
  TeacherOpensTheDeck();
  ASSERT_EQ(CentreBecomes(kSlideColours[0], std::chrono::seconds(120)), kSlideColours[0]) << "the deck did not open";
  DispatchDriver again = OpenApplication();
  DispatchDriver next = again.GetObject(ppt::kAppActivePresentation)
                            .GetObject(ppt::kPresSlideShowSettings)
                            .CallForObject(ppt::kSettingsRun)
                            .GetObject(ppt::kWindowView);
  next.Call(ppt::kViewNext);
  EXPECT_EQ(next.GetInt(ppt::kViewCurrentShowPosition), 2);
  EXPECT_EQ(CentreBecomes(kSlideColours[1]), kSlideColours[1]);
}

TEST_F(ImpressApplicationTest, APipeAnotherUserHoldsIsRefusedUnspokenToAndTheOfficeServesOnANewOne) {
  if (!corvane::test::OtherUser::Available()) GTEST_SKIP() << "another user needs root and setpriv";
  // Another user was first on the pipe the program would reach the office on.
  const std::string taken = pipe_ + "_taken";
  SquattedPipe squatter(taken);
  ASSERT_TRUE(squatter.Listening());
  application_.reset();
  ImpressApplication::Options options;
  options.pipe = taken;
  options.officeArgs = {ProfileArg()};
  application_ = std::make_unique<ImpressApplication>(options);
  application_->Install();

  DispatchDriver app = OpenApplication();
  const SquattedPipe::Received received = squatter.Ended();
  EXPECT_GT(received.connections, 0) << "the program never came to the pipe";
  EXPECT_EQ(received.bytes, 0) << "the office's protocol reached another user's listener";
  ASSERT_TRUE(app);
  EXPECT_EQ(app.GetObject(ppt::kAppActivePresentation).GetText(ppt::kPresName), u"课件.odp");
}

TEST_F(ImpressApplicationTest, TheFirstQuestionAfterTheProgramStartsFindsTheDeckOpenedFirst) {
  OpenApplication();
  // The teacher quits the program and starts it again, the deck still open: each time the office is
  // asked to listen on the new copy's pipe, and the first question after that finds the deck.
  for (int start = 1; start <= 5; ++start) {
    SCOPED_TRACE(start);
    application_.reset();
    ImpressApplication::Options options;
    options.pipe = pipe_ + "_start" + std::to_string(start);
    options.officeArgs = {ProfileArg()};
    application_ = std::make_unique<ImpressApplication>(options);
    application_->Install();
    DispatchDriver app(ClassRegistry::Instance().CreateObject(ppt::kProgId));
    EXPECT_EQ(app.GetObject(ppt::kAppPresentations).GetInt(ppt::kCount), 1);
    EXPECT_EQ(app.GetObject(ppt::kAppActivePresentation).GetText(ppt::kPresName), u"课件.odp");
  }
  application_.reset();
  EXPECT_NE(Processes("soffice", pipe_), std::vector<pid_t>()) << "the teacher's office was ended";
}

TEST_F(ImpressApplicationTest, AnOfficeTheProgramStartedEndsWithItWhollyUnlessItHoldsADocument) {
  // The teacher's office ends just as the program asks it to listen on its pipe
  // (tests/fakes/office_ends_first.py): that request starts an office of its own.
  struct Case {
    const char* name;
    bool deck;
    bool splashEnds;  // the start's own process (the office's splash) ends before the program
  } cases[] = {
      {"a deck open in it", true, false},
      {"nothing open in it", false, false},
      {"nothing open in it, its splash ended first", false, true},
  };
  int number = 0;
  bool officeRuns = true;  // the office of the test's set-up, then one a case left
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The program asks only while the teacher's office runs.
    if (!officeRuns) TeacherOpensTheDeck();
    application_.reset();
    ImpressApplication::Options options;
    options.soffice = CORVANE_SOURCE_DIR "/tests/fakes/office_ends_first.py";
    options.pipe = pipe_ + "_started" + std::to_string(++number);
    options.officeArgs = {ProfileArg()};
    if (c.deck) options.officeArgs.push_back(deck_);
    application_ = std::make_unique<ImpressApplication>(options);
    application_->Install();
    ASSERT_TRUE(StartedOfficeAnswers(c.deck ? 1 : 0)) << "the started office never answered";
    ASSERT_NE(Processes("soffice", options.pipe), std::vector<pid_t>());
    if (c.splashEnds) {
      for (pid_t pid : Processes("oosplash", options.pipe)) ::kill(pid, SIGKILL);
    }

    application_.reset();
    if (c.deck) {
      EXPECT_NE(Processes("soffice", options.pipe), std::vector<pid_t>()) << "an office holding a deck was ended";
    } else {
      // Gone when the program is: nothing of the office is left to be taken for the teacher's.
      EXPECT_EQ(Processes("", options.pipe), std::vector<pid_t>()) << "the office the program started outlived it";
    }
    officeRuns = c.deck;
  }
}

TEST_F(ImpressApplicationTest, AnOfficeTheProgramStartedGoesWithAProgramThatIsKilled) {
  // The program (a process of this test's) has an office of its own started, as above, holding
  // nothing, and is killed: it ends nothing itself, the office goes all the same.
  application_.reset();
  const std::string pipe = pipe_ + "_killed";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::close(ready[0]);
    ImpressApplication::Options options;
    options.soffice = CORVANE_SOURCE_DIR "/tests/fakes/office_ends_first.py";
    options.pipe = pipe;
    options.officeArgs = {ProfileArg()};
    ImpressApplication application(options);
    application.Install();
    const char byte = StartedOfficeAnswers(0) ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  const bool told = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::kill(program, SIGKILL);
  ::waitpid(program, nullptr, 0);
  ASSERT_TRUE(told && byte == 'y') << "the started office never answered";
  EXPECT_TRUE(corvane::test::PollUntil([&] { return Processes("", pipe).empty(); }, std::chrono::seconds(60)))
      << "the office the program started outlived it";
}

}  // namespace
