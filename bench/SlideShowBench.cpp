// The cost of the phone's "next slide" (act 4 cmd 3) on loopback (127.0.0.1):
//  - NextSlideCommand: the command framed on TCP, through the command server, queue, worker and
//    dispatcher to the slide-show processor, which moves the fake presentation application's show
//    through its library worker and answers on a new connection to the phone's listener, until the
//    answer is read;
//  - NextSlideDirect: the library's NextSlide on the same deck, called directly.
//  - NextSlideOnScreenImpress: the same command with LibreOffice Impress as the application (its
//    own office on a private X server and pipe, a five-slide deck of solid colours), from the
//    command until the new slide's colour is at the screen's centre, taking turns with the office's
//    own next slide (its show controller's gotoNextSlide() from a python3-uno process already
//    connected, impress_next_slide.py) timed the same way; skipped without the office.
//  - FirstNextSlideOnScreenImpress: the same, for the first next slide after each start of the
//    show, the command and the office's own step taking turns from one start to the next.
//  - TwoNextSlidesOnScreenImpress: two next slides pressed 100 ms apart, until the second one's
//    colour is on the screen, beside the office's own two steps 100 ms apart.
// With Impress, the phone's answer to each command is timed too (answer_p50_ms, answer_p99_ms):
// it must come after the screen has changed (answers_before_screen counts those that did not).
// Prints the p50/p99 of each, the ratio of the command to the direct call, and Impress's on-screen
// and answer times beside the office's own and the simulated application's answer.
#include <benchmark/benchmark.h>
#include <glog/logging.h>
#include <netinet/in.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "libs/slidara/Slidara.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "platform/automation/impress/ImpressApplication.h"
#include "platform/automation/impress/OfficePipe.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "tests/support/XvfbDisplay.h"
// Last: Xlib's macros.
#include "tests/support/X11ScreenPixels.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSlides = 100000;

struct Percentiles {
  double p50 = 0;
  double p99 = 0;
};

// On a copy: the samples keep the order they were taken in.
Percentiles Summarise(std::vector<double> samples) {
  Percentiles result;
  if (samples.empty()) return result;
  std::sort(samples.begin(), samples.end());
  result.p50 = samples[samples.size() / 2];
  result.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  return result;
}

// Summarises the samples into the benchmark's p50 and p99 counters, named with their unit.
Percentiles Report(benchmark::State& state, const std::vector<double>& samples, const std::string& unit) {
  const Percentiles result = Summarise(samples);
  state.counters["p50_" + unit] = result.p50;
  state.counters["p99_" + unit] = result.p99;
  return result;
}

Percentiles g_command;
Percentiles g_direct;

// The logged-in phone at 127.0.0.1, listening on a port of its own instead of 7991.
class LoopbackPhone : public PhoneLink {
 public:
  explicit LoopbackPhone(uint16_t port) : port_(port) {}
  Ipv4Address ClientIp() const override { return Ipv4Address(INADDR_LOOPBACK); }
  Ipv4Address LocalIp() const override { return Ipv4Address(INADDR_LOOPBACK); }
  bool IsClientConnected() const override { return true; }
  bool SendJson(Ipv4Address d, const std::string& j, Ipv4Address l) override {
    return sender_.SendTcpJsonCommand(d, port_, j, l) == 0;
  }
  bool AsyncSendJson(Ipv4Address d, const std::string& j, Ipv4Address l) override { return SendJson(d, j, l); }
  bool SendUdpBytes(Ipv4Address, const uint8_t*, uint16_t, Ipv4Address) override { return true; }
  void UpdateLastBeat() override {}
  void ReplyNotConnected(Ipv4Address, Ipv4Address) override {}

 private:
  NetworkController sender_;
  uint16_t port_;
};

platform::automation::FakeDeck Deck() {
  platform::automation::FakeDeck deck;
  deck.slideCount = kSlides;
  deck.endingSlide = kSlides;
  return deck;
}

std::vector<uint8_t> Frame(const std::string& text) {
  std::vector<uint8_t> frame{static_cast<uint8_t>((text.size() + 3) >> 8), static_cast<uint8_t>(text.size() + 3), 1};
  frame.insert(frame.end(), text.begin(), text.end());
  return frame;
}

// The phone's commands on loopback through the command server to the slide-show processor, and
// the processor's answers read from the phone's listener.
class CommandPath {
 public:
  CommandPath() : listener_(loopback::ListenTcp(phonePort_, 64)), phone_(phonePort_), registry_(phone_),
                  handler_(registry_),
                  workers_([this](const CommandPacket& p) { handler_.ProcessPacket(p); }) {
    registry_.Register(*ZLPresenterActionProcessor::Instance(), 0);
    workers_.Start(&queue_, 1);
    server_.Init(&queue_, 1, boost::asio::ip::address_v4::loopback(), 0);
    connection_ = loopback::ConnectTcp(server_.LocalPort());
  }
  ~CommandPath() {
    ::close(connection_);
    ::close(listener_);
  }

  void Send(const std::string& json) { loopback::SendAll(connection_, Frame(json)); }
  std::vector<uint8_t> Answer() { return loopback::AcceptAndReadAll(listener_); }
  // The answer that carries `seq`, past the notices of slide changes the office made on its own;
  // empty when none comes.
  std::vector<uint8_t> AnswerTo(int seq) {
    const std::regex carries("\"seq\"\\s*:\\s*" + std::to_string(seq) + "\\b");
    for (;;) {
      std::vector<uint8_t> answer = Answer();
      if (answer.empty() || std::regex_search(std::string(answer.begin(), answer.end()), carries)) return answer;
    }
  }
  // Starts the show: its answer and the size message.
  void StartShow() {
    Send(R"({"act":4,"cmd":0,"startpage":1})");
    Answer();
    Answer();
  }
  // Stopping ends the event threads, which would otherwise report to this phone after it is gone.
  void StopShow() {
    Send(R"({"act":4,"cmd":1})");
    Answer();
  }

 private:
  uint16_t phonePort_ = 0;
  int listener_;
  LoopbackPhone phone_;
  PhoneFeatureRegistry registry_;
  ZLProtocolHandler handler_;
  ReceivedPacketQueue queue_;
  PacketWorkerPool workers_;
  ClientTcpCommandServer server_;
  int connection_ = -1;
};

constexpr char kNext[] = R"({"act":4,"cmd":3,"seq":1})";

void NextSlideCommand(benchmark::State& state) {
  platform::automation::FakePresentationApp app;
  app.OpenDeck(Deck());
  CommandPath path;
  path.StartShow();
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    path.Send(kNext);
    const std::vector<uint8_t> answer = path.Answer();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (answer.empty()) {
      state.SkipWithError("answer missing");
      break;
    }
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  path.StopShow();
  g_command = Report(state, samples, "us");
}
BENCHMARK(NextSlideCommand)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void NextSlideDirect(benchmark::State& state) {
  platform::automation::FakePresentationApp app;
  app.OpenDeck(Deck());
  InitializeOle(1);
  SlidaraContext* context = CreateContext();
  StartSlideShow(context, 1);
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(NextSlide(context));
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  g_direct = Report(state, samples, "us");
  StopSlideShow(context);
  DestoryContext(context);
}
BENCHMARK(NextSlideDirect)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

Percentiles g_impress;
Percentiles g_impressOffice;
Percentiles g_impressFirst;
Percentiles g_impressOfficeFirst;
Percentiles g_impressTwo;
Percentiles g_impressOfficeTwo;
Percentiles g_impressAnswer;
Percentiles g_impressFirstAnswer;
Percentiles g_impressTwoAnswer;
const uint32_t kImpressColours[] = {0xff0000, 0x00c000, 0x0000ff, 0xffff00, 0xff00ff};
constexpr int kImpressSlides = 5;

// The colour at the centre of the screen, as 0xRRGGBB; 0 without a display.
uint32_t CentreColour() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  uint32_t colour = 0;
  if (XImage* image = XGetImage(display, root, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap)) {
    colour = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colour;
}

bool NearColour(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40) return false;
  }
  return true;
}

// Polls the screen's centre until it shows the colour; false after `seconds`. `lastMiss`, when
// given, gets the time before the last look that did not find the colour: the screen had not
// changed yet then.
bool ScreenShows(uint32_t colour, int seconds, Clock::time_point* lastMiss = nullptr) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  for (auto look = Clock::now(); look < deadline; look = Clock::now()) {
    if (NearColour(CentreColour(), colour)) return true;
    if (lastMiss != nullptr) *lastMiss = look;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Whether the office has drawn its editing window whole: a hundred pixels of every slide's colour
// at least (the slide pane's pictures of the slides), and the first slide's colour right of the
// editing view, where the sidebar shows the slide's background. The sidebar fills about half a
// second after the slide pane, and a show started before that stays black in the office for good
// while it says each slide is shown.
bool EditingWindowDrawn() {
  corvane::test::X11ScreenPixels screen;
  if (!screen.Grab()) return false;
  std::vector<int> counts(std::size(kImpressColours), 0);
  int sidebar = 0;
  const std::vector<uint32_t>& pixels = screen.Pixels();
  for (size_t at = 0; at < pixels.size(); ++at) {
    for (size_t i = 0; i < counts.size(); ++i) counts[i] += pixels[at] == kImpressColours[i];
    // The editing view ends three quarters of the way across the screen.
    sidebar += pixels[at] == kImpressColours[0] && static_cast<int>(at % screen.Width()) > screen.Width() * 3 / 4;
  }
  return sidebar >= 100 && std::all_of(counts.begin(), counts.end(), [](int count) { return count >= 100; });
}

extern "C" char** environ;

// Impress on a private X server with its own pipe, profile and deck, registered as the
// presentation application; the office, in a process group of its own, ends with it.
class ImpressOnScreen {
 public:
  bool Start() {
    if (!platform::automation::ImpressApplication::Installed() || !corvane::test::XvfbDisplay::Installed() ||
        !display_.Start("1280x800")) {
      return false;
    }
    if (home_.Path().empty()) return false;
    const std::string home = home_.Path().string();
    const std::string deck = home + "/课件.odp";
    std::string command = "python3 " CORVANE_SOURCE_DIR "/tests/fakes/impress_deck.py '" + deck + "'";
    for (uint32_t colour : kImpressColours) {
      char name[16];
      std::snprintf(name, sizeof name, " '#%06x'", colour);
      command += name;
    }
    if (std::system(command.c_str()) != 0) return false;
    // A profile used before: no tip of the day over the deck when the show starts.
    std::filesystem::create_directories(home + "/profile/user");
    std::ofstream(home + "/profile/user/registrymodifications.xcu")
        << R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse">
<value>false</value></prop></item>
</oor:items>
)";
    platform::automation::ImpressApplication::Options options;
    // A pipe in a folder of its own, which no other run (nor user) can take.
    options.pipe = pipe_->Name();
    // The office opens the deck as the teacher's does; the program only asks it to listen.
    options.officeArgs = {"-env:UserInstallation=file://" + home + "/profile"};
    if (!StartOffice(options, deck)) return false;
    application_ = std::make_unique<platform::automation::ImpressApplication>(options);
    application_->Install();
    // The first start of a fresh profile is slow: creations are tried until the deck is open
    // and painted.
    const auto deadline = Clock::now() + std::chrono::seconds(180);
    while (Clock::now() < deadline) {
      try {
        using platform::automation::ClassRegistry;
        platform::automation::DispatchDriver app(ClassRegistry::Instance().CreateObject(ppt::kProgId));
        if (app.GetObject(ppt::kAppPresentations).GetInt(ppt::kCount) > 0 && ScreenShows(kImpressColours[0], 1) &&
            EditingWindowDrawn()) {
          return true;
        }
      } catch (const platform::automation::AutomationError&) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  const std::string& Pipe() const { return pipe_->Name(); }

  ~ImpressOnScreen() {
    application_.reset();
    if (office_ > 0) {
      ::kill(-office_, SIGKILL);
      ::waitpid(office_, nullptr, 0);
    }
  }

 private:
  bool StartOffice(const platform::automation::ImpressApplication::Options& options, const std::string& deck) {
    std::vector<std::string> args = {"/usr/bin/soffice", "--nologo", "--norestore",
                                     "--accept=pipe,name=" + options.pipe + ";urp;"};
    args.insert(args.end(), options.officeArgs.begin(), options.officeArgs.end());
    args.push_back(deck);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const bool started = ::posix_spawn(&office_, argv[0], nullptr, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    return started;
  }

  corvane::test::XvfbDisplay display_;
  BenchFolder home_{"corvane-impress-bench"};
  const std::unique_ptr<platform::automation::OfficePipe> pipe_ = platform::automation::OfficePipe::Draw();
  std::unique_ptr<platform::automation::ImpressApplication> application_;
  pid_t office_ = 0;
};

// The office's own next slide: impress_next_slide.py connected to the office's pipe, fed one line
// a step.
class OfficeStepper {
 public:
  explicit OfficeStepper(const std::string& pipe) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
      ::close(input[0]);
      ::close(input[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string script = CORVANE_SOURCE_DIR "/bench/impress_next_slide.py";
    std::string python = "/usr/bin/python3";
    std::string name = pipe;
    char* argv[] = {python.data(), script.data(), name.data(), nullptr};
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    input_ = input[1];
    output_ = ::fdopen(output[0], "r");
  }
  ~OfficeStepper() {
    if (input_ >= 0) ::close(input_);
    if (output_ != nullptr) std::fclose(output_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool Ready() { return pid_ > 0 && Line() == "ready"; }
  // After each start of the show: the helper looks its controller up.
  void ShowStarted() { Write("show\n"); }
  bool Next() { return Write("next\n") && Line() == "moved"; }

 private:
  bool Write(const char* line) { return input_ >= 0 && ::write(input_, line, std::strlen(line)) > 0; }
  std::string Line() {
    char line[64];
    if (output_ == nullptr || std::fgets(line, sizeof line, output_) == nullptr) return "";
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  pid_t pid_ = 0;
  int input_ = -1;
  FILE* output_ = nullptr;
};

struct TimedStep {
  double screenMs = -1;  // until the slide was on the screen; negative when it did not come
  double answerMs = -1;  // until the phone's answer to the (last) command; negative for the office's own step
};

// `presses` next slides 100 ms apart, by the phone's commands or by the office's own calls, until
// the colour of the slide `presses` after `shown` is at the screen's centre. The phone's answer to
// the last command must come after that: it is read beside the screen's polling and counted in
// `early` when it was there while a look still found the old slide.
TimedStep TimedNext(CommandPath& path, OfficeStepper* office, int shown, int& seq, int& early, int presses = 1) {
  TimedStep step;
  const auto start = Clock::now();
  std::future<Clock::time_point> answered;
  for (int press = 0; press < presses; ++press) {
    if (press > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (office != nullptr) {
      if (!office->Next()) return step;
      continue;
    }
    ++seq;
    if (press == presses - 1) {
      answered = std::async(std::launch::async, [&path, last = seq] {
        path.AnswerTo(last);
        return Clock::now();
      });
    }
    path.Send(R"({"act":4,"cmd":3,"seq":)" + std::to_string(seq) + "}");
  }
  Clock::time_point lastMiss = start;
  const bool reached = ScreenShows(kImpressColours[shown + presses - 1], 20, &lastMiss);
  const auto onScreen = Clock::now();
  if (answered.valid()) {
    const Clock::time_point answer = answered.get();
    if (answer < lastMiss) ++early;
    step.answerMs = std::chrono::duration<double, std::milli>(answer - start).count();
  }
  if (reached) step.screenMs = std::chrono::duration<double, std::milli>(onScreen - start).count();
  return step;
}

// The office on the screen, the phone's command path and the office's own stepper; the times of
// the command's steps and the office's, which take turns.
class ImpressRun {
 public:
  ImpressOnScreen impress;
  std::unique_ptr<CommandPath> path;
  std::unique_ptr<OfficeStepper> office;
  int seq = 100;
  int early = 0;

  bool Start(benchmark::State& state) {
    if (!impress.Start()) {
      state.SkipWithError("LibreOffice Impress or Xvfb is missing, or the office did not open the deck");
      return false;
    }
    path = std::make_unique<CommandPath>();
    office = std::make_unique<OfficeStepper>(impress.Pipe());
    if (!office->Ready()) {
      state.SkipWithError("the office's own stepper did not reach the office");
      return false;
    }
    return true;
  }
  // Back to the first slide, on the screen.
  bool Rewind() {
    path->Send(R"({"act":4,"cmd":4,"slide":1,"seq":)" + std::to_string(++seq) + "}");
    path->AnswerTo(seq);
    return ScreenShows(kImpressColours[0], 20);
  }
  bool StartShow() {
    path->Send(R"({"act":4,"cmd":0,"startpage":1,"seq":)" + std::to_string(++seq) + "}");
    path->AnswerTo(seq);
    path->Answer();  // the size message
    office->ShowStarted();
    return ScreenShows(kImpressColours[0], 60);
  }
  void StopShow() {
    path->Send(R"({"act":4,"cmd":1,"seq":)" + std::to_string(++seq) + "}");
    path->AnswerTo(seq);
  }
  void Take(bool byOffice, const TimedStep& step) {
    (byOffice ? officeMs : commandMs).push_back(step.screenMs);
    if (!byOffice) answerMs.push_back(step.answerMs);
  }
  // The command's p50 and p99 on the screen and to its answer, the office's beside them, and the
  // answers that came too early; each sample printed in the order it was taken (the command's and
  // the office's took turns), so that a drift or a stall shows where it happened.
  void Finish(benchmark::State& state, const char* name, Percentiles& command, Percentiles& byOffice,
              Percentiles& answer) {
    PrintInOrder(name, "the command to the screen", commandMs);
    PrintInOrder(name, "the office's own step to the screen", officeMs);
    PrintInOrder(name, "the command to its answer", answerMs);
    // A failed run's figures are no row.
    if (state.error_occurred()) return;
    state.counters["answers_before_screen"] = early;
    command = Report(state, commandMs, "ms");
    byOffice = Summarise(officeMs);
    state.counters["office_p50_ms"] = byOffice.p50;
    state.counters["office_p99_ms"] = byOffice.p99;
    answer = Summarise(answerMs);
    state.counters["answer_p50_ms"] = answer.p50;
    state.counters["answer_p99_ms"] = answer.p99;
  }

 private:
  static void PrintInOrder(const char* name, const char* what, const std::vector<double>& samples) {
    std::printf("%s, %s, ms in the order taken:", name, what);
    for (double sample : samples) std::printf(" %.1f", sample);
    std::printf("\n");
  }

  std::vector<double> commandMs;
  std::vector<double> officeMs;
  std::vector<double> answerMs;
};

void NextSlideOnScreenImpress(benchmark::State& state) {
  ImpressRun run;
  if (!run.Start(state)) {
    for (auto _ : state) {
    }
    return;
  }
  if (!run.StartShow()) {
    state.SkipWithError("the show did not start");
    for (auto _ : state) {
    }
    return;
  }
  // The first next after the start is timed by FirstNextSlideOnScreenImpress.
  int shown = 1;
  for (auto _ : state) {
    double elapsed = 0;
    for (bool byOffice : {false, true}) {
      if (shown == kImpressSlides) {
        if (!run.Rewind()) {
          state.SkipWithError("the first slide did not come back");
          break;
        }
        shown = 1;
      }
      const TimedStep step = TimedNext(*run.path, byOffice ? run.office.get() : nullptr, shown, run.seq, run.early);
      if (step.screenMs < 0) {
        state.SkipWithError("the next slide did not reach the screen");
        break;
      }
      ++shown;
      run.Take(byOffice, step);
      if (!byOffice) elapsed = step.screenMs;
    }
    // The error ends the turn above; the run ends with it.
    if (state.error_occurred()) break;
    state.SetIterationTime(elapsed / 1e3);
  }
  run.StopShow();
  run.Finish(state, __func__, g_impress, g_impressOffice, g_impressAnswer);
}
BENCHMARK(NextSlideOnScreenImpress)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void FirstNextSlideOnScreenImpress(benchmark::State& state) {
  ImpressRun run;
  if (!run.Start(state)) {
    for (auto _ : state) {
    }
    return;
  }
  bool byOffice = false;
  for (auto _ : state) {
    if (!run.StartShow()) {
      state.SkipWithError("the show did not start");
      break;
    }
    const TimedStep step = TimedNext(*run.path, byOffice ? run.office.get() : nullptr, 1, run.seq, run.early);
    run.StopShow();
    if (step.screenMs < 0) {
      state.SkipWithError("the next slide did not reach the screen");
      break;
    }
    run.Take(byOffice, step);
    state.SetIterationTime(step.screenMs / 1e3);
    byOffice = !byOffice;
  }
  run.Finish(state, __func__, g_impressFirst, g_impressOfficeFirst, g_impressFirstAnswer);
}
BENCHMARK(FirstNextSlideOnScreenImpress)->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);

void TwoNextSlidesOnScreenImpress(benchmark::State& state) {
  ImpressRun run;
  if (!run.Start(state)) {
    for (auto _ : state) {
    }
    return;
  }
  if (!run.StartShow()) {
    state.SkipWithError("the show did not start");
    for (auto _ : state) {
    }
    return;
  }
  int shown = 1;
  for (auto _ : state) {
    double elapsed = 0;
    for (bool byOffice : {false, true}) {
      if (shown + 2 > kImpressSlides) {
        if (!run.Rewind()) {
          state.SkipWithError("the first slide did not come back");
          break;
        }
        shown = 1;
      }
      const TimedStep step =
          TimedNext(*run.path, byOffice ? run.office.get() : nullptr, shown, run.seq, run.early, 2);
      if (step.screenMs < 0) {
        state.SkipWithError("the second slide did not reach the screen");
        break;
      }
      shown += 2;
      run.Take(byOffice, step);
      if (!byOffice) elapsed = step.screenMs;
    }
    // The error ends the turn above; the run ends with it.
    if (state.error_occurred()) break;
    state.SetIterationTime(elapsed / 1e3);
  }
  run.StopShow();
  run.Finish(state, __func__, g_impressTwo, g_impressOfficeTwo, g_impressTwoAnswer);
}
BENCHMARK(TwoNextSlidesOnScreenImpress)->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RunBenchmarksLoggingTo("corvane-slide-show-bench", argc, argv);
  if (g_direct.p50 > 0 && g_direct.p99 > 0) {
    std::printf("cmd 3 / direct NextSlide: p50 %.1fx, p99 %.1fx\n", g_command.p50 / g_direct.p50,
                g_command.p99 / g_direct.p99);
  }
  if (g_impress.p50 > 0 && g_impressOffice.p50 > 0) {
    std::printf("cmd 3 to the new slide on screen with Impress: p50 %.1f ms, p99 %.1f ms, to its answer p50 %.1f ms, "
                "p99 %.1f ms; the office's own gotoNextSlide(): p50 %.1f ms, p99 %.1f ms (p50 %.2fx); to the answer "
                "with the simulated application: p50 %.3f ms, p99 %.3f ms\n",
                g_impress.p50, g_impress.p99, g_impressAnswer.p50, g_impressAnswer.p99, g_impressOffice.p50,
                g_impressOffice.p99, g_impress.p50 / g_impressOffice.p50, g_command.p50 / 1e3, g_command.p99 / 1e3);
  }
  if (g_impressFirst.p50 > 0 && g_impressOfficeFirst.p50 > 0) {
    std::printf("the first next after a start: cmd 3 p50 %.1f ms, p99 %.1f ms, to its answer p50 %.1f ms, p99 %.1f ms; "
                "the office's own p50 %.1f ms, p99 %.1f ms (p50 %.2fx)\n",
                g_impressFirst.p50, g_impressFirst.p99, g_impressFirstAnswer.p50, g_impressFirstAnswer.p99,
                g_impressOfficeFirst.p50, g_impressOfficeFirst.p99, g_impressFirst.p50 / g_impressOfficeFirst.p50);
  }
  if (g_impressTwo.p50 > 0 && g_impressOfficeTwo.p50 > 0) {
    std::printf("two next slides pressed 100 ms apart, to the second on screen: cmd 3 p50 %.1f ms, p99 %.1f ms, to "
                "the second answer p50 %.1f ms, p99 %.1f ms; the office's own two steps p50 %.1f ms, p99 %.1f ms "
                "(p50 %.2fx)\n",
                g_impressTwo.p50, g_impressTwo.p99, g_impressTwoAnswer.p50, g_impressTwoAnswer.p99,
                g_impressOfficeTwo.p50, g_impressOfficeTwo.p99, g_impressTwo.p50 / g_impressOfficeTwo.p50);
  }
  return 0;
}
