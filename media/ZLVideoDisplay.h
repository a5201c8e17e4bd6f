#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/notify/VXINotificationObserver.h"
#include "core/thread/BlockingQueue.h"
#include "media/StreamByteBudget.h"
#include "media/StreamDecoder.h"
#include "media/StreamUnitQueue.h"

class SDLAudioPlayer;
class SDLMediaDisplay;

// Plays the Android phone's live stream: H.264 units and ADTS AAC units that the 7994 stream
// server pushes. A video and an audio decoder thread decode each unit as it comes; a render
// thread hands the pictures to the video window in 8-bit 4:2:0, whatever format they were decoded
// in, and the audio thread hands stereo 16-bit PCM at 44.1 kHz to the audio player, which starts
// with the first picture.
// When the phone disconnects it runs the call start-up hands in (the recordings handler's stop).
// Reached through Singleton<ZLVideoDisplay>::Instance; any thread. Tests of the phone link may put
// a double in its place (SetDoubleForTesting).
class ZLVideoDisplay : public VXINotificationObserver {
 public:
  // What takes the player's calls in tests of the phone link.
  class Double {
   public:
    virtual ~Double() = default;
    virtual bool Start() = 0;
    virtual int PushStreamPacket(std::vector<uint8_t> packet, bool keyFrame) = 0;
    virtual void SetCloseCallback(std::function<void()> callback) = 0;
    virtual void quit() = 0;
    virtual void SetRotation(int rotation) {}
  };

  // Packets wait in places of their own queue, so that a phone sending faster than the PC decodes
  // is slowed down through TCP; decoded pictures wait in a few places only.
  static constexpr size_t kPacketPlaces = 500;
  // What the waiting packets of both queues may hold at once; past it packets are dropped.
  static constexpr size_t kPacketBytes = 64 * 1024 * 1024;
  static constexpr size_t kFramePlaces = 4;

  ZLVideoDisplay();
  ~ZLVideoDisplay();

  // Opens the decoders, the window and the audio device and starts the threads; true while the
  // stream is being played (also when it was already).
  bool Start();
  // Takes the unit: 1 when queued or dropped (empty, or past the queued bytes' bound), 0 when the
  // player is stopped (the stream server then ends the connection). Blocks while the unit's queue
  // has no free place.
  int PushStreamPacket(std::vector<uint8_t> packet, bool keyFrame);
  // `callback` runs when the user closes the window with its close button; then the audio closes.
  void SetCloseCallback(std::function<void()> callback);
  // `callback` runs on the notifying thread when the phone disconnects; null runs nothing.
  void SetPhoneGoneCallback(std::function<void()> callback);
  // 0 upright, 1 90 degrees, 2 180, 3 270; anything else upright.
  void SetRotation(int rotation);
  // Stops the threads and closes window, audio and decoders; a stopped player is left as it is.
  void quit();
  bool IsRunning() const { return running_; }

  void OnNotification(const std::string& name, void* object) override;

  // Null puts the real player back.
  static void SetDoubleForTesting(std::shared_ptr<Double> testDouble);

 private:
  using Packet = std::vector<uint8_t>;

  bool Create_windows_renderer_texture();
  void EnsureOutputs();
  void StopLocked();
  void VideoDecodeLoop();
  void AudioDecodeLoop();
  void RenderLoop();

  std::mutex lifecycleMutex_;
  std::atomic<bool> running_{false};
  std::unique_ptr<SDLMediaDisplay> display_;
  std::unique_ptr<SDLAudioPlayer> audio_;
  std::unique_ptr<StreamDecoder> videoDecoder_;
  std::unique_ptr<StreamDecoder> audioDecoder_;
  BlockingQueue<StreamDecoder::Frame> frames_{kFramePlaces};
  StreamByteBudget packetBytes_{kPacketBytes};
  StreamUnitQueue videoPackets_{kPacketPlaces, packetBytes_, "video"};
  StreamUnitQueue audioPackets_{kPacketPlaces, packetBytes_, "audio"};
  std::thread videoThread_;
  std::thread audioThread_;
  std::thread renderThread_;
  std::mutex phoneGoneMutex_;
  std::function<void()> phoneGone_;
};
