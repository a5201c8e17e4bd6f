#include "platform/automation/fake/FakePresentationApp.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/EventConnectionPoint.h"
#include "platform/automation/fake/FakeAppState.h"
#include "platform/automation/fake/FakeDesktop.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/fake/FakeShowModel.h"
#include "platform/automation/fake/RemoteDispatch.h"
#include "platform/automation/fake/ServerThread.h"
#include "platform/desktop/Desktop.h"

namespace platform::automation {

FakePresentationApp::FakePresentationApp() : desktop_(std::make_shared<FakeDesktop>(this)) {
  Install();
  desktop::Desktop::SetBackend(desktop_);
}

FakePresentationApp::~FakePresentationApp() {
  desktop::Desktop::SetBackend(nullptr);
  Uninstall();
  Kill();
  std::lock_guard<std::mutex> lock(landingsMutex_);
  for (std::thread& landing : landings_) landing.join();
}

void FakePresentationApp::Install() {
  ClassRegistry::Instance().Register(ppt::kProgId, [this] { return CreateApplication(); });
}

void FakePresentationApp::Uninstall() { ClassRegistry::Instance().Unregister(ppt::kProgId); }

FakePresentationApp::Instance FakePresentationApp::Running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return instance_;
}

FakePresentationApp::Instance FakePresentationApp::StartIfNeeded() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!instance_.server) {
    instance_.server = std::make_shared<ServerThread>();
    instance_.state = std::make_shared<FakeAppState>();
    instance_.events = std::make_shared<EventConnectionPoint>(ppt::kApplicationEventsIid);
    instance_.state->events = instance_.events;
    std::weak_ptr<ServerThread> server = instance_.server;
    std::weak_ptr<FakeAppState> state = instance_.state;
    instance_.state->landLater = [this, server, state](long long delayMs, int position) {
      std::lock_guard<std::mutex> lock(landingsMutex_);
      landings_.emplace_back([server, state, delayMs, position] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::shared_ptr<ServerThread> running = server.lock();
        std::shared_ptr<FakeAppState> shown = state.lock();
        if (!running || !shown) return;
        try {
          running->Call([&] {
            if (shown->show.running) shown->MoveShowTo(position);
            return Variant();
          });
        } catch (const AutomationError&) {
          // The application was killed meanwhile; the jump never lands.
        }
      });
    };
    ++starts_;
  }
  return instance_;
}

DispatchPtr FakePresentationApp::CreateApplication() {
  Instance running = StartIfNeeded();
  return running.server->Call([&running] {
    return RemoteDispatch::Marshal(running.server, Variant(FakeShowModel::Application(running.state)));
  }).ToObject();
}

void FakePresentationApp::Kill() {
  Instance killed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    killed = std::move(instance_);
    instance_ = Instance{};
  }
  if (!killed.server) return;
  killed.events->Stop();
  killed.server->Stop();
}

bool FakePresentationApp::IsRunning() const { return Running().server != nullptr; }

Variant FakePresentationApp::OnServer(const std::function<Variant(FakeAppState&)>& action,
                                      Variant fallback) const {
  Instance running = Running();
  if (!running.server) return fallback;
  return running.server->Call([&] { return action(*running.state); });
}

void FakePresentationApp::OpenDeck(const FakeDeck& deck) {
  Instance running = StartIfNeeded();
  running.server->Call([&] {
    FakeAppState::OpenDeck open;
    open.id = running.state->nextDeckId++;
    open.deck = deck;
    running.state->decks.push_back(open);
    return Variant();
  });
}

void FakePresentationApp::SetBusy(bool busy) {
  if (Instance running = Running(); running.server) running.server->SetRejecting(busy);
}

void FakePresentationApp::FailNextCall(int32_t dispid, int32_t scode) {
  OnServer([&](FakeAppState& state) {
    state.failNext[dispid] = scode;
    return Variant();
  }, Variant());
}

void FakePresentationApp::Select(int type, std::vector<int> slideIndexes) {
  OnServer([&](FakeAppState& state) {
    state.selectionType = type;
    state.selectedSlides = slideIndexes;
    return Variant();
  }, Variant());
}

void FakePresentationApp::MarkModified() {
  OnServer([](FakeAppState& state) {
    if (state.Active()) state.Active()->deck.saved = false;
    return Variant();
  }, Variant());
}

void FakePresentationApp::EndShow() {
  OnServer([](FakeAppState& state) {
    state.EndShow();
    return Variant();
  }, Variant());
}

void FakePresentationApp::TeacherStep(int delta) {
  OnServer([delta](FakeAppState& state) {
    if (state.show.running) state.MoveShowTo(state.show.position + delta);
    return Variant();
  }, Variant());
}

void FakePresentationApp::TeacherBlackScreen(bool black) {
  OnServer([black](FakeAppState& state) {
    if (state.show.running) state.show.viewState = black ? 3 : 1;
    return Variant();
  }, Variant());
}

void FakePresentationApp::HangNextCall(std::chrono::milliseconds duration) {
  if (Instance running = Running(); running.server) running.server->HangNextCall(duration);
}

void FakePresentationApp::DelayNextJump(std::chrono::milliseconds delay) {
  OnServer([delay](FakeAppState& state) {
    state.jumpDelayMs = delay.count();
    return Variant();
  }, Variant());
}

bool FakePresentationApp::ShowRunning() const {
  return OnServer([](FakeAppState& state) { return Variant(state.show.running ? 1 : 0); }, Variant(0)).ToInt() != 0;
}

int FakePresentationApp::ShowPosition() const {
  return OnServer([](FakeAppState& state) { return Variant(state.show.position); }, Variant(0)).ToInt();
}

int FakePresentationApp::ShowSlideIndex() const {
  return OnServer([](FakeAppState& state) {
    const auto& show = state.show;
    if (!show.running || show.position < 1) return Variant(0);
    return Variant(show.slideIndexes[show.position - 1]);
  }, Variant(0)).ToInt();
}

int FakePresentationApp::ViewState() const {
  return OnServer([](FakeAppState& state) { return Variant(state.show.viewState); }, Variant(0)).ToInt();
}

float FakePresentationApp::ActiveSlideWidth() const {
  return OnServer([](FakeAppState& state) {
    return Variant(state.Active() ? state.Active()->deck.slideWidth : 0.0f);
  }, Variant(0.0f)).ToFloat();
}

float FakePresentationApp::ActiveSlideHeight() const {
  return OnServer([](FakeAppState& state) {
    return Variant(state.Active() ? state.Active()->deck.slideHeight : 0.0f);
  }, Variant(0.0f)).ToFloat();
}

size_t FakePresentationApp::EventSinkCount() const {
  Instance running = Running();
  return running.events ? running.events->SinkCount() : 0;
}

void FakePresentationApp::WaitForEvents() const {
  if (Instance running = Running(); running.events) running.events->WaitUntilDelivered();
}

void FakePresentationApp::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

desktop::ScreenSize FakePresentationApp::ScreenSize() const { return {screenWidth_, screenHeight_}; }

void FakePresentationApp::SetShowWindowRect(const RECT& rect) {
  showLeft_ = rect.left;
  showTop_ = rect.top;
  showRight_ = rect.right;
  showBottom_ = rect.bottom;
  showRectSet_ = true;
}

RECT FakePresentationApp::ShowWindowRect() const {
  if (!showRectSet_) return {0, 0, screenWidth_, screenHeight_};
  return {showLeft_, showTop_, showRight_, showBottom_};
}

void FakePresentationApp::LeaveBlackScreenOnClick() {
  OnServer([](FakeAppState& state) {
    if (state.show.running && state.show.viewState == 3) state.show.viewState = 1;
    return Variant();
  }, Variant());
}

}  // namespace platform::automation
