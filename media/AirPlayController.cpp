#include "media/AirPlayController.h"

#include "platform/log/Log.h"

AirPlayController::AirPlayController() {
  impl_.display.SetCloseCallback([this] { OnVideoWindowClosed(); });
}

bool AirPlayController::EnableAirPlay(int iosMajorVersion) {
  CLOG(INFO) << "iOS " << iosMajorVersion;
  impl_.iosMajorVersion = iosMajorVersion;
  impl_.enabled = true;
  return impl_.AnnounceServices();
}

void AirPlayController::DisableAirPlay() {
  CLOG(INFO) << "disabled";
  impl_.enabled = false;
}

bool AirPlayController::IsReady() { return impl_.Accepts() && impl_.display.IsShown(); }

void AirPlayController::StopMirroring() {
  CLOG(INFO) << "stop mirroring";
  impl_.enabled = false;
  impl_.display.Close();
  AirPlayNotices notices = impl_.Notices();
  if (notices.status) {
    notices.status(false);
  }
}

void AirPlayController::StopAirPlay() {
  CLOG(INFO) << "stop AirPlay";
  impl_.CloseConnections();
  impl_.enabled = false;
  impl_.iosMajorVersion = 0;
  impl_.audio.Close();
  impl_.display.Close();
  AirPlayNotices notices = impl_.Notices();
  if (notices.status) {
    notices.status(false);
  }
}

void AirPlayController::OnPublish(const char* key, const char* second, const char* name, const AirPlayTxtItem* items,
                                  int count, int port) {
  CLOG(INFO) << (key != nullptr ? key : "") << " " << (name != nullptr ? name : "") << " port " << port;
  if (key == nullptr) {
    return;
  }
  AirPlayServiceRecord record{key, second != nullptr ? second : "", name != nullptr ? name : "",
                              AirPlayServiceRecord::TxtText(items, count), port};
  if (impl_.InsertRecord(record)) {
    impl_.AnnounceServices();
  }
}

void AirPlayController::RemoveServiceRecord(const char* key) {
  if (key != nullptr) {
    impl_.EraseRecord(key);
  }
}

bool AirPlayController::OnMirrorServiceCreated() {
  if (!impl_.Accepts()) {
    CLOG(INFO) << "mirroring refused";
    return false;
  }
  AirPlayNotices notices = impl_.Notices();
  if (notices.notice22) {
    notices.notice22();
  }
  if (!impl_.display.OpenWindow()) {
    CLOG(WARNING) << "the mirror window did not open";
  }
  return true;
}

void AirPlayController::OnVideoWindowClosed() {
  CLOG(INFO) << "mirror window closed";
  impl_.CloseConnections();
  impl_.enabled = false;
  AirPlayNotices notices = impl_.Notices();
  if (notices.notice21) {
    notices.notice21();
  }
}

void AirPlayController::OnUrlPlayback(const char* url, float position) {
  impl_.display.ShowUnsupportedText(url != nullptr ? url : "", position);
}

bool AirPlayController::LeaveTextMode() { return impl_.display.LeaveTextMode(); }

bool AirPlayController::OpenAudio(int bits, int channels, int sampleRate) {
  CLOG(INFO) << bits << " bits, " << channels << " channels, " << sampleRate << " Hz";
  return impl_.audio.Open(bits, channels, sampleRate) && impl_.audio.Resume();
}

bool AirPlayController::PushPCM(const uint8_t* pcm, size_t size) {
  return impl_.Accepts() && impl_.audio.PushPCM(pcm, size);
}

void AirPlayController::CloseAudio() { impl_.audio.Close(); }

void AirPlayController::SetVolume(float volume) { impl_.audio.SetVolume(volume); }

void AirPlayController::DisplayFrame(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v,
                                     int vPitch, int width, int height) {
  if (impl_.Accepts()) {
    impl_.display.DisplayYUVFrame(y, yPitch, u, uPitch, v, vPitch, width, height);
  }
}
