#include "tests/support/CaseProcesses.h"

#include <gtest/gtest.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/TestRoot.h"

// AddressSanitizer's leak check on demand, and its symbolizer; the leak check is absent from the
// ThreadSanitizer builds.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();
extern "C" __attribute__((weak)) void __sanitizer_symbolize_pc(void* pc, const char* format, char* out, size_t size);

namespace corvane::test {
namespace {

constexpr char kShardVariable[] = "CORVANE_CASE_SHARD";
constexpr char kSecondsVariable[] = "CORVANE_CASE_SECONDS";
constexpr int kDefaultCaseSeconds = 120;

struct Shard {
  int index = 0;
  int count = 1;
};

bool ParseShard(Shard& shard) {
  const char* text = std::getenv(kShardVariable);
  return text != nullptr && std::sscanf(text, "%d/%d", &shard.index, &shard.count) == 2 && shard.count > 0 &&
         shard.index >= 0 && shard.index < shard.count;
}

int CaseSeconds() {
  const char* text = std::getenv(kSecondsVariable);
  const int seconds = text == nullptr ? 0 : std::atoi(text);
  return seconds > 0 ? seconds : kDefaultCaseSeconds;
}

// A child forked while another thread runs would lack that thread and could inherit its locks held.
int Threads() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  int threads = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
  }
  std::fclose(status);
  return threads;
}

bool Disabled(const char* name) { return std::string(name).rfind("DISABLED_", 0) == 0; }

// The shard's cases as filters, in the program's order.
std::vector<std::string> ShardCases(const Shard& shard) {
  std::vector<std::string> cases;
  const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
  int position = 0;
  for (int i = 0; i < unit->total_test_suite_count(); ++i) {
    const ::testing::TestSuite* suite = unit->GetTestSuite(i);
    for (int j = 0; j < suite->total_test_count(); ++j) {
      const ::testing::TestInfo* info = suite->GetTestInfo(j);
      if (Disabled(suite->name()) || Disabled(info->name())) continue;
      if (position++ % shard.count == shard.index) cases.push_back(std::string(suite->name()) + "." + info->name());
    }
  }
  return cases;
}

// Maps every page of the writable segments of the program and its libraries. Each case's leak check
// reads them all at its end: tens of megabytes, most of them the sanitizers' data about the code and
// global redzones that nothing else reads. The fork copies what the shard has mapped into each case;
// what it has not, every case would map again, a page fault for each page. Read unchecked: the
// redzones between globals are poisoned.
__attribute__((no_sanitize("address"))) int MapWritableSegments(dl_phdr_info* module, size_t, void*) {
  const long page = ::sysconf(_SC_PAGESIZE);
  for (int i = 0; i < module->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = module->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) continue;
    const volatile char* begin = reinterpret_cast<const char*>(module->dlpi_addr + segment.p_vaddr);
    for (ElfW(Xword) at = 0; at < segment.p_memsz; at += page) static_cast<void>(begin[at]);
  }
  return 0;
}

[[noreturn]] void RunCaseHere(const std::string& name) {
  ::setpgid(0, 0);
  ::unsetenv(kShardVariable);
  GTEST_FLAG_SET(filter, name);
  EnterTestRoot();
  const int code = RUN_ALL_TESTS();
  if (__lsan_do_leak_check == nullptr) std::exit(code);
  // Under AddressSanitizer the case ends here, after the leak check exit would run (a leak ends the
  // process with the sanitizer's exit code): exit would then only destroy the shard's statics and
  // unregister every global of every library, the same for each case, an eighth of its time. The
  // shard's own exit does both once. ThreadSanitizer reports its races' exit code at exit.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  __lsan_do_leak_check();
  ::_exit(code);
}

// Waits for the child's end within the case's bound; its wait status, or kills its process group
// and says so.
bool AwaitCase(pid_t pid, int seconds, int& status) {
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (handle >= 0) {
    pollfd ended{handle, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&ended, 1, seconds * 1000);
    } while (ready < 0 && errno == EINTR);
    ::close(handle);
    if (ready == 0) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
  }
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

std::string Outcome(bool inTime, int status, int seconds) {
  if (!inTime) return "did not end within " + std::to_string(seconds) + " s";
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return "exit code " + std::to_string(WEXITSTATUS(status));
  return {};
}

}  // namespace

bool CaseProcesses::Requested() { return std::getenv(kShardVariable) != nullptr; }

int CaseProcesses::RunShard() {
  Shard shard;
  if (!ParseShard(shard)) {
    std::cerr << kShardVariable << " must be <index>/<count>, index below count" << std::endl;
    return 2;
  }
  if (const int threads = Threads(); threads != 1) {
    std::cerr << "the cases cannot be forked: " << threads << " threads run before them" << std::endl;
    return 2;
  }
  const int seconds = CaseSeconds();
  const std::vector<std::string> cases = ShardCases(shard);
  ::dl_iterate_phdr(MapWritableSegments, nullptr);
  // The leak check matches each leak's stack against the suppressions (tests/support/LeakSuppressions),
  // which symbolizes every frame outside a suppressed library, the allocator's own first; the
  // symbolizer reads the line tables of every loaded module on its first use. Read here, before the
  // forks, the cases inherit them: a quarter of a case's time in a program whose cases leave
  // suppressed leaks. A library a case loads later is still named by module, not by function.
  if (__lsan_do_leak_check != nullptr && __sanitizer_symbolize_pc != nullptr) {
    char where[256];
    __sanitizer_symbolize_pc(reinterpret_cast<void*>(&::malloc), "%F", where, sizeof where);
  }
  std::vector<std::string> failed;
  for (const std::string& name : cases) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      failed.push_back(name + " (no process: " + std::to_string(errno) + ")");
      continue;
    }
    if (pid == 0) RunCaseHere(name);
    int status = 0;
    const bool inTime = AwaitCase(pid, seconds, status);
    // What the case left running in its group goes with it: a server it started and could not stop,
    // having crashed, would keep the shard's output open and ctest waiting for it.
    ::kill(-pid, SIGKILL);
    const std::string outcome = Outcome(inTime, status, seconds);
    if (!outcome.empty()) {
      std::cout << "[  FAILED  ] " << name << " in its own process: " << outcome << std::endl;
      failed.push_back(name);
    }
  }
  std::cout << "[  CASES   ] " << cases.size() << " cases of shard " << shard.index << "/" << shard.count
            << ", each in a process of its own: " << failed.size() << " failed" << std::endl;
  for (const std::string& name : failed) std::cout << "[  FAILED  ] " << name << std::endl;
  return failed.empty() ? 0 : 1;
}

}  // namespace corvane::test
