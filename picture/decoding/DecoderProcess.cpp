#include "picture/decoding/DecoderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "picture/decoder/DecoderReply.h"
#include "platform/log/Log.h"
#include "platform/process/ChildProcess.h"

namespace {

// More than any reply; what a helper writes beyond is dropped unread.
constexpr std::size_t kMaxReplyBytes = 4096;

struct Mapping {
  void* address;
  std::size_t bytes;
};

void Unmap(void* info) {
  const std::unique_ptr<Mapping> mapping(static_cast<Mapping*>(info));
  ::munmap(mapping->address, mapping->bytes);
}

void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) {
    ::close(descriptor);
    descriptor = -1;
  }
}

double SecondsOf(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

DecodeOutcome Ended(DecodeOutcome::Ending ending, std::string detail) {
  DecodeOutcome outcome;
  outcome.ending = ending;
  outcome.detail = std::move(detail);
  return outcome;
}

}  // namespace

DecoderProcess::DecoderProcess(PictureFit::Kind kind) : kind_(kind) {}

DecoderProcess::~DecoderProcess() {
  for (int* descriptor : {&memory_, &replyRead_, &replyWrite_, &errorRead_, &errorWrite_}) {
    CloseDescriptor(*descriptor);
  }
}

bool DecoderProcess::MakeChannels(std::string& why) {
  const QSize bound = PictureFit::Bound(kind_);
  memory_ = ::memfd_create("corvane-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  // Only the pages the helper writes take memory, and no write makes it larger.
  if (memory_ < 0 || ::ftruncate(memory_, off_t{bound.width()} * bound.height() * 4) != 0 ||
      ::fcntl(memory_, F_ADD_SEALS, F_SEAL_GROW) != 0) {
    why = std::string("no shared memory: ") + std::strerror(errno);
    return false;
  }
  for (const auto& [read, write] : {std::pair<int*, int*>{&replyRead_, &replyWrite_}, {&errorRead_, &errorWrite_}}) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      why = std::string("no pipe: ") + std::strerror(errno);
      return false;
    }
    *read = ends[0];
    *write = ends[1];
    ::fcntl(*read, F_SETFL, O_NONBLOCK);
  }
  return true;
}

void DecoderProcess::ReadOut(int& descriptor, std::string& kept, std::size_t bound) {
  char buffer[1024];
  ssize_t got = 0;
  while ((got = ::read(descriptor, buffer, sizeof(buffer))) > 0) {
    kept.append(buffer, std::min(static_cast<std::size_t>(got), bound - std::min(bound, kept.size())));
  }
  if (got == 0) {
    // Every writer has closed it.
    CloseDescriptor(descriptor);
  }
}

void DecoderProcess::LogErrors() const {
  std::string line;
  const std::size_t end = errors_.find_last_not_of('\n');
  for (const char c : errors_.substr(0, end == std::string::npos ? 0 : end + 1)) {
    line += c == '\n' ? std::string(" | ") : c >= 0x20 && c < 0x7F ? std::string(1, c) : std::string("?");
  }
  CLOG(WARNING) << "the decoding helper said: " << line;
}

QImage DecoderProcess::TakePixels(const DecoderReply& reply, std::string& why) const {
  const QSize bound = PictureFit::Bound(kind_);
  if (reply.size.width() < 1 || reply.size.height() < 1 || reply.size.width() > bound.width() ||
      reply.size.height() > bound.height()) {
    why = "a reply of " + std::to_string(reply.size.width()) + "x" + std::to_string(reply.size.height()) +
          " pixels, beyond " + std::to_string(bound.width()) + "x" + std::to_string(bound.height());
    return QImage();
  }
  const std::size_t row = static_cast<std::size_t>(reply.size.width()) * 4;
  const std::size_t bytes = row * static_cast<std::size_t>(reply.size.height());
  // Cut to the picture, then sealed: no descriptor or mapping left anywhere can change it now. A
  // writable mapping that outlived the helper makes the seal fail.
  struct stat sealed {};
  if (::ftruncate(memory_, static_cast<off_t>(bytes)) != 0 ||
      ::fcntl(memory_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
      ::fstat(memory_, &sealed) != 0 || static_cast<std::size_t>(sealed.st_size) != bytes) {
    why = std::string("the shared memory cannot be sealed: ") + std::strerror(errno);
    return QImage();
  }
  void* pixels = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, memory_, 0);
  if (pixels == MAP_FAILED) {
    why = std::string("the shared memory cannot be mapped: ") + std::strerror(errno);
    return QImage();
  }
  // Read-only: whoever draws on the picture draws on a copy.
  return QImage(static_cast<const uchar*>(pixels), reply.size.width(), reply.size.height(), static_cast<int>(row),
                reply.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, Unmap,
                new Mapping{pixels, bytes});
}

DecodeOutcome DecoderProcess::Run(const std::string& program, int file, const QString& suffix, const Limits& limits,
                                  int stop, int giveUp) {
  std::string why;
  if (!MakeChannels(why)) {
    return Ended(DecodeOutcome::Ending::kNotRun, why);
  }
  const std::vector<std::string> arguments{PictureFit::Name(kind_), std::to_string(limits.memoryBytes),
                                           std::to_string(limits.processorSeconds), suffix.toStdString(),
                                           std::to_string(::getpid())};
  // In a process group of its own, which ends with it at every bound: anything it got started ends too.
  const std::unique_ptr<platform::ChildProcess> helper =
      platform::ChildProcess::Start(program, arguments, {file, replyWrite_, errorWrite_, memory_}, true);
  CloseDescriptor(replyWrite_);
  CloseDescriptor(errorWrite_);
  if (!helper) {
    return Ended(DecodeOutcome::Ending::kNotRun, "the decoding helper " + program + " cannot be started");
  }
  const auto deadline = std::chrono::steady_clock::now() + limits.wallClock;
  bool overWallClock = false;
  bool stopped = false;
  bool givenUp = false;
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      overWallClock = true;
      break;
    }
    // A closed pipe (-1) is left out of the poll.
    pollfd events[] = {{helper->EndDescriptor(), POLLIN, 0},
                       {stop, POLLIN, 0},
                       {replyRead_, POLLIN, 0},
                       {giveUp, POLLIN, 0},
                       {errorRead_, POLLIN, 0}};
    if (::poll(events, 5, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      const std::string why = std::string("no wait for the helper: ") + std::strerror(errno);
      helper->Terminate();
      return Ended(DecodeOutcome::Ending::kNotRun, why);
    }
    if (events[2].revents != 0) {
      ReadOut(replyRead_, reply_, kMaxReplyBytes);
    }
    if (events[4].revents != 0) {
      ReadOut(errorRead_, errors_, kMaxErrorBytes);
    }
    if (events[1].revents != 0) {
      stopped = true;
      break;
    }
    if (events[3].revents != 0) {
      givenUp = true;
      break;
    }
    ended = events[0].revents != 0;
  }
  if (!ended) {
    helper->Kill();
  }
  int status = 0;
  rusage usage{};
  helper->Reap(status, usage);
  if (replyRead_ >= 0) {
    ReadOut(replyRead_, reply_, kMaxReplyBytes);
  }
  if (errorRead_ >= 0) {
    ReadOut(errorRead_, errors_, kMaxErrorBytes);
  }
  if (!errors_.empty()) {
    LogErrors();
  }
  DecodeOutcome outcome;
  const double processor = SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime);
  DecoderReply reply;
  if (stopped || givenUp) {
    outcome.ending = DecodeOutcome::Ending::kNotRun;
    outcome.detail = stopped ? "the decoding stops" : "nobody waits for the picture any more";
  } else if (overWallClock) {
    outcome.ending = DecodeOutcome::Ending::kOverWallClock;
    outcome.detail = "it took longer than " + std::to_string(limits.wallClock.count()) + " ms";
  } else if (WIFSIGNALED(status) &&
             (WTERMSIG(status) == SIGXCPU || (WTERMSIG(status) == SIGKILL && processor + 0.5 >= limits.processorSeconds))) {
    outcome.ending = DecodeOutcome::Ending::kOverProcessorTime;
    outcome.detail = "it used its " + std::to_string(limits.processorSeconds) + " s of processor time";
  } else if (WIFSIGNALED(status)) {
    // Its own crash (SIGSEGV, SIGABRT, the filter's SIGSYS...) would come again; what others send does not.
    const int signal = WTERMSIG(status);
    const bool fromOutside = signal == SIGKILL || signal == SIGTERM || signal == SIGINT || signal == SIGHUP;
    outcome.ending = fromOutside ? DecodeOutcome::Ending::kEndedFromOutside : DecodeOutcome::Ending::kFailed;
    outcome.detail = "the helper ended by signal " + std::to_string(signal);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == DecoderReply::kSandboxExit && reply_.empty()) {
    outcome.ending = DecodeOutcome::Ending::kNotRun;
    outcome.detail = "the helper could not enter its sandbox";
  } else if (!DecoderReply::Parse(reply_, reply)) {
    outcome.ending = DecodeOutcome::Ending::kFailed;
    outcome.detail = "the helper ended with status " + std::to_string(WEXITSTATUS(status)) + " and no reply";
  } else if (!reply.decoded) {
    outcome.ending = DecodeOutcome::Ending::kRefused;
    outcome.detail = reply.refusal;
  } else if (WEXITSTATUS(status) != 0) {
    outcome.ending = DecodeOutcome::Ending::kFailed;
    outcome.detail = "the helper ended with status " + std::to_string(WEXITSTATUS(status));
  } else {
    outcome.image = TakePixels(reply, outcome.detail);
    outcome.ending = outcome.image.isNull() ? DecodeOutcome::Ending::kFailed : DecodeOutcome::Ending::kDecoded;
    outcome.stored = reply.stored;
  }
  return outcome;
}
