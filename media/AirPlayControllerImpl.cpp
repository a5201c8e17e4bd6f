#include "media/AirPlayControllerImpl.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "media/airplay/AirPlayLog.h"
#include "media/airplay/AirPlayServerConfigMaker.h"
#include "media/airplay/VXAirPlayServiceFactory.h"
#include "platform/log/Log.h"

namespace {

const char kAirPlayKey[] = "__service_airplay__";
const char kAirTunesKey[] = "__service_airtunes__";

// Port 7000 is held on all addresses, without listening, for the life of the process.
void HoldPort7000() {
  static boost::asio::io_context* const io = new boost::asio::io_context();
  static boost::asio::ip::tcp::socket* const socket = new boost::asio::ip::tcp::socket(*io);
  try {
    socket->open(boost::asio::ip::tcp::v4());
    socket->bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::any(), 7000));
  } catch (const boost::system::system_error& error) {
    CLOG(WARNING) << "port 7000: " << error.what();
  }
}

}  // namespace

AirPlayControllerImpl::AirPlayControllerImpl() { airplay_set_logger(3, airplay_print_log); }

AirPlayControllerImpl::~AirPlayControllerImpl() {
  airplay_server* server = server_.exchange(nullptr);
  if (server != nullptr) {
    airplay_server_stop(server);
    airplay_destory_server(server);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

void AirPlayControllerImpl::StartServer() {
  CLOG(INFO) << "Start airplay server";
  if (!serverMade_.exchange(true)) {
    HoldPort7000();
    server_ = airplay_new_server(AirPlayServerConfigMaker::MakeAirPlayServerConfig(), create_airplay_service,
                                 destroy_airplay_service, AirPlayPublisher::publishService,
                                 AirPlayPublisher::removeService, 8, 0, 0);
    if (server_ == nullptr) {
      CLOG(ERROR) << "the AirPlay server could not be made";
    }
  }
  if (airplay_server_start(server_) != 0) {
    CLOG(ERROR) << "the AirPlay server did not start";
  }
}

void AirPlayControllerImpl::CloseConnections() {
  CLOG(INFO) << "Close connection";
  airplay_server* server = server_;
  const std::string name = VXAirPlayServiceFactory::CurrentServiceName();
  if (server != nullptr && !name.empty()) {
    airplay_server_close_connection(server, name.c_str());
  }
}

bool AirPlayControllerImpl::AnnounceServices() {
  AirPlayServiceRecord airplay;
  AirPlayServiceRecord airtunes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto a = records_.find(kAirPlayKey);
    auto t = records_.find(kAirTunesKey);
    if (a == records_.end() || t == records_.end()) {
      return false;
    }
    airplay = a->second;
    airtunes = t->second;
  }
  AirPlayNotices notices = Notices();
  if (!notices.serviceInfo) {
    return false;
  }
  CLOG(INFO) << "announce " << airplay.name << " port " << airplay.port;
  notices.serviceInfo(static_cast<unsigned>(airplay.port), airplay.name, airplay.txt, airtunes.name, airtunes.txt);
  return true;
}

bool AirPlayControllerImpl::InsertRecord(const AirPlayServiceRecord& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_.emplace(record.key, record).second;
}

void AirPlayControllerImpl::EraseRecord(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.erase(key);
}

bool AirPlayControllerImpl::Accepts() const {
  AirPlayNotices notices = Notices();
  return notices.isClientConnected && notices.isClientConnected() && (enabled || iosMajorVersion >= 11);
}

void AirPlayControllerImpl::UseNotices(AirPlayNotices notices) {
  std::lock_guard<std::mutex> lock(noticesMutex_);
  notices_ = std::move(notices);
}

AirPlayNotices AirPlayControllerImpl::Notices() const {
  std::lock_guard<std::mutex> lock(noticesMutex_);
  return notices_;
}
