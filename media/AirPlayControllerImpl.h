#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "media/SDLAudioPlayer.h"
#include "media/SDLMediaDisplay.h"
#include "media/airplay/AirPlayNotices.h"
#include "media/airplay/AirPlayServiceRecord.h"
#include "platform/airplay/libairplay.h"

// The AirPlay receiver's state: the library's server, the service records it published, the
// phone's enable flag and iOS version, the window and the sound the mirroring goes to. Owned by
// AirPlayController; StartServer runs on the main thread, the rest on any thread.
class AirPlayControllerImpl {
 public:
  // Sets the library's logger.
  AirPlayControllerImpl();
  // Stops and destroys the library's server.
  ~AirPlayControllerImpl();

  void StartServer();
  // Asks the library to close the current service's connection.
  void CloseConnections();
  // Sends both records to the phone when both exist; true when sent.
  bool AnnounceServices();
  // True when the record's key was new.
  bool InsertRecord(const AirPlayServiceRecord& record);
  void EraseRecord(const std::string& key);

  // A phone is logged in and it enabled AirPlay, or it runs iOS 11 or later.
  bool Accepts() const;

  void UseNotices(AirPlayNotices notices);
  AirPlayNotices Notices() const;

  std::atomic<bool> enabled{false};
  std::atomic<int> iosMajorVersion{0};
  SDLMediaDisplay display;
  SDLAudioPlayer audio;

 private:
  std::mutex mutex_;
  std::map<std::string, AirPlayServiceRecord> records_;
  mutable std::mutex noticesMutex_;
  AirPlayNotices notices_;
  std::atomic<airplay_server*> server_{nullptr};
  std::atomic<bool> serverMade_{false};
};
