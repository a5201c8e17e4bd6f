// The main program's start-up, measured from outside as a user meets it:
//  - StartToNetworkReady: from exec until the phone's command port (TCP 7991) takes a connection,
//    with the elevated service launched through the elevation command on the way (a fake service
//    that takes the exit notice); the median of repeated starts;
//  - counters peak_rss_kb and idle_rss_kb: the program's peak and current resident memory after
//    one second of idling once the network is ready; ready_cpu_ms: the processor time the program
//    (all its threads) had used when the port took the connection, which a loaded machine does not
//    stretch as it does the wall-clock time.
// Each start gets fresh home, runtime and machine folders and runs on the headless Qt platform.
// Uses the product's fixed ports, so it must not run beside the end-to-end tests; on a shared
// machine run it in namespaces of its own:
//   unshare --pid --fork --mount-proc --net sh -c 'ip link set lo up; bench/main_program_start_bench'
// The programs
// are found beside the benchmark's build: ../bin/Corvane and ../tests/FakeCorvaneService.
// The anchor, AnchorStartToListening, starts this benchmark program itself the same way as a bare
// Qt application that listens on TCP 7991 at once; the ratio of the medians is printed last.
#include <benchmark/benchmark.h>

#include <QApplication>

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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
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

// A program folder with the program (hard link), its texts, the fake service and an elevation
// command that runs the service directly.
struct Installation {
  fs::path root;
  std::vector<std::string> environment;

  Installation() {
    std::string pattern = (fs::temp_directory_path() / "corvane-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    const fs::path bin = root / "bin";
    fs::create_directories(bin / "corvane");
    const fs::path source = BuildFolder() / "bin";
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
                   "QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0"};
    for (const char* keep : {"PATH", "LANG"}) {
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
  pid_t Start(const char* anchorArgument = nullptr) {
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

constexpr char kAnchorArgument[] = "--listening-anchor";

std::vector<double> g_programSeconds;
std::vector<double> g_anchorSeconds;

// The anchor program: a Qt application on the same platform that listens on the phone's port and
// then idles, as the main program does once started.
int RunListeningAnchor(int argc, char** argv) {
  QApplication application(argc, argv);
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(7991);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
    return 1;
  }
  return application.exec();
}

// Starts the program (or the anchor) once per iteration and times it until TCP 7991 takes a
// connection; the times go to `seconds`.
void TimeStarts(benchmark::State& state, const char* anchorArgument, std::vector<double>& seconds) {
  if (!fs::exists(BuildFolder() / "tests" / "FakeCorvaneService") || !fs::exists(BuildFolder() / "bin" / "Corvane")) {
    state.SkipWithError("needs Corvane and FakeCorvaneService (a build with tests)");
    return;
  }
  if (PortOpen(7991)) {
    state.SkipWithError("TCP 7991 is taken already");
    return;
  }
  for (auto _ : state) {
    Installation installation;
    const auto start = Clock::now();
    const pid_t pid = installation.Start(anchorArgument);
    bool ready = false;
    while (pid > 0 && Clock::now() - start < std::chrono::seconds(60)) {
      if (PortOpen(7991)) {
        ready = true;
        state.counters["ready_cpu_ms"] = ProcessCpuMs(pid);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    if (!ready) {
      state.SkipWithError("the program did not open its phone port");
    } else {
      seconds.push_back(elapsed);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["peak_rss_kb"] = static_cast<double>(StatusKb(pid, "VmHWM"));
    state.counters["idle_rss_kb"] = static_cast<double>(StatusKb(pid, "VmRSS"));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The service ends on the exit notice; give it a moment before the next start looks for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!ready) {
      break;
    }
  }
}

void StartToNetworkReady(benchmark::State& state) { TimeStarts(state, nullptr, g_programSeconds); }

void AnchorStartToListening(benchmark::State& state) { TimeStarts(state, kAnchorArgument, g_anchorSeconds); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

BENCHMARK(StartToNetworkReady)->UseManualTime()->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(AnchorStartToListening)->UseManualTime()->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kAnchorArgument) == 0) {
    return RunListeningAnchor(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double program = Median(g_programSeconds);
  const double anchor = Median(g_anchorSeconds);
  if (program > 0 && anchor > 0) {
    std::printf("start to TCP 7991: Corvane %.0f ms, bare Qt listener %.0f ms, ratio %.2f\n", program * 1000,
                anchor * 1000, program / anchor);
  }
  return 0;
}
