#include "libs/camera/sound/ShutterSound.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "libs/camera/sound/SdlAudio.h"
#include "platform/log/Log.h"

namespace {

constexpr uint32_t kShutterRate = 22050;
constexpr uint32_t kShutterBytes = 9275;
// The longest the player waits for the device to take the sound (it lasts about 0.42 s).
constexpr uint32_t kShutterWaitMs = 2000;

std::atomic<uint64_t> shutterPlays{0};
std::atomic<bool> shutterPlaying{false};
std::atomic<bool> noDeviceLogged{false};

// The player thread of the last play; joined before the next one starts and when the library goes.
struct ShutterPlayer {
  std::mutex mutex;
  std::thread thread;
  ~ShutterPlayer() {
    if (thread.joinable()) thread.join();
  }
};

ShutterPlayer& Player() {
  static ShutterPlayer player;
  return player;
}

void LogNoDevice(const char* why) {
  if (!noDeviceLogged.exchange(true)) {
    CLOG(INFO) << "no audio device for the shutter sound (" << why << "); photos are taken silently";
  }
}

void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& bytes, const char* text) { bytes.insert(bytes.end(), text, text + 4); }

// Two clicks, shutter opening and closing: short bursts of noise that die away.
uint8_t ShutterSample(uint32_t index, uint32_t& noise) {
  noise = noise * 1664525u + 1013904223u;
  const double random = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2 - 1;
  const uint32_t second = kShutterBytes / 2;
  const double since = static_cast<double>(index < second ? index : index - second) / kShutterRate;
  const double level = (index < second ? 110.0 : 80.0) * std::exp(-since * 40);
  return static_cast<uint8_t>(std::lround(128 + random * level));
}

}  // namespace

const std::vector<uint8_t>& ShutterSound::WaveImage() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> bytes;
    PutText(bytes, "RIFF");
    PutLittleEndian(bytes, 36 + kShutterBytes, 4);
    PutText(bytes, "WAVE");
    PutText(bytes, "fmt ");
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);  // PCM
    PutLittleEndian(bytes, 1, 2);  // mono
    PutLittleEndian(bytes, kShutterRate, 4);
    PutLittleEndian(bytes, kShutterRate, 4);  // bytes a second
    PutLittleEndian(bytes, 1, 2);  // block
    PutLittleEndian(bytes, 8, 2);  // bits
    PutText(bytes, "data");
    PutLittleEndian(bytes, kShutterBytes, 4);
    uint32_t noise = 47;
    for (uint32_t i = 0; i < kShutterBytes; ++i) bytes.push_back(ShutterSample(i, noise));
    // The RIFF chunk is padded to an even size.
    if (kShutterBytes % 2 != 0) bytes.push_back(0);
    return bytes;
  }();
  return image;
}

void ShutterSound::Play() {
  shutterPlays.fetch_add(1);
  // One shutter at a time: a photo taken while the last sound still plays is not heard twice.
  if (shutterPlaying.exchange(true)) return;
  ShutterPlayer& player = Player();
  std::lock_guard<std::mutex> lock(player.mutex);
  if (player.thread.joinable()) player.thread.join();
  player.thread = std::thread([] {
    PlayOnDevice();
    shutterPlaying = false;
  });
}

uint64_t ShutterSound::Plays() { return shutterPlays.load(); }

void ShutterSound::PlayOnDevice() {
  std::string why;
  if (!SdlAudio::Take(why)) {
    LogNoDevice(why.c_str());
    return;
  }
  const std::vector<uint8_t>& image = WaveImage();
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(SDL_RWFromConstMem(image.data(), static_cast<int>(image.size())), 1, &spec, &samples,
                     &length) == nullptr) {
    CLOG(WARNING) << "the shutter sound cannot be read: " << SDL_GetError();
    SdlAudio::Give();
    return;
  }
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
  if (device == 0) {
    LogNoDevice(SDL_GetError());
  } else {
    SDL_QueueAudio(device, samples, length);
    SDL_PauseAudioDevice(device, 0);
    // The sound's own length, then what the device still holds; bounded for a device that hangs.
    const uint32_t sound = length * 1000 / static_cast<uint32_t>(spec.freq) + 1;
    SDL_Delay(sound);
    for (uint32_t waited = sound; SDL_GetQueuedAudioSize(device) > 0 && waited < kShutterWaitMs; waited += 10) {
      SDL_Delay(10);
    }
    SDL_CloseAudioDevice(device);
  }
  SDL_FreeWAV(samples);
  SdlAudio::Give();
}
