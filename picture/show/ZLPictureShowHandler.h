#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "phone/link/dispatch/PhoneFeature.h"
#include "picture/show/PicutreShowEventClass.h"

class PendingPictures;
class PhoneCommandLane;
class PictureShowEventBaseClass;
class QImage;
class ZLJsonPacket;

// Picture shows (act 9): the phone starts a show with a layout template, sends its photos, opens
// one full screen, awards medals, clears the ink, sets the pen colour and closes the show. The
// photos go to the picture-show windows, or to the whiteboard program when the phone asks for it
// and the program runs. The phone's commands and pen bytes run one after the other on the handler's
// own command lane, which alone touches the whiteboard collection. A photo is decoded off the lane
// (PendingPictures), so that it holds up no command, and goes to its slot on the lane once decoded:
// its answer leaves then, or false at once when a later photo for its slot or a new show comes
// first. Notices come from the template thread.
// Reached through Singleton<ZLPictureShowHandler>::Instance.
class ZLPictureShowHandler : public PhoneFeature {
 public:
  // Commands (pen bytes among them) that may wait for the picture show's thread.
  static constexpr std::size_t kWaitingCommands = 1000;
  // The picture-show windows; by default PictureShowClass's.
  struct Show {
    std::function<bool(const std::string& layout, const std::u16string& mainTitle, const std::u16string& fullTitle)>
        createTemplate;
    // The photo of `path`, decoded off the handler's lane; null when it cannot be shown, or once
    // `giveUp` is readable.
    std::function<QImage(const std::filesystem::path& path, int giveUp)> readPhoto;
    std::function<bool(const QImage& photo, const std::filesystem::path& path, int position)> addPicture;
    std::function<bool(int position)> requestFullPicture;
    std::function<void()> closeAllWindows;
    std::function<void()> closeFullPicture;
    std::function<void(int position, int medal)> setMedal;
    std::function<void()> clearAnnotation;
    // A COLORREF: 0x00BBGGRR.
    std::function<void(uint32_t color)> setPenColor;
    // Whom the windows tell what the teacher did on the PC.
    std::function<void(PictureShowEventBaseClass* receiver)> setEventReceiver;
  };
  // The whiteboard program; without it every show is a picture show.
  struct Whiteboard {
    std::function<bool()> isRunning;
    std::function<int()> type;  // 0 without a usable program
    std::function<bool(int id, const Json::Value& message)> sendFiles;
  };

  static constexpr int kWhiteboardFilesMessage = 101;
  static constexpr int kHighestMedal = 2;

  ZLPictureShowHandler();
  explicit ZLPictureShowHandler(Show show);
  ~ZLPictureShowHandler() override;

  // Before the link starts.
  void UseWhiteboard(Whiteboard whiteboard);

  const char* Name() const override { return "picture show"; }
  // Act 9, and the picture-show pen bytes 0xF1 (down), 0xF2 (move), 0xF3 (up) with a big-endian
  // 16-bit x and y.
  Claims Takes() const override;
  // Hand the command to the lane and return.
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnByteCommand(const CommandPacket& packet) override;

  // Carry a command out on the caller's thread (the lane's). 0 for a photo without a file name,
  // else 1.
  int ProcessJsonPacket(const ZLJsonPacket& packet);
  void ProcessBytePacket(const CommandPacket& packet);
  int DoCreatePictureShowTemplate(const ZLJsonPacket& packet);
  void DoOpenFullPicture(const ZLJsonPacket& packet);
  // cmd 22, 23 or 24 (with the position) to the logged-in phone; any thread.
  void SendPictureShowNotice(int cmd, int position);

  // 0xRRGGBB as the phone sends it to the COLORREF 0x00BBGGRR.
  static uint32_t ColorRefOf(uint32_t rgb);

 private:
  void StartShow(const ZLJsonPacket& packet);
  int AddPicture(const ZLJsonPacket& packet);
  void AnswerPhoto(const ZLJsonPacket& packet, const std::string& fileName, int position, bool result);
  void CollectForWhiteboard(const std::filesystem::path& path, int position);
  void SetMedal(const ZLJsonPacket& packet);
  void SetPenColor(const ZLJsonPacket& packet);
  bool WhiteboardRuns() const;
  void Answer(const ZLJsonPacket& packet, Json::Value message);

  Show show_;
  PicutreShowEventClass events_;
  Whiteboard whiteboard_;
  int openType_ = 0;
  std::size_t expectedCount_ = 0;
  std::size_t sentCount_ = 0;
  Json::Value pending_;
  // Stopped right after the lane, before anything else goes.
  std::unique_ptr<PendingPictures> photos_;
  std::unique_ptr<PhoneCommandLane> lane_;  // last: stopped first, before what its commands use
};
