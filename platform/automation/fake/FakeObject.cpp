#include "platform/automation/fake/FakeObject.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/fake/FakeAppState.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

FakeObject::FakeObject(std::shared_ptr<FakeAppState> state, Members members,
                       std::shared_ptr<ConnectionPointContainer> container)
    : state_(std::move(state)), members_(std::move(members)), container_(std::move(container)) {}

Variant FakeObject::Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) {
  auto it = members_.find(dispid);
  if (it == members_.end()) throw AutomationError::Com(hresult::kMemberNotFound);
  const Member& member = it->second;
  switch (kind) {
    case InvokeKind::kGet:
      if (!member.get) break;
      state_->CheckInjectedFailure(dispid);
      return member.get();
    case InvokeKind::kPut:
      if (!member.put) break;
      if (args.size() != 1) throw AutomationError::Com(hresult::kBadParamCount);
      state_->CheckInjectedFailure(dispid);
      member.put(args[0]);
      return Variant();
    case InvokeKind::kCall:
      if (!member.call) break;
      state_->CheckInjectedFailure(dispid);
      return member.call(args);
  }
  throw AutomationError::Com(hresult::kMemberNotFound);
}

int32_t FakeObject::QueryConnectionPointContainer(std::shared_ptr<ConnectionPointContainer>* out) {
  *out = container_;
  return container_ ? hresult::kOk : hresult::kNoInterface;
}

}  // namespace platform::automation
