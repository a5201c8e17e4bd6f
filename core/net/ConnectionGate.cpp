#include "core/net/ConnectionGate.h"

std::unique_ptr<ConnectionGate::Ticket> ConnectionGate::Enter(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_ >= total_) {
    return nullptr;
  }
  const auto found = byAddress_.find(address);
  if (found != byAddress_.end() && found->second >= perAddress_) {
    return nullptr;
  }
  ++byAddress_[address];
  ++open_;
  return std::make_unique<Ticket>(this, address);
}

std::size_t ConnectionGate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

void ConnectionGate::Release(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = byAddress_.find(address);
  if (found == byAddress_.end()) {
    return;
  }
  --open_;
  if (--found->second == 0) {
    byAddress_.erase(found);
  }
}
