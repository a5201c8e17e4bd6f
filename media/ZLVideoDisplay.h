#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The player of the Android phone's video stream. Not built yet: every operation logs "not
// available" and fails, unless a test has put a double in its place (SetDoubleForTesting).
// Reached through Singleton<ZLVideoDisplay>::Instance; any thread.
class ZLVideoDisplay {
 public:
  // What takes the player's calls in tests while the player is not built.
  class Double {
   public:
    virtual ~Double() = default;
    virtual bool Start() = 0;
    virtual int PushStreamPacket(std::vector<uint8_t> packet, bool keyFrame) = 0;
    virtual void SetCloseCallback(std::function<void()> callback) = 0;
    virtual void quit() = 0;
  };

  bool Start();
  // Takes the unit; 1 when queued, 0 when the player has stopped.
  int PushStreamPacket(std::vector<uint8_t> packet, bool keyFrame);
  void SetCloseCallback(std::function<void()> callback);
  void quit();

  // Null puts the stand-in back.
  static void SetDoubleForTesting(std::shared_ptr<Double> testDouble);
};
