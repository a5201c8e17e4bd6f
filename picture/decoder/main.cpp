// The decoding helper CorvaneDecoder, which the program starts for each picture from outside:
//   CorvaneDecoder <photo|thumbnail> <address-space budget, bytes> <processor seconds> <file suffix>
//                  <the program's process id>
// with the file on its standard input, its reply (DecoderReply) on its standard output, a pipe the
// program reads within a bound on its standard error and the shared memory for the pixels as
// descriptor 3. It limits itself and enters its sandbox
// (DecoderSandbox) before it reads a byte of the file; the program ends it, and whatever else is
// in its process group, when it takes longer than its wall-clock bound.

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "picture/decoder/DecoderJob.h"
#include "picture/decoder/DecoderReply.h"
#include "picture/decoder/DecoderSandbox.h"

namespace {

constexpr int kUsageExit = 2;
constexpr int kOutOfMemoryExit = 3;

void WriteAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t step = ::write(descriptor, text.data() + written, text.size() - written);
    if (step <= 0) {
      return;
    }
    written += static_cast<std::size_t>(step);
  }
}

// An allocation the budget refuses ends the decode with that reason, at once.
void OutOfMemory() {
  static const char kReply[] = "refused out of memory\n";
  [[maybe_unused]] const ssize_t written = ::write(DecoderJob::kReply, kReply, sizeof(kReply) - 1);
  ::_exit(kOutOfMemoryExit);
}

// Decoders' warnings about a hostile file would be as many lines as it has parts.
void Silent(QtMsgType, const QMessageLogContext&, const QString&) {}

bool ReadCount(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value > 0;
}

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  ::setrlimit(resource, &limit);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// In the sanitized build an allocation that the address-space limit refuses gives null, as it does
// in the others, rather than ending the helper with a report.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv) {
  // Ends with the thread that started it; leaves no core file of what it decoded; gains no rights.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::prctl(PR_SET_DUMPABLE, 0);
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  // The starting thread's blocked signals are not the helper's.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  SetLimit(RLIMIT_CORE, 0, 0);
  PictureFit::Kind kind = PictureFit::Kind::kPhoto;
  long long budget = 0;
  long long seconds = 0;
  long long parent = 0;
  if (argc != 6 || !PictureFit::FromName(argv[1], kind) || !ReadCount(argv[2], budget) ||
      !ReadCount(argv[3], seconds) || !ReadCount(argv[5], parent)) {
    return kUsageExit;
  }
  // A program that ended before the death signal was asked for left the helper to another parent.
  if (::getppid() != static_cast<pid_t>(parent)) {
    return kUsageExit;
  }
  // The soft limit ends the helper with SIGXCPU, which nothing else sends: its end tells the program
  // the reason even where the time the kernel counted for the limit (by ticks) and the time it
  // reports at the end (exact) differ, as they do on a loaded machine. The hard limit a second
  // later is the backstop.
  SetLimit(RLIMIT_CPU, static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds) + 1);
  // It writes no file: the pixels go into the shared memory by a mapping, the reply into a pipe.
  SetLimit(RLIMIT_FSIZE, 0, 0);
  bool filesLimited = false;
  if (!DecoderSandbox::Enter(DecoderSandbox::DecodingFolders(), filesLimited)) {
    return DecoderReply::kSandboxExit;
  }
  std::set_new_handler(OutOfMemory);
  qInstallMessageHandler(Silent);
  DecoderJob job(kind, budget, QString::fromUtf8(argv[4]));
  std::string reply = job.Prepare();
  if (reply.empty()) {
    // Fonts for an SVG's texts, without a display: the helper has no business with the screen.
    // The other decoders need no application object, whose start would be most of their cost.
    std::unique_ptr<QGuiApplication> application;
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    if (job.DrawsText()) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      qunsetenv("DISPLAY");
      qunsetenv("WAYLAND_DISPLAY");
      application = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    }
    reply = job.Decode();
  }
  WriteAll(DecoderJob::kReply, reply);
  // Nothing is left to free or flush: the program reads the reply and the pixels.
  ::_exit(0);
}
