#pragma once

#include <cstddef>
#include <cstdint>

#include "media/AirPlayControllerImpl.h"

// The AirPlay receiver: starts the AirPlay library's server, announces its services to the phone,
// decides whether mirroring may go ahead and ties the library's streams to the mirror window and
// the audio player. Reached through Singleton<AirPlayController>::Instance; any thread (the phone's
// packet worker, the library's threads, the decoders' workers, the window's callback thread).
class AirPlayController {
 public:
  AirPlayController();

  void UseNotices(AirPlayNotices notices) { impl_.UseNotices(std::move(notices)); }

  // The phone's act 13.
  bool EnableAirPlay(int iosMajorVersion);
  void DisableAirPlay();
  // Mirroring is accepted and a mirrored picture is on screen.
  bool IsReady();
  void StopMirroring();
  // Stop-all: also forgets the phone's iOS version, so the next phone must enable again.
  void StopAirPlay();

  // The library's callbacks.
  void OnPublish(const char* key, const char* second, const char* name, const AirPlayTxtItem* items, int count,
                 int port);
  void RemoveServiceRecord(const char* key);
  bool OnMirrorServiceCreated();
  void OnVideoWindowClosed();
  void OnUrlPlayback(const char* url, float position);
  bool LeaveTextMode();

  // The decoders' output.
  bool OpenAudio(int bits, int channels, int sampleRate);
  bool PushPCM(const uint8_t* pcm, size_t size);
  void CloseAudio();
  void SetVolume(float volume);
  void DisplayFrame(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v, int vPitch,
                    int width, int height);

  AirPlayControllerImpl& Impl() { return impl_; }

 private:
  AirPlayControllerImpl impl_;
};
