#include "presenter/slideshow/DeckforgeController.h"

#include <arpa/inet.h>
#include <json/json.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <thread>

#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "platform/log/Log.h"
#include "platform/net/LoopbackPeer.h"

namespace {

constexpr uint32_t kHandshake = 201;
constexpr uint32_t kHandshakeAnswer = 202;
constexpr uint32_t kExportPath = 203;
constexpr uint32_t kExportPathAnswer = 204;
constexpr uint32_t kExport = 205;
constexpr uint32_t kExportAnswer = 206;

std::atomic<long> g_deckforgeAnswerWaitMs{DeckforgeController::kAnswerWaitMs};

void PutLittleEndian(uint32_t value, std::vector<uint8_t>& out) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t LittleEndian(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

namespace {

// The process's client, made on first use for the port of the moment.
struct ProcessClient {
  std::mutex mutex;
  uint16_t port = DeckforgeController::kPort;
  DeckforgeController* current = nullptr;
  // Clients a test replaced; kept, since a thread of an earlier case may still hold one.
  std::vector<DeckforgeController*> replaced;
};

ProcessClient& TheProcessClient() {
  static ProcessClient* client = new ProcessClient();
  return *client;
}

}  // namespace

DeckforgeController* DeckforgeController::Instance() {
  ProcessClient& client = TheProcessClient();
  std::lock_guard<std::mutex> lock(client.mutex);
  if (client.current == nullptr) client.current = new DeckforgeController(client.port);
  return client.current;
}

void DeckforgeController::UsePortForTesting(uint16_t port) {
  ProcessClient& client = TheProcessClient();
  std::lock_guard<std::mutex> lock(client.mutex);
  client.port = port;
  if (client.current != nullptr) {
    client.replaced.push_back(client.current);
    client.current = nullptr;
  }
}

struct DeckforgeController::Impl {
  Impl() : socket(io) {}

  boost::asio::io_context io;
  std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
  boost::asio::ip::tcp::socket socket;
  std::vector<std::thread> threads;
};

DeckforgeController::DeckforgeController(uint16_t port) : port_(port), impl_(std::make_unique<Impl>()) {}

DeckforgeController::~DeckforgeController() {
  {
    std::lock_guard<std::recursive_mutex> lock(sendMutex_);
    boost::system::error_code ignored;
    impl_->socket.close(ignored);
  }
  impl_->work.reset();
  impl_->io.stop();
  for (std::thread& thread : impl_->threads) thread.join();
}

void DeckforgeController::Start(int threadCount) {
  impl_->io.stop();
  for (std::thread& thread : impl_->threads) thread.join();
  impl_->threads.clear();
  Close();
  impl_->io.restart();
  impl_->work = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
      impl_->io.get_executor());
  for (int i = 0; i < threadCount; ++i) impl_->threads.emplace_back([this] { impl_->io.run(); });
  HandShake();
  started_ = true;
}

std::vector<uint8_t> DeckforgeController::MakeFrame(uint32_t id, const std::string& payload) {
  std::vector<uint8_t> frame;
  frame.reserve(8 + payload.size());
  PutLittleEndian(static_cast<uint32_t>(payload.size() + 4), frame);
  PutLittleEndian(id, frame);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

void DeckforgeController::SetExportPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(pathMutex_);
  exportPath_ = path;
}

void DeckforgeController::SetAnswerWaitForTesting(long ms) { g_deckforgeAnswerWaitMs.store(ms); }

std::any DeckforgeController::Request(uint32_t answerId, uint32_t requestId, const std::string& payload) {
  auto event = std::make_shared<NotifyEvent>();
  AddReplyWaiter(answerId, event);
  if (!SyncSendText(MakeFrame(requestId, payload))) {
    RemoveReplyWaiters(answerId);
    return {};
  }
  const long waitMs = g_deckforgeAnswerWaitMs.load();
  if (!event->Wait(waitMs)) {
    CLOG(WARNING) << "no answer " << answerId << " within " << waitMs << " ms";
    RemoveReplyWaiters(answerId);
    return {};
  }
  return event->GetData();
}

void DeckforgeController::HandShake() {
  if (handShaked_) return;
  CLOG(INFO) << " Deckforge handshake";
  Json::Value hello;
  hello["AppName"] = "Corvane";
  hello["AppVersion"] = CommonUtils::GetAppVersion();
  auto event = std::make_shared<NotifyEvent>();
  AddReplyWaiter(kHandshakeAnswer, event);
  if (!SyncSendText(MakeFrame(kHandshake, StyledJson(hello)))) {
    CLOG(INFO) << " Deckforge handshake fail";
    handShaked_ = false;
    SetExportPath("");
    RemoveReplyWaiters(kHandshakeAnswer);
    return;
  }
  handShaked_ = true;
  if (!event->Wait(g_deckforgeAnswerWaitMs.load())) {
    CLOG(WARNING) << "Deckforge handshake timeout";
    handShaked_ = false;
    SetExportPath("");
    RemoveReplyWaiters(kHandshakeAnswer);
    return;
  }
  std::any state = event->GetData();
  const bool* accepted = std::any_cast<bool>(&state);
  CLOG(INFO) << "accept hand shake data : " << (accepted && *accepted ? "true" : "false");
}

std::string DeckforgeController::RequestExportPath() {
  {
    std::lock_guard<std::mutex> lock(pathMutex_);
    if (!exportPath_.empty()) return exportPath_;
  }
  CLOG(INFO) << "request PPT thumbnail path";
  std::any answer = Request(kExportPathAnswer, kExportPath, "");
  const std::string* path = std::any_cast<std::string>(&answer);
  if (path == nullptr) {
    CLOG(WARNING) << "request PPT thumbnail path timed out";
    SetExportPath("");
    return "";
  }
  SetExportPath(*path);
  return *path;
}

bool DeckforgeController::RequestExportThumbnails(uint32_t index, uint32_t range) {
  CLOG(INFO) << "request PPT thumbnail " << index;
  Json::Value request;
  request["ExportIndex"] = index;
  request["ExportRange"] = range;
  std::any answer = Request(kExportAnswer, kExport, StyledJson(request));
  const bool* state = std::any_cast<bool>(&answer);
  if (state == nullptr) {
    CLOG(WARNING) << "request PPT thumbnail timed out";
    SetExportPath("");
    return false;
  }
  return *state;
}

bool DeckforgeController::SyncSendText(const std::vector<uint8_t>& frame) {
  if (frame.empty()) {
    CLOG(WARNING) << ">>>>> Send text empty!!!";
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(sendMutex_);
  if (!impl_->socket.is_open() && !Connect()) {
    Close();
    return false;
  }
  if (frame.size() >= 8) {
    CLOG(INFO) << ">>>>>Send Text : " << std::string(frame.begin() + 8, frame.end());
  }
  boost::system::error_code error;
  boost::asio::write(impl_->socket, boost::asio::buffer(frame), error);
  if (error) {
    CLOG(WARNING) << "send failed: " << error.message();
    Close();
    return false;
  }
  return true;
}

bool DeckforgeController::Connect() {
  std::lock_guard<std::recursive_mutex> lock(sendMutex_);
  boost::system::error_code error;
  if (!impl_->socket.is_open()) impl_->socket.open(boost::asio::ip::tcp::v4(), error);
  if (error) return false;
  const boost::asio::ip::tcp::endpoint program(boost::asio::ip::address_v4::loopback(), port_);
  impl_->socket.connect(program, error);
  if (error) {
    CLOG(INFO) << "no Deckforge on port " << port_ << ": " << error.message();
    return false;
  }
  boost::asio::ip::tcp::endpoint local = impl_->socket.local_endpoint(error);
  if (error || !platform::LoopbackPeer::IsTrustedTcpListener(htonl(program.address().to_v4().to_uint()), port_,
                                                              htonl(local.address().to_v4().to_uint()), local.port())) {
    CLOG(WARNING) << "the program on port " << port_ << " belongs to another user or closed at once; not used";
    return false;
  }
  ReadLength();
  return true;
}

void DeckforgeController::Close() {
  {
    std::lock_guard<std::recursive_mutex> lock(sendMutex_);
    if (impl_->socket.is_open()) {
      boost::system::error_code ignored;
      impl_->socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
      impl_->socket.close(ignored);
    }
  }
  handShaked_ = false;
  SetExportPath("");
}

void DeckforgeController::ReadLength() {
  boost::asio::async_read(impl_->socket, boost::asio::buffer(lengthField_),
                          [this](const boost::system::error_code& error, std::size_t) {
                            if (error) {
                              if (error != boost::asio::error::operation_aborted) Close();
                              return;
                            }
                            uint32_t length = LittleEndian(lengthField_);
                            if (length == 0) return ReadLength();
                            if (length < 4 || length > kMaxFrameLength) {
                              CLOG(WARNING) << "frame length " << length << " refused; connection closed";
                              return Close();
                            }
                            body_.assign(length, 0);
                            ReadBody();
                          });
}

void DeckforgeController::ReadBody() {
  boost::asio::async_read(impl_->socket, boost::asio::buffer(body_), [this](const boost::system::error_code& error,
                                                                        std::size_t) {
    if (error) {
      if (error != boost::asio::error::operation_aborted) Close();
      return;
    }
    ProcessReceiveData(LittleEndian(body_.data()), std::string(body_.begin() + 4, body_.end()));
    ReadLength();
  });
}

void DeckforgeController::ProcessReceiveData(uint32_t id, const std::string& payload) {
  CLOG(INFO) << "Receive Deckforge Data id:" << id << " data:" << payload.substr(0, 512);
  Json::Value value;
  if (!ParseJsonText(payload, value) || !value.isObject()) return;
  std::any answer;
  if (id == kHandshakeAnswer && value["HandshakeState"].isBool()) {
    answer = value["HandshakeState"].asBool();
  } else if (id == kExportPathAnswer && value["ExportPath"].isString()) {
    answer = value["ExportPath"].asString();
  } else if (id == kExportAnswer && value["ExportState"].isBool()) {
    answer = value["ExportState"].asBool();
  } else {
    return;
  }
  for (const std::shared_ptr<NotifyEvent>& event : TakeReplyWaiters(id)) {
    event->SetData(answer);
    event->Notify();
  }
}

void DeckforgeController::AddReplyWaiter(uint32_t id, const std::shared_ptr<NotifyEvent>& event) {
  std::lock_guard<std::mutex> lock(waitersMutex_);
  waiters_.emplace(id, event);
}

void DeckforgeController::RemoveReplyWaiters(uint32_t id) {
  std::lock_guard<std::mutex> lock(waitersMutex_);
  waiters_.erase(id);
}

std::vector<std::shared_ptr<NotifyEvent>> DeckforgeController::TakeReplyWaiters(uint32_t id) {
  std::lock_guard<std::mutex> lock(waitersMutex_);
  std::vector<std::shared_ptr<NotifyEvent>> taken;
  auto range = waiters_.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) taken.push_back(it->second);
  waiters_.erase(range.first, range.second);
  return taken;
}
