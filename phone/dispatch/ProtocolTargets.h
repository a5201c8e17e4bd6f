#pragma once

#include <functional>
#include <string>

class CommandPacket;
class ZLJsonPacket;

// Everything the dispatcher hands a command to, one callable per operation it calls. The
// product's set (FeatureTargets) binds them to the feature handlers and ClientController; a host
// or test may bind its own. A feature joins the phone link by binding its handler here.
struct ProtocolTargets {
  using JsonHandler = std::function<void(const ZLJsonPacket&)>;
  using ByteHandler = std::function<void(const CommandPacket&)>;
  using PointHandler = std::function<void(int x, int y)>;

  // The connected phone.
  std::function<std::string()> clientIp;
  std::function<bool()> isClientConnected;
  std::function<void()> updateLastBeat;
  // Asks a sender that is not the logged-in phone to log in (peer text, local text).
  std::function<void(const std::string&, const std::string&)> replyNotConnected;

  // JSON commands by act.
  JsonHandler session;          // act 1
  JsonHandler input;            // act 2
  JsonHandler screenMirror;     // act 3
  JsonHandler slideShow;        // act 4, slide shows
  JsonHandler whiteboardSlide;  // act 4, the whiteboard program's slides
  JsonHandler fileAction;       // act 5
  JsonHandler annotation;       // act 6
  JsonHandler recorder;         // act 7
  JsonHandler spotlight;        // act 8, act 10 cmds 10 and 11
  JsonHandler pictureShow;      // act 9
  JsonHandler pictureViewer;    // act 11
  JsonHandler fileTransfer;     // act 12
  JsonHandler airPlay;          // act 13
  JsonHandler androidMirror;    // act 14
  JsonHandler whiteboardRemote; // act 15

  // Presenter tools of act 10.
  std::function<void(int cursor)> laserOpen;
  std::function<void(int cursor)> laserSetCursor;
  std::function<void()> laserClose;
  std::function<void(float ratio)> magnifierStart;
  std::function<void(float ratio, int x, int y)> magnifierZoom;
  std::function<void()> magnifierStop;
  std::function<void()> maskShow;
  std::function<void()> maskClose;

  // Byte commands by their first byte.
  ByteHandler sessionBytes;        // 0x00-0x0F
  ByteHandler inputBytes;          // 0x90-0xBF
  ByteHandler presenterBytes;      // 0xC0-0xCF
  ByteHandler annotationBytes;     // 0xD0-0xEF
  PointHandler pictureTouchDown;   // 0xF1
  PointHandler pictureTouchMove;   // 0xF2
  PointHandler pictureTouchUp;     // 0xF3
  ByteHandler pictureViewerBytes;  // 0xF4-0xF9
};

// The product's targets: the feature handlers' singletons and ClientController.
ProtocolTargets FeatureTargets();
