#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/automation/Dispatch.h"

namespace platform::automation {

struct FakeAppState;

// One object of the fake presentation application: a table of members by dispatch id, each with
// its get, put or call. Runs on the server thread; a member it lacks, or a kind the member does
// not serve, fails as "member not found".
class FakeObject : public Dispatch {
 public:
  struct Member {
    std::function<Variant()> get = nullptr;
    std::function<void(const Variant&)> put = nullptr;
    std::function<Variant(const std::vector<Variant>&)> call = nullptr;
  };
  using Members = std::map<int32_t, Member>;

  FakeObject(std::shared_ptr<FakeAppState> state, Members members,
             std::shared_ptr<ConnectionPointContainer> container = nullptr);

  Variant Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) override;
  int32_t QueryConnectionPointContainer(std::shared_ptr<ConnectionPointContainer>* out) override;

 private:
  std::shared_ptr<FakeAppState> state_;
  Members members_;
  std::shared_ptr<ConnectionPointContainer> container_;
};

}  // namespace platform::automation
