#include "media/airplay/PlaybackServiceTable.h"

#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "platform/log/Log.h"

namespace {

void Nothing(airplay_playback_callbacks*) {}
int Zero(airplay_playback_callbacks*) { return 0; }

// VXAirVideoService::OpenVideo and VXAirAudioService::OpenAudio: always refused.
int RefuseUrl(const char* what, const char* url, float position) {
  CLOG(INFO) << what << (url != nullptr ? url : "");
  AirPlayController* controller = Singleton<AirPlayController>::Instance();
  controller->OnUrlPlayback(url, position);
  AirPlayNotices notices = controller->Impl().Notices();
  if (notices.urlPlaybackStatus) {
    notices.urlPlaybackStatus();
  }
  return 0;
}

}  // namespace

PlaybackServiceTable::PlaybackServiceTable(Kind kind) {
  callbacks_.play = kind == Kind::kVideo ? PlayVideoUrl : PlayAudioUrl;
  callbacks_.stop = Stop;
  callbacks_.reserved8 = Nothing;
  callbacks_.reserved12 = Zero;
  callbacks_.reserved16 = Nothing;
  callbacks_.reserved20 = Zero;
  callbacks_.reserved24 = nullptr;
  callbacks_.reserved28 = Zero;
  callbacks_.context = this;
}

PlaybackServiceTable::~PlaybackServiceTable() { Singleton<AirPlayController>::Instance()->LeaveTextMode(); }

int PlaybackServiceTable::PlayVideoUrl(airplay_playback_callbacks* table, const char* url, float position) {
  return (table != nullptr && table->context != nullptr) ? RefuseUrl("open video: ", url, position) : 0;
}

int PlaybackServiceTable::PlayAudioUrl(airplay_playback_callbacks* table, const char* url, float position) {
  return (table != nullptr && table->context != nullptr) ? RefuseUrl("open audio: ", url, position) : 0;
}

void PlaybackServiceTable::Stop(airplay_playback_callbacks* table) {
  if (table != nullptr && table->context != nullptr) {
    Singleton<AirPlayController>::Instance()->LeaveTextMode();
  }
}
