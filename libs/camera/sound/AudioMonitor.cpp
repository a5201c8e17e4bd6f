#include "libs/camera/sound/AudioMonitor.h"

#include <SDL.h>

#include <atomic>
#include <string>

#include "libs/camera/sound/SdlAudio.h"
#include "platform/log/Log.h"

namespace {

std::atomic<uint64_t> monitorPlayed{0};
std::atomic<bool> noOutputLogged{false};

void LogNoOutput(const std::string& why) {
  if (!noOutputLogged.exchange(true)) {
    CLOG(INFO) << "no audio output for the preview's sound (" << why << "); the preview goes on without it";
  }
}

}  // namespace

AudioMonitor::AudioMonitor(std::unique_ptr<CameraBackend::AudioStream> input)
    : input_(std::move(input)), thread_([this] { Run(); }) {}

AudioMonitor::~AudioMonitor() {
  input_->Stop();
  thread_.join();
}

uint64_t AudioMonitor::PlayedBytes() { return monitorPlayed.load(); }

void AudioMonitor::Run() {
  std::string why;
  if (!SdlAudio::Take(why)) {
    LogNoOutput(why);
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = input_->SampleRate();
  wanted.format = AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(input_->Channels());
  wanted.samples = 1024;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    LogNoOutput(SDL_GetError());
    SdlAudio::Give();
    return;
  }
  SDL_PauseAudioDevice(device, 0);
  CLOG(INFO) << "plays the preview's sound at " << wanted.freq << " Hz, " << static_cast<int>(wanted.channels)
             << " channels";
  // An output slower than the input would let the queue grow without end: half a second at most.
  const Uint32 mostQueued = static_cast<Uint32>(wanted.freq) * wanted.channels;
  for (;;) {
    const uint8_t* data = nullptr;
    std::size_t length = 0;
    const CameraBackend::Stream::Next next = input_->Read(data, length);
    if (next == CameraBackend::Stream::Next::Stopped) break;
    if (next == CameraBackend::Stream::Next::Lost) {
      CLOG(WARNING) << "the audio input went away; the preview goes on without sound";
      break;
    }
    if (SDL_GetQueuedAudioSize(device) > mostQueued) SDL_ClearQueuedAudio(device);
    if (SDL_QueueAudio(device, data, static_cast<Uint32>(length)) == 0) monitorPlayed.fetch_add(length);
  }
  SDL_CloseAudioDevice(device);
  SdlAudio::Give();
}
