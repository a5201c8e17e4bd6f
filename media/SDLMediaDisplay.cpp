#include "media/SDLMediaDisplay.h"

#include "core/notify/Singleton.h"
#include "media/SDLMediaDisplayImpl.h"
#include "media/SDLMediaEnvironment.h"
#include "media/SDLMessageThread.h"

SDLMediaDisplay::SDLMediaDisplay()
    : impl_(std::make_shared<SDLMediaDisplayImpl>(Singleton<SDLMessageThread>::Instance())) {}

SDLMediaDisplay::~SDLMediaDisplay() { impl_->Close(); }

void SDLMediaDisplay::SetCloseCallback(std::function<void()> callback) { impl_->SetCloseCallback(std::move(callback)); }

void SDLMediaDisplay::SetShownCallback(std::function<void()> callback) { impl_->SetShownCallback(std::move(callback)); }

bool SDLMediaDisplay::OpenWindow() { return impl_->OpenWindow(); }

void SDLMediaDisplay::DisplayYUVFrame(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v,
                                      int vPitch, int width, int height) {
  impl_->DisplayYUVFrame(y, yPitch, u, uPitch, v, vPitch, width, height);
}

void SDLMediaDisplay::ShowUnsupportedText(const std::string& /*url*/, float /*position*/) {
  impl_->ShowText(UnsupportedText(SDLMediaEnvironment::LanguageType()));
}

bool SDLMediaDisplay::LeaveTextMode() { return impl_->LeaveTextMode(); }

bool SDLMediaDisplay::IsShown() const { return impl_->IsShown(); }

void SDLMediaDisplay::SetRotation(int degrees) { impl_->SetRotation(degrees); }

void SDLMediaDisplay::Close() { impl_->Close(); }

uint64_t SDLMediaDisplay::SkippedFrames() const { return impl_->SkippedFrames(); }

std::string SDLMediaDisplay::UnsupportedText(int languageType) {
  switch (languageType) {
    case 1:
      return "iOS 暂不支持此操作";
    case 2:
      return "iOS 暫不支持此操作";
    default:
      return "This operation is not supported on iOS";
  }
}
