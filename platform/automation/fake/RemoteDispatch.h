#pragma once

#include <memory>

#include "platform/automation/Dispatch.h"
#include "platform/automation/fake/ServerThread.h"

namespace platform::automation {

// The client's reference to an object that lives in a server: every call is carried to the
// server's thread, and objects in results come back as references of the same kind. Once the
// server has gone, every call fails as stale.
class RemoteDispatch : public Dispatch {
 public:
  RemoteDispatch(std::shared_ptr<ServerThread> server, DispatchPtr target);

  // Wraps the objects of a server-side value for a client.
  static Variant Marshal(const std::shared_ptr<ServerThread>& server, const Variant& value);

  Variant Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) override;
  int32_t QueryConnectionPointContainer(std::shared_ptr<ConnectionPointContainer>* out) override;

 private:
  std::shared_ptr<ServerThread> server_;
  DispatchPtr target_;
};

}  // namespace platform::automation
