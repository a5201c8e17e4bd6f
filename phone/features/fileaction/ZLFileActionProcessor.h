#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include "phone/link/dispatch/PhoneFeature.h"

class ZLJsonPacket;

// File actions (act 5): prepares receptions and describes downloads on TCP 7992, opens or deletes
// received files and opens the phone's folder. Keeps no state between commands. Reached through
// Singleton<ZLFileActionProcessor>::Instance (or GetInstance); commands come on the packet worker.
class ZLFileActionProcessor : public PhoneFeature {
 public:
  // What the file actions ask of the slide show and the whiteboard program. Start-up binds them
  // to ZLPresenterActionProcessor and VNController; a test may bind its own.
  struct Programs {
    std::function<void(int slide, int width, int height)> extractSlideThumbnail;
    std::function<void(int slide, int width, int height)> generateWhiteboardThumbnail;
    std::function<bool()> isWhiteboardAvailable;
    std::function<bool()> whiteboardHandshake;
    // False when the whiteboard program did not take the file.
    std::function<bool(const std::wstring& path)> insertIntoWhiteboard;
  };

  const char* Name() const override { return "file actions"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override { ProcessJsonPacket(packet); }

  static constexpr uint16_t kListeningPort = 7992;
  // A reception needs at least this much free space on the folder's disk.
  static constexpr uint64_t kMinimumFreeBytes = 104857600;

  // The same object as Singleton<ZLFileActionProcessor>::Instance.
  static ZLFileActionProcessor* GetInstance();

  // Before the link starts; without it no thumbnail is made and a picture opens in its viewer.
  void UsePrograms(Programs programs);

  int ProcessJsonPacket(const ZLJsonPacket& packet);

  void HandleUploadRequest(const ZLJsonPacket& packet);
  void ResponseGetFileInfo(const ZLJsonPacket& packet);
  void HandleFileOperation(const ZLJsonPacket& packet);
  void OpenPhoneFolder(const ZLJsonPacket& packet);

  // 0 when the opener started, else negative.
  int OpenFile(const std::filesystem::path& path);
  static bool IsPictureFile(const std::filesystem::path& path);
  void OpenFolderAndSelect(const std::filesystem::path& path);
  // Creates (or empties) the file with `size` bytes; 1 on success, 0 on failure.
  static int CreateSizedFile(const std::filesystem::path& path, uint64_t size);
  // Whether a process with exactly this executable name (case counts) runs.
  static bool IsProcessRunning(const std::wstring& exeName);

 private:
  void AskWhiteboardThumbnail(const std::string& fileName, const std::string& userInfo);
  // Whether the whiteboard program runs, after a handshake when it did not answer before.
  bool WhiteboardRuns();
  static void Reply(const ZLJsonPacket& packet, const std::string& json);

  Programs programs_;
};
