#include "startup/NetworkListening.h"

#include <QTimer>
#include <algorithm>
#include <utility>

#include "core/notify/Singleton.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/link/network/NetworkController.h"
#include "platform/log/Log.h"

NetworkListening::Listen NetworkListening::ProgramServers() {
  return [fileDataListening = false](uint16_t& heldPort) mutable {
    NetworkController* network = Singleton<NetworkController>::Instance();
    const bool linked = network->Init(1);
    if (!fileDataListening) {
      CLOG(INFO) << "init old file network";
      fileDataListening = ZLNetworkManager::GetInstance()->StartFileDataServer() == 0;
    }
    if (!linked) {
      heldPort = network->UnopenedPort();
      return false;
    }
    heldPort = fileDataListening ? 0 : ZLNetworkManager::kFileDataPort;
    return fileDataListening;
  };
}

NetworkListening::NetworkListening(Listen listen, Notice notice, std::chrono::milliseconds firstRetry,
                                   std::chrono::milliseconds longestRetry)
    : listen_(std::move(listen)),
      notice_(std::move(notice)),
      longestRetry_(longestRetry),
      nextRetry_(firstRetry),
      timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &NetworkListening::TryAgain);
}

bool NetworkListening::Start() {
  uint16_t heldPort = 0;
  if (listen_(heldPort)) {
    return true;
  }
  Tell(heldPort);
  timer_->start(static_cast<int>(nextRetry_.count()));
  return false;
}

void NetworkListening::TryAgain() {
  uint16_t heldPort = 0;
  if (listen_(heldPort)) {
    CLOG(INFO) << "every server listens now";
    Tell(0);
    return;
  }
  Tell(heldPort);
  // A port held for long is not tried more often than the longest interval.
  nextRetry_ = std::min(nextRetry_ * 2, longestRetry_);
  timer_->start(static_cast<int>(nextRetry_.count()));
}

void NetworkListening::Tell(uint16_t heldPort) {
  if (heldPort == told_) {
    return;
  }
  if (heldPort != 0) {
    CLOG(WARNING) << "port " << heldPort << " is held by another program: tried again until it is free";
  }
  told_ = heldPort;
  notice_(heldPort);
}
