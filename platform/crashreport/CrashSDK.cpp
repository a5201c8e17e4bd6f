#include "platform/crashreport/CrashSDK.h"

#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/text/TextCodec.h"

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

// Everything the handler needs is prepared at InitSDK, so that it only copies and writes.
char g_folder[4096];
char g_header[1024];
std::size_t g_headerLength = 0;
CrashLogTextCallback g_logText = nullptr;
int g_requestPipe[2] = {-1, -1};
int g_replyPipe[2] = {-1, -1};
char g_logBuffer[kMaxLogTextBytes];
std::atomic<std::size_t> g_logLength{0};
std::atomic<bool> g_installed{false};
std::atomic<int> g_handling{0};
alignas(16) char g_alternateStack[64 * 1024];

// C text up to its NUL; none at all for a null pointer.
std::wstring_view CText(const wchar_t* text) { return text == nullptr ? std::wstring_view() : std::wstring_view(text); }

// A fixed-size field up to its first NUL.
std::string FieldToUtf8(const char16_t* text, std::size_t size) {
  return platform::TextCodec::Utf16ToUtf8(std::u16string_view(text, std::find(text, text + size, u'\0') - text));
}

// --- async-signal-safe helpers ---

void WriteText(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) {
        continue;
      }
      return;
    }
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void WriteText(int fd, const char* text) { WriteText(fd, text, std::strlen(text)); }

// The digits of `value` in `base` into `out` (at least 24 bytes); returns `out`.
char* FormatNumber(unsigned long long value, unsigned base, char* out) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0);
  for (int i = 0; i < count; ++i) {
    out[i] = digits[count - 1 - i];
  }
  out[count] = '\0';
  return out;
}

void WriteLine(int fd, const char* label, unsigned long long value, unsigned base) {
  char number[24];
  WriteText(fd, label);
  WriteText(fd, base == 16 ? "0x" : "");
  WriteText(fd, FormatNumber(value, base, number));
  WriteText(fd, "\n");
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

// Asks the reporter thread for the log text; false when it did not answer in time.
bool FetchLogText() {
  char byte = 0;
  while (::read(g_replyPipe[0], &byte, 1) > 0) {
  }
  if (::write(g_requestPipe[1], "r", 1) != 1) {
    return false;
  }
  pollfd entry{g_replyPipe[0], POLLIN, 0};
  return ::poll(&entry, 1, static_cast<int>(kLogTextWait.count())) == 1 && ::read(g_replyPipe[0], &byte, 1) == 1;
}

void WriteReport(int signal, const siginfo_t* info) {
  char path[sizeof g_folder + 64];
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  char pid[24];
  char seconds[24];
  const char* parts[] = {g_folder, "/crash-", FormatNumber(static_cast<unsigned long long>(::getpid()), 10, pid), "-",
                         FormatNumber(static_cast<unsigned long long>(now.tv_sec), 10, seconds), ".txt"};
  std::size_t length = 0;
  for (const char* part : parts) {
    const std::size_t partLength = std::strlen(part);
    std::memcpy(path + length, part, partLength);
    length += partLength;
  }
  path[length] = '\0';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return;
  }
  WriteText(fd, g_header, g_headerLength);
  WriteText(fd, "Signal: ");
  WriteText(fd, SignalName(signal));
  WriteLine(fd, " ", static_cast<unsigned long long>(signal), 10);
  WriteLine(fd, "Address: ", reinterpret_cast<unsigned long long>(info != nullptr ? info->si_addr : nullptr), 16);
  WriteLine(fd, "Pid: ", static_cast<unsigned long long>(::getpid()), 10);
  WriteLine(fd, "Thread: ", static_cast<unsigned long long>(::syscall(SYS_gettid)), 10);
  WriteLine(fd, "Time: ", static_cast<unsigned long long>(now.tv_sec), 10);
  WriteText(fd, "Backtrace:\n");
  void* frames[kMaxFrames];
  ::backtrace_symbols_fd(frames, ::backtrace(frames, kMaxFrames), fd);
  WriteText(fd, "Log:\n");
  if (FetchLogText()) {
    WriteText(fd, g_logBuffer, g_logLength.load());
    WriteText(fd, "\n");
  } else {
    WriteText(fd, "(no log text)\n");
  }
  ::close(fd);
}

void ResetAndRaise(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
}

void HandleFatalSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (g_handling.exchange(1) == 0) {
    WriteReport(signal, info);
  } else {
    // Another thread is writing the report: give it time to finish before the process ends.
    timespec pause{static_cast<time_t>(kLogTextWait.count() / 1000 + 2), 0};
    ::nanosleep(&pause, nullptr);
  }
  errno = savedErrno;
  ResetAndRaise(signal);
}

void ReporterLoop() {
  for (;;) {
    char byte = 0;
    const ssize_t got = ::read(g_requestPipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got != 1) {
      return;
    }
    std::size_t length = 0;
    if (g_logText != nullptr) {
      const std::string text = platform::TextCodec::WideToUtf8(CText(g_logText()));
      length = std::min(text.size(), sizeof g_logBuffer);
      std::memcpy(g_logBuffer, text.data(), length);
    }
    g_logLength.store(length);
    if (::write(g_replyPipe[1], "d", 1) != 1) {
      return;
    }
  }
}

}  // namespace

bool InitSDK(const wchar_t* dumpFolder, CrashReportParams params, CrashLogTextCallback logText) {
  if (g_installed.exchange(true)) {
    return true;
  }
  const std::string folder = platform::TextCodec::WideToPath(CText(dumpFolder)).native();
  if (folder.empty() || folder.size() >= sizeof g_folder) {
    g_installed = false;
    return false;
  }
  std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
  const std::string header = "AppKey: " + FieldToUtf8(params.appKey, CrashReportParams::kTextSize) +
                             "\nAppVersion: " + FieldToUtf8(params.appVersion, CrashReportParams::kTextSize) +
                             "\nDeviceId: " + FieldToUtf8(params.deviceId, CrashReportParams::kTextSize) + "\n";
  g_headerLength = std::min(header.size(), sizeof g_header);
  std::memcpy(g_header, header.data(), g_headerLength);
  g_logText = logText;
  if (::pipe2(g_requestPipe, O_CLOEXEC) != 0 || ::pipe2(g_replyPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_installed = false;
    return false;
  }
  // A fatal signal sent to the whole process (kill) may land on any thread that does not block it; on
  // the reporter the handler would wait for its own answer. The reporter starts with them blocked (a
  // fault of its own still ends the process, only without a report).
  sigset_t fatal;
  sigset_t previous;
  sigemptyset(&fatal);
  for (int signal : kSignals) {
    sigaddset(&fatal, signal);
  }
  ::pthread_sigmask(SIG_BLOCK, &fatal, &previous);
  bool started = true;
  try {
    std::thread(ReporterLoop).detach();
  } catch (const std::exception&) {
    started = false;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!started) {
    g_installed = false;
    return false;
  }
  // backtrace loads its unwinder on first use, which is not safe inside a handler.
  void* frames[1];
  ::backtrace(frames, 1);

  stack_t stack{};
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof g_alternateStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = HandleFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) {
    ::sigaction(signal, &action, nullptr);
  }
  return true;
}
