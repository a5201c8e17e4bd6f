#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/AudioChunkQueue.h"

// Plays interleaved signed 16-bit PCM on SDL's one legacy audio device. Decoder threads push
// pieces of any size; SDL's audio thread pulls them through the callback. Only one player of the
// process holds the device at a time: another player's Open fails until the holder closes it.
// Threads: the owner's thread (Open, Resume, SetVolume, Close), a decoder thread (PushPCM) and
// SDL's audio thread (the callback).
class SDLAudioPlayer {
 public:
  // About this much sound may wait in the queue; beyond it the oldest is dropped.
  static constexpr int kQueueSeconds = 2;

  SDLAudioPlayer();
  // Closes the device when this player holds it.
  ~SDLAudioPlayer();

  SDLAudioPlayer(const SDLAudioPlayer&) = delete;
  SDLAudioPlayer& operator=(const SDLAudioPlayer&) = delete;

  // Empties the queue and opens the device paused; true when this player holds it afterwards.
  // `bits` is ignored: the samples are always 16-bit.
  bool Open(int bits, int channels, int sampleRate);
  // Un-pauses the device when this player holds it; true when it is playing afterwards.
  bool Resume();
  // Queues a copy of the PCM; always true.
  bool PushPCM(const uint8_t* pcm, size_t size);
  void SetVolume(float volume);
  // Closes the device when this player holds it, then empties the queue.
  void Close();

  // Bytes waiting to be played (for tests and logs).
  size_t QueuedBytes();

 private:
  struct State {
    std::mutex mutex;
    std::atomic<float> volume{0.5f};
    AudioChunkQueue queue;
    size_t droppedBytes = 0;
    State();
  };

  static void AudioCallback(void* userData, uint8_t* stream, int length);
  bool HoldsDevice() const;

  std::unique_ptr<State> state_;
  // Serialises Open and Close of this player against each other.
  std::mutex deviceMutex_;
};
