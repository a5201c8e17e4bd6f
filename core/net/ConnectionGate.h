#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// Counts the open connections of a server by peer address and refuses those above a cap per
// address and a cap in total, so that one sender cannot use up the program's descriptors. A
// connection holds its place through the Ticket it was given; dropping the ticket frees it.
// Any thread may call it; tickets may outlive nothing but the gate.
class ConnectionGate {
 public:
  class Ticket {
   public:
    Ticket(ConnectionGate* gate, std::string address) : gate_(gate), address_(std::move(address)) {}
    ~Ticket() { gate_->Release(address_); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    const std::string& Address() const { return address_; }

   private:
    ConnectionGate* gate_;
    std::string address_;
  };

  ConnectionGate(std::size_t perAddress, std::size_t total) : perAddress_(perAddress), total_(total) {}

  // A place for one more connection from `address`, or null when a cap is reached.
  std::unique_ptr<Ticket> Enter(const std::string& address);

  std::size_t Open();

 private:
  void Release(const std::string& address);

  const std::size_t perAddress_;
  const std::size_t total_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::size_t> byAddress_;
  std::size_t open_ = 0;
};
