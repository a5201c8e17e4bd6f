#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Plays a saved recording in a player window of its own: ffplay, topmost, which closes itself when
// the recording ends. One player at a time: Play replaces the one that runs. A player that ends
// with a failure is logged and shown in an error box.
// Reached through Singleton<MediaPlayer>::Instance. Play and Stop come from the packet worker and
// the stop-all routine; a watcher thread per player reaps it.
class MediaPlayer {
 public:
  static constexpr const char* kProgram = "/usr/bin/ffplay";
  static constexpr const char* kWindowTitle = "Corvane_MediaPlayer";
  static constexpr const char* kWindowClass = "Corvane_MediaPlayer_Class";
  // How long Stop lets the player end by itself before it is killed.
  static constexpr long kStopGraceMs = 2000;

  MediaPlayer() = default;
  ~MediaPlayer();

  // Starts the player on `path`; nothing when the path is empty or names no file. Returns 0.
  int Play(const std::wstring& path);
  // Ends the player and reaps it; nothing when none runs.
  void Stop();
  bool IsPlaying() const;
  // The player program (tests put a stand-in in ffplay's place).
  void SetProgramForTesting(const std::string& program);

 private:
  void StopLocked(std::unique_lock<std::mutex>& control);
  void Watch(pid_t pid);

  std::mutex controlMutex_;  // one Play or Stop at a time
  mutable std::mutex mutex_;
  std::condition_variable exitedChanged_;
  pid_t pid_ = 0;
  bool exited_ = true;     // the current player has ended
  bool stopping_ = false;  // its end was asked for
  std::thread watcher_;
  std::string program_ = kProgram;
};
