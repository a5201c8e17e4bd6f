// From the phone's start command to the presenter tool on screen, on a private Xvfb (1920 x 1080)
// with a compositing manager. The command goes from a thread of its own (the command worker's
// place) through the dispatcher to the program's handlers; the GUI thread runs Qt's loop meanwhile.
//  - AnnotationStart/0: act 6 cmd 0 with no presentation program, 1: with the program and a deck
//    open, 2: with its slide show running. Through the annotation handler and the program's
//    controller with the program's slide-show and whiteboard sources, timed until the phone is told
//    the state "on" (answer_ms) and until the overlay's window is mapped, seen on a second X
//    connection (overlay_ms). The annotation stops between starts, so each start makes its window.
//  - ToolStart/0, 1, 2: the laser pen (act 10 cmd 0), the spotlight (act 10 cmd 10) and the
//    magnifier (act 10 cmd 20) through the same dispatcher, timed until the laser window is made on
//    the X server (it is shown by the first pointer packet), the spotlight's window is mapped, and
//    the magnifier's start command is done (started_ms); each stopped between starts.
// Reports the medians and p95 in milliseconds as counters.
#include <benchmark/benchmark.h>
#include <glog/logging.h>
#include <json/json.h>

#include <QApplication>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRun.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/tests/SilentPhone.h"
#include "phone/tests/TestPackets.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"
#include "presenter/annotation/ScreenAnnotation.h"
#include "presenter/overlays/LaserPenController.h"
#include "presenter/overlays/ScreenMagnifier.h"
#include "presenter/overlays/ZLSpotlightHandler.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "startup/AnnotationSources.h"
#include "startup/PhoneFeatureBindings.h"

// After Qt: Xlib's macros clash with its names.
#include "bench/PrivateScreen.h"
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPhoneIp = "127.0.0.1";
constexpr auto kStartBound = std::chrono::seconds(30);

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The logged-in phone; notes when it is told the annotation state "on".
class StatePhone : public SilentPhone {
 public:
  StatePhone() : SilentPhone(kPhoneIp) {}
  bool SendJson(Ipv4Address, const std::string& json, Ipv4Address) override { return Note(json); }
  bool AsyncSendJson(Ipv4Address, const std::string& json, Ipv4Address) override { return Note(json); }

  void Forget() { toldOn_ = false; }
  bool ToldOn() const { return toldOn_; }
  Clock::time_point ToldOnAt() const { return toldOnAt_.load(); }

 private:
  bool Note(const std::string& json) {
    Json::Value value;
    if (ParseJsonText(json, value) && value["act"] == 6 && value["cmd"] == 20 && value["state"] == "on") {
      toldOnAt_ = Clock::now();
      toldOn_ = true;
    }
    return true;
  }

  std::atomic<bool> toldOn_{false};
  std::atomic<Clock::time_point> toldOnAt_{};
};

// Top-level windows made and mapped, seen on a connection of its own.
class RootWatch {
 public:
  RootWatch() : display_(XOpenDisplay(nullptr)) {
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~RootWatch() { XCloseDisplay(display_); }

  // Drops what came so far.
  void Forget() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
    made_ = false;
    mapped_ = false;
  }
  // Reads what came, noting the time of the first window made and the first one mapped.
  void Poll() {
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&fd, 1, 1);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == CreateNotify && !made_) {
        made_ = true;
        madeAt_ = Clock::now();
      } else if (event.type == MapNotify && !mapped_) {
        mapped_ = true;
        mappedAt_ = Clock::now();
      }
    }
  }
  bool Made() const { return made_; }
  bool Mapped() const { return mapped_; }
  Clock::time_point MadeAt() const { return madeAt_; }
  Clock::time_point MappedAt() const { return mappedAt_; }

 private:
  Display* display_;
  bool made_ = false;
  bool mapped_ = false;
  Clock::time_point madeAt_;
  Clock::time_point mappedAt_;
};

// The PC side as the program builds it for these commands: the dispatcher with the slide-show
// processor, the annotation handler driving the program's controller, the laser pen, the
// spotlight and the magnifier.
class PcSide {
 public:
  PcSide() : handler_(PhoneFeatureBindings::Annotation(), phone_), registry_(phone_), dispatch_(registry_) {
    ZLPresenterActionProcessor::Instance()->UsePhone(phone_);
    Singleton<AnnotationController>::Instance()->UseSources(AnnotationSources::Product());
    registry_.Register(*ZLPresenterActionProcessor::Instance(), 0);
    registry_.Register(handler_, 0);
    registry_.Register(*Singleton<LaserPenController>::Instance(), 0);
    registry_.Register(*Singleton<ZLSpotlightHandler>::Instance(), 0);
    registry_.Register(*Singleton<ScreenMagnifier>::Instance(), 0);
  }

  // Runs the command on the calling thread, as the command worker does.
  void Dispatch(const std::string& json) { dispatch_.ProcessPacket(MakeJsonPacket(json, kPhoneIp)); }
  // Hands the command to a thread of its own and returns at once.
  std::thread Send(const std::string& json) {
    return std::thread([this, json] { Dispatch(json); });
  }
  // Runs the command and waits for it, running Qt's loop meanwhile.
  void Run(const std::string& json) {
    std::atomic<bool> done{false};
    std::thread command([&] {
      Dispatch(json);
      done = true;
    });
    while (!done) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    command.join();
  }
  StatePhone& Phone() { return phone_; }

 private:
  StatePhone phone_;
  AnnotationProtocolHandler handler_;
  PhoneFeatureRegistry registry_;
  ZLProtocolHandler dispatch_;
};

PcSide& Pc() {
  static PcSide* pc = new PcSide();
  return *pc;
}

// Runs Qt's loop until `done` holds or the bound has passed; false then.
bool RunUntil(RootWatch& watch, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + kStartBound;
  while (!done()) {
    if (Clock::now() > deadline) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    watch.Poll();
  }
  return true;
}

// Lets the GUI thread finish what a stop left it (the window's deletion) and forgets its events.
void Settle(RootWatch& watch) {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  watch.Forget();
}

enum class Presentation { kNone = 0, kDeckOpen = 1, kShowRunning = 2 };

void AnnotationStart(benchmark::State& state) {
  const auto presentation = static_cast<Presentation>(state.range(0));
  std::unique_ptr<platform::automation::FakePresentationApp> app;
  if (presentation != Presentation::kNone) {
    app = std::make_unique<platform::automation::FakePresentationApp>();
    platform::automation::FakeDeck deck;
    deck.fullName = "/decks/几何课.pptx";
    deck.slideCount = 12;
    deck.endingSlide = 12;
    app->OpenDeck(deck);
  }
  PcSide& pc = Pc();
  if (presentation == Presentation::kShowRunning) {
    pc.Run(R"({"act":4,"cmd":0,"startpage":1})");
  }
  RootWatch watch;
  std::vector<double> answers;
  std::vector<double> overlays;
  for (auto _ : state) {
    Settle(watch);
    pc.Phone().Forget();
    const auto start = Clock::now();
    std::thread command = pc.Send(R"({"act":6,"cmd":0,"retain":0})");
    const bool shown = RunUntil(watch, [&] { return pc.Phone().ToldOn() && watch.Mapped(); });
    command.join();
    if (!shown) {
      state.SkipWithError("the annotation did not start");
      break;
    }
    answers.push_back(MillisecondsBetween(start, pc.Phone().ToldOnAt()));
    overlays.push_back(MillisecondsBetween(start, watch.MappedAt()));
    state.SetIterationTime(std::max(answers.back(), overlays.back()) / 1000.0);
    Singleton<AnnotationController>::Instance()->StopAnnotation();
  }
  Settle(watch);
  if (presentation == Presentation::kShowRunning) {
    pc.Run(R"({"act":4,"cmd":1})");
  }
  if (!answers.empty()) {
    state.counters["answer_ms"] = Percentile(answers, 0.5);
    state.counters["answer_p95_ms"] = Percentile(answers, 0.95);
    state.counters["overlay_ms"] = Percentile(overlays, 0.5);
    state.counters["overlay_p95_ms"] = Percentile(overlays, 0.95);
  }
}
BENCHMARK(AnnotationStart)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The other presenter tools, each with its start and stop from the phone and the sign that it has
// started: its window made (the laser pen, shown by the first pointer packet), its window mapped
// (the spotlight), or the start command done (the magnifier, which has no window).
enum class Sign { kWindowMade, kWindowMapped, kCommandDone };
struct Tool {
  const char* start;
  const char* stop;
  Sign sign;
};
const Tool kTools[] = {
    {R"({"act":10,"cmd":0,"cursor":1})", R"({"act":10,"cmd":2})", Sign::kWindowMade},
    {R"({"act":10,"cmd":10})", R"({"act":10,"cmd":11})", Sign::kWindowMapped},
    {R"({"act":10,"cmd":20,"ratio":2.0})", R"({"act":10,"cmd":22})", Sign::kCommandDone},
};

// ToolStart/0: the laser pen, /1: the spotlight, /2: the magnifier.
void ToolStart(benchmark::State& state) {
  const Tool& tool = kTools[state.range(0)];
  PcSide& pc = Pc();
  RootWatch watch;
  std::vector<double> started;
  for (auto _ : state) {
    Settle(watch);
    std::atomic<bool> done{false};
    Clock::time_point doneAt;
    const auto start = Clock::now();
    std::thread command([&] {
      pc.Dispatch(tool.start);
      doneAt = Clock::now();
      done = true;
    });
    const bool ready = RunUntil(watch, [&] {
      return tool.sign == Sign::kWindowMade ? watch.Made() : tool.sign == Sign::kWindowMapped ? watch.Mapped() : done.load();
    });
    command.join();
    if (!ready) {
      state.SkipWithError("the tool did not start");
      break;
    }
    const Clock::time_point at = tool.sign == Sign::kWindowMade     ? watch.MadeAt()
                                 : tool.sign == Sign::kWindowMapped ? watch.MappedAt()
                                                                    : doneAt;
    started.push_back(MillisecondsBetween(start, at));
    state.SetIterationTime(started.back() / 1000.0);
    pc.Run(tool.stop);
  }
  if (!started.empty()) {
    state.counters["started_ms"] = Percentile(started, 0.5);
    state.counters["started_p95_ms"] = Percentile(started, 0.95);
  }
}
BENCHMARK(ToolStart)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  PrivateScreen screen;
  if (!screen.Start(argc, argv)) return 1;
  WidgetFactory::WindowMakers makers;
  makers.screenAnnotation = [] { return new ScreenAnnotation(); };
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
  RunBenchmarksLoggingTo("corvane_presenter_start_bench", argc, argv);
  return 0;
}
