#include "platform/automation/fake/RemoteDispatch.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

RemoteDispatch::RemoteDispatch(std::shared_ptr<ServerThread> server, DispatchPtr target)
    : server_(std::move(server)), target_(std::move(target)) {}

Variant RemoteDispatch::Marshal(const std::shared_ptr<ServerThread>& server, const Variant& value) {
  if (value.IsObject()) {
    DispatchPtr object = value.ToObject();
    if (!object) return value;
    return DispatchPtr(std::make_shared<RemoteDispatch>(server, std::move(object)));
  }
  if (value.IsArray()) {
    Variant::Array items;
    for (const Variant& item : value.ToArray()) items.push_back(Marshal(server, item));
    return items;
  }
  return value;
}

Variant RemoteDispatch::Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) {
  return server_->Call([&]() { return Marshal(server_, target_->Invoke(dispid, kind, args)); });
}

int32_t RemoteDispatch::QueryConnectionPointContainer(std::shared_ptr<ConnectionPointContainer>* out) {
  out->reset();
  try {
    int32_t status = hresult::kOk;
    server_->Call([&]() {
      status = target_->QueryConnectionPointContainer(out);
      return Variant();
    });
    return status;
  } catch (const AutomationError& error) {
    return error.code();
  }
}

}  // namespace platform::automation
