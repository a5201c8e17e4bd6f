#pragma once

#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/net/Ipv4Address.h"
#include "phone/link/dispatch/PhoneFeature.h"

class RecorderServices;
class ZLJsonPacket;

// The phone's recordings (act 7): shows the phone's screen while it records, takes the finished
// recording into the recordings folder, and lists, renames, deletes and plays the recordings there
// (in the whiteboard program when it can take them, else in the player window). Names from the
// phone must be plain file names. Start-up hands in the servers (SetServices) and reports every
// finished save (OnRecordingSaved).
// Reached through Singleton<ZLRecorderActionProcessor>::Instance. Commands come one after the other
// on the packet worker; StopRecording also from the video window's close callback, the stop-all
// routine and the disconnect notification.
class ZLRecorderActionProcessor : public PhoneFeature {
 public:
  // How long a discarding cmd 5 waits for the recording to be saved.
  static constexpr long kSaveWaitMs = 10000;
  static constexpr long kPlayDelayMs = 200;
  static constexpr int kVeskNotePlayAction = 60;

  const char* Name() const override { return "recordings"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  // Stops the recording view and its playing.
  void OnPhoneGone() override;

  void ProcessJsonPacket(const ZLJsonPacket& packet);
  // Shows the phone's screen on the stream server (`rotation` 0-3) and answers cmd 1.
  void StartRecording(int rotation);
  // Ends the view, if one runs, and answers cmd 2.
  void StopRecording();
  void PlayRecordingSave(const std::string& name);
  void StopRecordingPlay();
  // The connected phone's receive folder followed by "record/".
  void GetRecordDirectory(std::wstring& directory);
  // The same folder as a path.
  std::filesystem::path RecordFolder();

  void SetServices(RecorderServices* services) { services_ = services; }
  // The current recording was saved as `recording` (empty: nothing was kept). Any thread.
  void OnRecordingSaved(const std::string& recording);
  bool IsViewing() const { return viewing_; }
  void SetSaveWaitForTesting(long ms) { saveWaitMs_ = ms; }

 private:
  // The recording `name` in the folder; false when the name is not a plain file name.
  bool RecordingPath(const std::string& name, std::filesystem::path& path);
  void FinishReceiving(const Json::Value& command);
  void DiscardRecording();
  void DeleteRecording(const Json::Value& command);
  void RenameRecording(const Json::Value& command);
  void ListRecordings();
  void Reply(Json::Value reply, bool waiting = true);

  std::atomic<RecorderServices*> services_{nullptr};
  std::atomic<bool> viewing_{false};
  std::mutex addressMutex_;
  Ipv4Address phoneIp_;
  Ipv4Address localIp_;
  std::mutex savedMutex_;
  std::condition_variable savedChanged_;
  bool saved_ = false;
  std::string savedRecording_;
  std::atomic<long> saveWaitMs_{kSaveWaitMs};
};
