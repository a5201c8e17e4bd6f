#pragma once

#include <functional>
#include <string>

#include "phone/link/dispatch/PhoneFeature.h"

class PhoneLink;
class ZLJsonPacket;

// Slide commands relayed to the whiteboard program (act 4 cmds 9, 10, 11, 19, 41, 44, 45) and
// the whiteboard program's slide notices to the phone. No state; reached through
// Singleton<VNSlideProtocolHandler>::Instance. Commands run on the packet worker (each read of
// the whiteboard program may wait up to 2 s); the notices come from the whiteboard link's thread.
class VNSlideProtocolHandler : public PhoneFeature {
 public:
  // What the relay asks of the whiteboard link and of the screen annotation. Start-up binds it
  // to VNController and AnnotationController; a test may bind its own.
  struct Whiteboard {
    std::function<bool()> isAvailable;
    std::function<bool()> isVN5;
    std::function<bool()> handshake;
    std::function<bool()> sendRequest73;
    std::function<bool()> sendRequest74;
    std::function<bool(int slide)> goToSlide;
    std::function<bool(int& slide)> queryCurrentSlide;
    std::function<bool(int& count)> querySlideSum;
    std::function<bool(int& width, int& height)> querySize;
    std::function<bool()> sendRequest41V5;
    std::function<bool()> sendRequest42V5;
    std::function<std::string()> thumbnailFileId;
    std::function<bool(std::string& fileId)> generateFirstSlideThumbnail;
    std::function<void(int page)> setAnnotationPage;
    std::function<void()> stopAnnotation;
  };

  VNSlideProtocolHandler() = default;
  VNSlideProtocolHandler(Whiteboard whiteboard, PhoneLink& phone);

  // Before the link starts; without it the commands are dropped and the annotation is left alone.
  void UseWhiteboard(Whiteboard whiteboard);

  const char* Name() const override { return "whiteboard slides"; }
  // Act 4 cmds 9, 10, 11, 19, 41, 44 and 45, whatever program is in front.
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override { HandleJsonPacket(packet); }

  void HandleJsonPacket(const ZLJsonPacket& packet);

  // The whiteboard program went to `page`: the annotation follows, the phone hears status 5.
  void SendVnSlidePageToPhone(int page);
  // The whiteboard program ended its show: the annotation stops, the phone hears status 7.
  void SendVnSlideStatus7ToPhone();

 private:
  // cmds 10, 11 and 44; `slide` is cmd 44's target.
  void PageResult(int cmd, unsigned seq, int slide);
  void Thumbnail(unsigned seq);
  void FirstSlideThumbnail(unsigned seq);

  Whiteboard whiteboard_;
};
