#pragma once

#include <json/value.h>

#include <memory>

#include "platform/automation/Dispatch.h"

namespace platform::automation {

class ImpressBridge;

// One object of the presentation model as the office helper names it: every call is carried to
// the helper, and objects in results come back as objects of the same kind. Any thread.
class ImpressObject : public Dispatch {
 public:
  ImpressObject(std::shared_ptr<ImpressBridge> bridge, Json::Value reference,
                std::shared_ptr<ConnectionPointContainer> container = nullptr);

  Variant Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) override;
  int32_t QueryConnectionPointContainer(std::shared_ptr<ConnectionPointContainer>* out) override;

 private:
  Variant FromJson(const Json::Value& value) const;

  std::shared_ptr<ImpressBridge> bridge_;
  Json::Value reference_;
  std::shared_ptr<ConnectionPointContainer> container_;
};

}  // namespace platform::automation
