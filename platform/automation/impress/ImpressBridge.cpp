#include "platform/automation/impress/ImpressBridge.h"

#include <fcntl.h>
#include <glog/logging.h>
#include <json/reader.h>
#include <json/writer.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"
#include "platform/text/TextCodec.h"

extern char** environ;

namespace platform::automation {

namespace {

// Below the presentation library's own 10 s bound on a call, so the library hears the failure.
constexpr auto kAnswerWait = std::chrono::seconds(9);
// Beyond the time the helper is given: its one try at an office that listens (impress_bridge.py's
// GREETING_S, 3 s) and its own start.
constexpr auto kGreetingWait = std::chrono::seconds(5);

// Sends on the helper's input socket: a helper that has gone makes the send fail, where a write to
// a pipe would end this program with SIGPIPE.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::shared_ptr<ImpressBridge> ImpressBridge::Start(const Options& options, EventHandler onEvent,
                                                    Failure& failure) {
  failure = Failure::kNoOffice;
  int toChild[2];
  int fromChild[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toChild) != 0) return nullptr;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  const std::string wait = std::to_string(options.connectWaitSeconds);
  std::vector<const char*> argv = {options.python.c_str(), options.script.c_str(), options.pipe.c_str(),
                                   wait.c_str(), nullptr};
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, options.python.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (spawned != 0) {
    LOG(WARNING) << "ImpressBridge::Start: " << options.python << " could not be started: " << spawned;
    ::close(toChild[1]);
    ::close(fromChild[0]);
    return nullptr;
  }
  std::shared_ptr<ImpressBridge> bridge(new ImpressBridge(pid, toChild[1], fromChild[0], std::move(onEvent)));
  std::unique_lock<std::mutex> lock(bridge->mutex_);
  const auto bound = std::chrono::seconds(options.connectWaitSeconds) + kGreetingWait;
  bridge->answered_.wait_for(lock, bound, [&] { return bridge->greeting_ != 0; });
  if (bridge->greeting_ == -2) {
    LOG(WARNING) << "ImpressBridge::Start: another user listens on pipe " << options.pipe << ": refused";
    failure = Failure::kPipeTaken;
  } else if (bridge->greeting_ != 1) {
    LOG(INFO) << "ImpressBridge::Start: no office answers on pipe " << options.pipe;
  }
  if (bridge->greeting_ != 1) {
    lock.unlock();
    return nullptr;
  }
  return bridge;
}

ImpressBridge::ImpressBridge(pid_t pid, int input, int output, EventHandler onEvent)
    : pid_(pid), input_(input), output_(output), onEvent_(std::move(onEvent)), reader_([this] { Read(); }) {}

ImpressBridge::~ImpressBridge() {
  End();
  reader_.join();
  ::close(output_);
  ::waitpid(pid_, nullptr, 0);
}

void ImpressBridge::End() {
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (input_ < 0) return;
  alive_ = false;
  ::kill(pid_, SIGKILL);
  ::close(input_);
  input_ = -1;
}

void ImpressBridge::Read() {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      Take(pending.substr(0, end));
    }
  }
  alive_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (greeting_ == 0) greeting_ = -1;
  answered_.notify_all();
}

void ImpressBridge::Take(const std::string& line) {
  Json::Value message;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(line.data(), line.data() + line.size(), &message, &errors) || !message.isObject()) {
    LOG(WARNING) << "ImpressBridge::Take: dropped a line that is no message: " << errors;
    return;
  }
  if (message.isMember("event")) {
    if (onEvent_) onEvent_(message["event"].asInt());
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (message.isMember("ready")) {
    greeting_ = 1;
  } else if (message.isMember("failed")) {
    greeting_ = message.isMember("taken") ? -2 : -1;
  } else if (message["id"].isInt64()) {
    answers_[message["id"].asInt64()] = message;
  }
  answered_.notify_all();
}

Json::Value ImpressBridge::Request(const Json::Value& request) {
  Json::Value message = request;
  int64_t id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
  }
  message["id"] = static_cast<Json::Int64>(id);
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (input_ < 0 || !WriteAll(input_, Json::writeString(writer, message) + "\n")) throw AutomationError::Stale();
  }
  Json::Value answer;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool came = answered_.wait_for(lock, kAnswerWait, [&] { return answers_.count(id) || !alive_; });
    if (came && answers_.count(id)) {
      answer = std::move(answers_[id]);
      answers_.erase(id);
    }
  }
  if (answer.isNull()) {
    LOG(WARNING) << "ImpressBridge::Request: the office helper gave no answer; it is ended";
    End();
    throw AutomationError::Stale();
  }
  const Json::Value& error = answer["error"];
  if (!error.isArray()) return answer["value"];
  const std::u16string text = TextCodec::Utf8ToUtf16(error[1].asString());
  if (error[0].asInt() == hresult::kDisconnected) {
    LOG(WARNING) << "ImpressBridge::Request: the office is gone: " << error[1].asString();
    End();
    throw AutomationError::Stale();
  }
  throw AutomationError::DispatchFault(error[0].asInt(), text);
}

}  // namespace platform::automation
