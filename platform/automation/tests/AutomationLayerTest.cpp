#include <gtest/gtest.h>

#include <thread>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ComApartment.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/HResult.h"
#include "platform/automation/fake/RemoteDispatch.h"
#include "platform/automation/fake/ServerThread.h"

namespace platform::automation {
namespace {

// A server-side object that answers with the thread it ran on and hands out a child object.
class Probe : public Dispatch {
 public:
  Variant Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) override {
    lastThread = std::this_thread::get_id();
    if (dispid == 1) return Variant(Variant::Array{Variant(DispatchPtr(std::make_shared<Probe>())), Variant(7)});
    if (dispid == 2) throw AutomationError::DispatchFault(hresult::kFail, u"refused");
    if (dispid == 3) return args.empty() ? Variant() : args[0];
    throw AutomationError::Com(hresult::kMemberNotFound);
  }
  std::thread::id lastThread;
};

AutomationError::Kind KindOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AutomationError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no automation error";
  return AutomationError::Kind::kCom;
}

TEST(RemoteDispatchTest, CallsRunOnTheServerThreadAndErrorsComeBack) {
  auto server = std::make_shared<ServerThread>();
  auto probe = std::make_shared<Probe>();
  DispatchDriver remote(std::make_shared<RemoteDispatch>(server, probe));
  EXPECT_EQ(remote.Call(3, {Variant(42)}).ToInt(), 42);
  EXPECT_NE(probe->lastThread, std::this_thread::get_id());
  EXPECT_EQ(KindOf([&] { remote.Call(2); }), AutomationError::Kind::kDispatch);
  EXPECT_EQ(KindOf([&] { remote.Call(9); }), AutomationError::Kind::kCom);
}

TEST(RemoteDispatchTest, ObjectsInResultsAreRemoteToo) {
  auto server = std::make_shared<ServerThread>();
  DispatchDriver remote(std::make_shared<RemoteDispatch>(server, std::make_shared<Probe>()));
  Variant result = remote.Call(1);
  ASSERT_TRUE(result.IsArray());
  DispatchPtr child = result.ToArray()[0].ToObject();
  EXPECT_NE(std::dynamic_pointer_cast<RemoteDispatch>(child), nullptr);
  EXPECT_EQ(result.ToArray()[1].ToInt(), 7);
  server->Stop();
  EXPECT_EQ(KindOf([&] { DispatchDriver(child).Call(3); }), AutomationError::Kind::kStale);
  EXPECT_EQ(KindOf([&] { remote.Call(3); }), AutomationError::Kind::kStale);
}

TEST(RemoteDispatchTest, ABusyServerRejectsCallsUntilItIsFree) {
  auto server = std::make_shared<ServerThread>();
  DispatchDriver remote(std::make_shared<RemoteDispatch>(server, std::make_shared<Probe>()));
  server->SetRejecting(true);
  try {
    remote.Call(3);
    FAIL() << "call accepted";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), hresult::kRetryLater);
  }
  server->SetRejecting(false);
  EXPECT_TRUE(remote.Call(3).IsEmpty());
}

TEST(DispatchDriverTest, ANullObjectFailsEveryCallAndTypesAreChecked) {
  DispatchDriver none;
  EXPECT_EQ(KindOf([&] { none.GetInt(11); }), AutomationError::Kind::kCom);
  EXPECT_EQ(Variant(2.9f).ToInt(), 2);
  EXPECT_EQ(Variant(3).ToFloat(), 3.0f);
  EXPECT_EQ(KindOf([] { Variant(u"text").ToInt(); }), AutomationError::Kind::kCom);
  EXPECT_EQ(KindOf([] { Variant().ToObject(); }), AutomationError::Kind::kCom);
}

TEST(ClassRegistryTest, OnlyRegisteredServersCanBeCreated) {
  ClassRegistry& registry = ClassRegistry::Instance();
  EXPECT_FALSE(registry.IsRegistered("Probe.Application"));
  EXPECT_EQ(KindOf([&] { registry.CreateObject("Probe.Application"); }), AutomationError::Kind::kCom);
  registry.Register("Probe.Application", [] { return std::make_shared<Probe>(); });
  EXPECT_NE(registry.CreateObject("Probe.Application"), nullptr);
  registry.Register("Probe.Application", [] { return DispatchPtr(); });
  EXPECT_EQ(KindOf([&] { registry.CreateObject("Probe.Application"); }), AutomationError::Kind::kCom);
  registry.Unregister("Probe.Application");
  EXPECT_FALSE(registry.IsRegistered("Probe.Application"));
}

TEST(ComApartmentTest, TheFirstInitialisationFixesTheThreadsMode) {
  std::thread([] {
    EXPECT_EQ(ComApartment::Initialize(true), hresult::kOk);
    EXPECT_EQ(ComApartment::Initialize(true), hresult::kFalse);
    EXPECT_EQ(ComApartment::Initialize(false), hresult::kChangedMode);
    ComApartment::Uninitialize();
    ComApartment::Uninitialize();
    EXPECT_EQ(ComApartment::Initialize(false), hresult::kOk);
    ComApartment::Uninitialize();
  }).join();
}

}  // namespace
}  // namespace platform::automation
