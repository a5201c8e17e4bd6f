#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::automation {

class ConnectionPoint;

// The event interfaces an object offers, found by interface identifier text.
class ConnectionPointContainer {
 public:
  virtual ~ConnectionPointContainer() = default;

  virtual int32_t FindConnectionPoint(const std::string& iid, std::shared_ptr<ConnectionPoint>* out) = 0;
};

}  // namespace platform::automation
