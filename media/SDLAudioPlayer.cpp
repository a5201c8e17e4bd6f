#include "media/SDLAudioPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "media/SDLProcessSetup.h"
#include "platform/log/Log.h"

namespace {

constexpr size_t BytesFor(int channels, int sampleRate) {
  return static_cast<size_t>(channels) * static_cast<size_t>(sampleRate) * sizeof(int16_t) *
         SDLAudioPlayer::kQueueSeconds;
}

// The player that holds SDL's legacy device, null while nobody does.
std::atomic<const SDLAudioPlayer*> deviceHolder{nullptr};

}  // namespace

SDLAudioPlayer::State::State() : queue(BytesFor(2, 44100)) {}

SDLAudioPlayer::SDLAudioPlayer() : state_(std::make_unique<State>()) {}

SDLAudioPlayer::~SDLAudioPlayer() { Close(); }

bool SDLAudioPlayer::HoldsDevice() const { return deviceHolder.load() == this; }

bool SDLAudioPlayer::Open(int /*bits*/, int channels, int sampleRate) {
  std::lock_guard<std::mutex> device(deviceMutex_);
  if (channels < 1 || channels > 8 || sampleRate < 1000 || sampleRate > 384000) {
    CLOG(ERROR) << "SDL_OpenAudio: unusable format, " << channels << " channels at " << sampleRate << " Hz";
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queue.Init(BytesFor(channels, sampleRate));
    state_->droppedBytes = 0;
  }
  if (HoldsDevice()) {
    CLOG(ERROR) << "SDL_OpenAudio: the device is open already";
    return true;
  }
  const SDLAudioPlayer* nobody = nullptr;
  if (!deviceHolder.compare_exchange_strong(nobody, this)) {
    CLOG(ERROR) << "SDL_OpenAudio: the device is held by the other player";
    return false;
  }
  SDLProcessSetup::BeforeInit();
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(channels);
  wanted.silence = 0;
  wanted.samples = 1024;
  wanted.callback = &SDLAudioPlayer::AudioCallback;
  wanted.userdata = state_.get();
  if (SDL_OpenAudio(&wanted, nullptr) != 0) {
    CLOG(ERROR) << "SDL_OpenAudio: " << SDL_GetError();
    deviceHolder.store(nullptr);
    return false;
  }
  CLOG(INFO) << "audio open: " << channels << " channels at " << sampleRate << " Hz";
  return true;
}

bool SDLAudioPlayer::Resume() {
  std::lock_guard<std::mutex> device(deviceMutex_);
  if (!HoldsDevice()) {
    return false;
  }
  if (SDL_GetAudioStatus() == SDL_AUDIO_PAUSED) {
    SDL_PauseAudio(0);
    CLOG(INFO) << "audio resumed";
  }
  return SDL_GetAudioStatus() == SDL_AUDIO_PLAYING;
}

bool SDLAudioPlayer::PushPCM(const uint8_t* pcm, size_t size) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  const size_t dropped = state_->queue.Push(pcm, size);
  if (dropped > 0) {
    // One line per second of sound dropped, not one per push.
    const size_t before = state_->droppedBytes;
    state_->droppedBytes += dropped;
    const size_t second = state_->queue.Capacity() / kQueueSeconds;
    if (before == 0 || before / second != state_->droppedBytes / second) {
      CLOG(WARNING) << "audio queue full: " << state_->droppedBytes << " bytes of the oldest sound dropped so far";
    }
  }
  return true;
}

void SDLAudioPlayer::SetVolume(float volume) { state_->volume.store(volume); }

void SDLAudioPlayer::Close() {
  std::lock_guard<std::mutex> device(deviceMutex_);
  CLOG(INFO) << "close audio begin";
  if (HoldsDevice()) {
    // Pause first so the callback stops being called, then close without SDL's audio lock held:
    // closing joins the audio thread, which may be waiting for that lock.
    SDL_PauseAudio(1);
    SDL_CloseAudio();
    deviceHolder.store(nullptr);
  }
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queue.Clear();
  }
  CLOG(INFO) << "close audio finished";
}

size_t SDLAudioPlayer::QueuedBytes() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->queue.Bytes();
}

void SDLAudioPlayer::AudioCallback(void* userData, uint8_t* stream, int length) {
  auto* state = static_cast<State*>(userData);
  SDL_memset(stream, 0, static_cast<size_t>(length));
  std::vector<uint8_t> scratch(static_cast<size_t>(length), 0);
  size_t read = 0;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    read = state->queue.Read(scratch.data(), scratch.size());
  }
  if (read > 0) {
    const float volume = std::clamp(state->volume.load(), 0.0f, 1.0f);
    const int mixVolume = static_cast<int>(volume * SDL_MIX_MAXVOLUME);
    SDL_MixAudio(stream, scratch.data(), static_cast<Uint32>(length), mixVolume);
  }
}
