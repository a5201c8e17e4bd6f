// The main program's start as the teacher meets it: on an X display (a private Xvfb of 1920 x 1080)
// and not the first start: the program starts again and again in one installation, after a first
// start that is not measured, so that the main window shows rather than the first-run guide and the
// settings the first start writes are there. Each start, from exec:
//  - start_ms: until the phone's command port (TCP 7991) takes a connection, with the elevated
//    service launched through the elevation command on the way (a fake service that takes the exit
//    notice); ready_cpu_ms: the processor time the program (all its threads) had used by then, which
//    a loaded machine does not stretch as it does the wall-clock time; shown_ms: until a window of the
//    program is mapped on the display;
//  - peak_rss_mb and idle_rss_mb: the peak and current resident memory one second after that;
//    private_mb: the part of the resident memory no other process shares (Private_Clean and
//    Private_Dirty of smaps_rollup), which libraries mapped by many programs do not swell;
//  - opengl_loaded: the starts in which Mesa's OpenGL stack (its GLX vendor library, a DRI driver or
//    libLLVM) was mapped into the process by then;
//  - login_ms (the program only): until a phone that knows the PC, on a network of its own
//    (NamespacedPhone), has the answer to the login it sent as soon as the port took its connection.
// StartsInTurn starts, by turns, the program and three anchors (StartAnchorWindow), which are this
// benchmark program itself as a plain Qt application that shows a window of the main window's size
// and listens on TCP 7991: an empty one drawn on raster surfaces only, as the program's are, so that
// Qt never opens OpenGL; an empty one with Qt's defaults, which set up OpenGL for every window; one on
// raster surfaces with the main panel's own widgets under the program's style sheet. The medians of
// each and their ratios are printed last.
// The installation, with its home, runtime and machine folders, the display and a session bus are
// the benchmark's own. Uses the product's fixed ports, so it must not run beside the end-to-end tests;
// on a shared machine run it in namespaces of its own:
//   unshare --pid --fork --mount-proc --net sh -c 'ip link set lo up; bench/main_program_start_bench'
// The programs are found beside the benchmark's build: ../bin/Corvane and ../tests/FakeCorvaneService.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// After Qt: Xlib's macros clash with its names.
#include "bench/BenchFolder.h"
#include "bench/NamespacedPhone.h"
#include "bench/StartAnchorWindow.h"
#include "tests/support/XvfbDisplay.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPortBound = std::chrono::seconds(60);
constexpr auto kWindowBound = std::chrono::seconds(30);
// Libraries of Mesa's OpenGL stack; the dispatch libraries Qt's GUI library links are not among them.
constexpr const char* kGlStackLibraries[] = {"libLLVM", "_dri.so", "libGLX_mesa", "libglapi"};

fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

bool PortOpen(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool open = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return open;
}

double StatusMb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return static_cast<double>(std::stol(line.substr(field.size() + 1))) / 1024.0;
    }
  }
  return -1;
}

// The process's resident pages that no other process maps, in MB; -1 when they cannot be read.
double PrivateMb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  long kib = 0;
  bool found = false;
  while (std::getline(rollup, line)) {
    if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
      kib += std::stol(line.substr(line.find(':') + 1));
      found = true;
    }
  }
  return found ? static_cast<double>(kib) / 1024.0 : -1;
}

// User and system time of the process so far, in milliseconds.
double ProcessCpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold spaces, start after its closing parenthesis.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  // They begin with field 3; user and system time are fields 14 and 15, in clock ticks.
  std::string skipped;
  for (int field = 3; field < 14; ++field) {
    fields >> skipped;
  }
  long user = 0;
  long system = 0;
  fields >> user >> system;
  return 1000.0 * static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool GlStackMapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    for (const char* library : kGlStackLibraries) {
      if (line.find(library) != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

// Whether a top-level window that names `pid` as its owner (_NET_WM_PID) is viewable.
bool WindowViewable(Display* display, pid_t pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return false;
  }
  bool viewable = false;
  for (unsigned i = 0; i < count && !viewable; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) {
      continue;
    }
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &value) == Success &&
        value != nullptr) {
      viewable = items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid;
      XFree(value);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return viewable;
}

// A program folder with the program (hard link), its texts, the build's libraries' folder beside it
// (the camera, magnifier and office libraries the program loads from there at start), the fake
// service and an elevation command that runs the service directly.
struct Installation {
  fs::path root;
  std::vector<std::string> environment;

  Installation() {
    root = BenchFolder::Make("corvane-bench");
    if (root.empty()) throw std::runtime_error("no folder for the installation in the temporary folder");
    const fs::path bin = root / "bin";
    fs::create_directories(bin / "corvane");
    const fs::path source = BuildFolder() / "bin";
    fs::create_directory_symlink(BuildFolder() / "lib", root / "lib");
    // The program's own folder gets the benchmark's settings, the service is the fake one.
    for (const auto& entry : fs::directory_iterator(source)) {
      const fs::path name = entry.path().filename();
      if (name != "Corvane" && name != "CorvaneService" && name != "corvane") {
        fs::create_symlink(entry.path(), bin / name);
      }
    }
    if (fs::is_directory(source / "corvane")) {
      for (const auto& entry : fs::directory_iterator(source / "corvane")) {
        if (entry.path().filename() != "config.ini") {
          fs::create_symlink(entry.path(), bin / "corvane" / entry.path().filename());
        }
      }
    }
    std::error_code ec;
    fs::create_hard_link(source / "Corvane", bin / "Corvane", ec);
    if (ec) {
      fs::copy_file(source / "Corvane", bin / "Corvane");
    }
    fs::copy_file(BuildFolder() / "tests" / "FakeCorvaneService", bin / "CorvaneService");
    const fs::path elevate = root / "elevate";
    std::ofstream(elevate) << "#!/bin/sh\nexec \"$@\"\n";
    fs::permissions(elevate, fs::perms::owner_all);
    std::ofstream(bin / "corvane" / "config.ini") << "[GENERAL]\nElevationCommand=" << elevate.string() << "\n";
    for (const char* folder : {"home/.config", "run", "system", "tmp"}) {
      fs::create_directories(root / folder);
      ::chmod((root / folder).c_str(), 0700);
    }
    environment = {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "home/.config").string(),
                   "XDG_RUNTIME_DIR=" + (root / "run").string(), "CORVANE_SYSTEM_ROOT=" + (root / "system").string(),
                   "TMPDIR=" + (root / "tmp").string(), "CORVANE_FAKE_SERVICE_LOG=" + (root / "service.log").string(),
                   "ASAN_OPTIONS=detect_leaks=0"};
    for (const char* keep : {"PATH", "LANG", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
      if (const char* value = std::getenv(keep)) {
        environment.push_back(std::string(keep) + "=" + value);
      }
    }
  }
  ~Installation() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Starts the installed program, or with `anchorArgument` this benchmark program with it.
  pid_t Start(const char* anchorArgument) {
    const std::string program =
        anchorArgument ? fs::read_symlink("/proc/self/exe").string() : (root / "bin" / "Corvane").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(anchorArgument), nullptr};
    std::vector<char*> envp;
    for (std::string& variable : environment) {
      envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
};

// A session bus of the benchmark's own while the object lives, as a desktop session has one: without
// any, the programs' D-Bus library would try to launch one at each start.
class SessionBus {
 public:
  static constexpr char kDaemon[] = "/usr/bin/dbus-daemon";

  // False when the daemon is missing or did not make its socket within 30 s.
  bool Start() {
    folder_ = BenchFolder::Make("corvane-bench-bus");
    if (folder_.empty()) return false;
    const std::string socket = (folder_ / "bus").string();
    const std::string address = "--address=unix:path=" + socket;
    const char* argv[] = {kDaemon, "--session", "--nofork", "--nopidfile", address.c_str(), nullptr};
    if (::posix_spawn(&pid_, kDaemon, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = 0;
      return false;
    }
    const auto start = Clock::now();
    while (!fs::exists(socket) && Clock::now() - start < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    return fs::exists(socket);
  }

  ~SessionBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

 private:
  pid_t pid_ = 0;
  fs::path folder_;
};

struct Measure {
  double startMs = 0;
  double readyCpuMs = 0;
  double shownMs = 0;
  double loginMs = 0;
  double peakRssMb = 0;
  double idleRssMb = 0;
  double privateMb = 0;
  bool glStack = false;
};

// One start of the program (or of the anchor that `anchorArgument` names) until its port takes a
// connection and a window of it is mapped, and, with a `phone`, until the phone's login is answered;
// false, with `error` set, when one of them does not happen.
bool MeasureStart(Installation& installation, Display* display, const char* anchorArgument, NamespacedPhone* phone,
                  Measure& measure, std::string& error) {
  const auto start = Clock::now();
  const pid_t pid = installation.Start(anchorArgument);
  if (pid <= 0) {
    error = "cannot start the program";
    return false;
  }
  if (phone != nullptr) {
    phone->BeginLogIn(start, std::chrono::duration_cast<std::chrono::milliseconds>(kPortBound));
  }
  bool ready = false;
  while (!ready && Clock::now() - start < kPortBound && ::waitpid(pid, nullptr, WNOHANG) == 0) {
    ready = PortOpen(7991);
    if (!ready) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  if (ready) {
    measure.startMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    measure.readyCpuMs = ProcessCpuMs(pid);
  }
  const auto shown = Clock::now();
  bool viewable = false;
  while (ready && !viewable && Clock::now() - shown < kWindowBound) {
    viewable = WindowViewable(display, pid);
    if (!viewable) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (viewable) {
    measure.shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measure.peakRssMb = StatusMb(pid, "VmHWM");
    measure.idleRssMb = StatusMb(pid, "VmRSS");
    measure.privateMb = PrivateMb(pid);
    measure.glStack = GlStackMapped(pid);
  }
  const bool answered = phone == nullptr || (measure.loginMs = phone->LogInMs()) >= 0;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  // The service ends on the exit notice; give it a moment before the next start looks for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  error = !ready      ? "the phone port did not open"
          : !viewable ? "no window was shown"
          : !answered ? "no answer to the phone's login"
                      : "";
  return ready && viewable && answered;
}

struct Contender {
  const char* name;
  const char* anchorArgument;
  std::vector<Measure> measures;
};

std::vector<Contender> g_contenders = {{"corvane", nullptr, {}},
                                       {"qt_raster", StartAnchorWindow::kBare, {}},
                                       {"qt_opengl", StartAnchorWindow::kBareGl, {}},
                                       {"qt_panel", StartAnchorWindow::kSameWidgets, {}}};

double Median(const std::vector<Measure>& measures, double Measure::*field) {
  std::vector<double> values;
  for (const Measure& measure : measures) {
    values.push_back(measure.*field);
  }
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

size_t GlStackStarts(const std::vector<Measure>& measures) {
  return static_cast<size_t>(
      std::count_if(measures.begin(), measures.end(), [](const Measure& measure) { return measure.glStack; }));
}

// Each iteration starts the program, then each anchor, one after the other; the iteration's time is
// the program's start.
void StartsInTurn(benchmark::State& state, NamespacedPhone* phone) {
  if (!fs::exists(BuildFolder() / "tests" / "FakeCorvaneService") || !fs::exists(BuildFolder() / "bin" / "Corvane")) {
    state.SkipWithError("needs Corvane and FakeCorvaneService beside the benchmark's build");
    return;
  }
  if (PortOpen(7991)) {
    state.SkipWithError("TCP 7991 is taken already");
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("cannot open the display");
    return;
  }
  Installation installation;
  Measure firstStart;
  std::string error;
  if (!MeasureStart(installation, display, nullptr, phone, firstStart, error)) {
    state.SkipWithError(("first start: " + error).c_str());
    XCloseDisplay(display);
    return;
  }
  for (auto _ : state) {
    for (Contender& contender : g_contenders) {
      Measure measure;
      NamespacedPhone* loggingIn = contender.anchorArgument == nullptr ? phone : nullptr;
      if (!MeasureStart(installation, display, contender.anchorArgument, loggingIn, measure, error)) {
        state.SkipWithError((std::string(contender.name) + ": " + error).c_str());
        break;
      }
      contender.measures.push_back(measure);
    }
    if (state.error_occurred()) {
      break;
    }
    state.SetIterationTime(g_contenders.front().measures.back().startMs / 1000.0);
  }
  XCloseDisplay(display);
  for (const Contender& contender : g_contenders) {
    const std::string name(contender.name);
    state.counters[name + "_start_ms"] = Median(contender.measures, &Measure::startMs);
    state.counters[name + "_ready_cpu_ms"] = Median(contender.measures, &Measure::readyCpuMs);
    state.counters[name + "_shown_ms"] = Median(contender.measures, &Measure::shownMs);
    if (contender.anchorArgument == nullptr) {
      state.counters[name + "_login_ms"] = Median(contender.measures, &Measure::loginMs);
    }
    state.counters[name + "_peak_rss_mb"] = Median(contender.measures, &Measure::peakRssMb);
    state.counters[name + "_idle_rss_mb"] = Median(contender.measures, &Measure::idleRssMb);
    state.counters[name + "_private_mb"] = Median(contender.measures, &Measure::privateMb);
    state.counters[name + "_opengl_loaded"] = static_cast<double>(GlStackStarts(contender.measures));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && StartAnchorWindow::Named(argv[1])) {
    return StartAnchorWindow::Run(argc, argv);
  }
  corvane::test::XvfbDisplay display;
  SessionBus bus;
  if (!corvane::test::XvfbDisplay::Installed() || !display.Start("1920x1080") || !bus.Start()) {
    std::fprintf(stderr, "needs Xvfb and dbus-daemon\n");
    return 1;
  }
  // Forked before any thread starts.
  NamespacedPhone phone;
  if (!phone.Ok()) {
    std::fprintf(stderr, "%s\n", phone.Error().c_str());
    return 1;
  }
  benchmark::RegisterBenchmark("StartsInTurn", StartsInTurn, &phone)
      ->UseManualTime()
      ->Iterations(9)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Contender& program = g_contenders[0];
  const Contender& bare = g_contenders[1];
  const Contender& bareGl = g_contenders[2];
  const Contender& panel = g_contenders[3];
  if (program.measures.empty() || bare.measures.empty() || bareGl.measures.empty() || panel.measures.empty()) {
    return 1;
  }
  for (const Contender* contender : {&program, &bare, &bareGl, &panel}) {
    std::printf("%-9s start %4.0f ms (processor %3.0f ms), window %4.0f ms, RSS peak %5.1f MB, idle %5.1f MB, "
                "private %5.1f MB, OpenGL stack loaded in %zu of %zu\n",
                contender->name, Median(contender->measures, &Measure::startMs),
                Median(contender->measures, &Measure::readyCpuMs), Median(contender->measures, &Measure::shownMs),
                Median(contender->measures, &Measure::peakRssMb), Median(contender->measures, &Measure::idleRssMb),
                Median(contender->measures, &Measure::privateMb), GlStackStarts(contender->measures),
                contender->measures.size());
  }
  const double programIdle = Median(program.measures, &Measure::idleRssMb);
  const double programStart = Median(program.measures, &Measure::startMs);
  const double programPrivate = Median(program.measures, &Measure::privateMb);
  std::printf("private memory with the window shown: %.2fx the bare Qt window without OpenGL, %.2fx the one with "
              "it\n",
              programPrivate / Median(bare.measures, &Measure::privateMb),
              programPrivate / Median(bareGl.measures, &Measure::privateMb));
  std::printf("idle RSS with the window shown: %.2fx the bare Qt window without OpenGL, %.2fx the one with it\n",
              programIdle / Median(bare.measures, &Measure::idleRssMb),
              programIdle / Median(bareGl.measures, &Measure::idleRssMb));
  std::printf("start to TCP 7991 under X: %.2fx the bare Qt window without OpenGL, %.2fx the one with it\n",
              programStart / Median(bare.measures, &Measure::startMs),
              programStart / Median(bareGl.measures, &Measure::startMs));
  const double programLogin = Median(program.measures, &Measure::loginMs);
  std::printf("start to a phone's login answered: %.1f ms, %.2fx the bare Qt window without OpenGL's start to TCP "
              "7991, %.2fx its start to its window shown\n",
              programLogin, programLogin / Median(bare.measures, &Measure::startMs),
              programLogin / Median(bare.measures, &Measure::shownMs));
  const double programShown = Median(program.measures, &Measure::shownMs);
  std::printf("start to the main window shown: %.2fx the plain Qt window with the panel's widgets, %.2fx the bare Qt "
              "window without OpenGL\n",
              programShown / Median(panel.measures, &Measure::shownMs),
              programShown / Median(bare.measures, &Measure::shownMs));
  return 0;
}
