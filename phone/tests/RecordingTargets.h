#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "phone/dispatch/ProtocolTargets.h"
#include "phone/packet/CommandPacket.h"
#include "phone/packet/ZLJsonPacket.h"

// Dispatcher targets that write down every call, with a phone whose address and login state the
// test sets.
struct RecordingTargets {
  std::vector<std::string> calls;
  std::string phoneIp = "10.0.0.2";
  bool connected = true;

  ProtocolTargets Make() {
    ProtocolTargets t;
    t.clientIp = [this] { return phoneIp; };
    t.isClientConnected = [this] { return connected; };
    t.updateLastBeat = [this] { calls.push_back("beat"); };
    t.replyNotConnected = [this](const std::string& peer, const std::string& local) {
      calls.push_back("not-connected " + peer + " " + local);
    };
    auto json = [this](const char* name) {
      return [this, name](const ZLJsonPacket& p) {
        calls.push_back(std::string(name) + " " + std::to_string(p.GetCmd()));
      };
    };
    auto bytes = [this](const char* name) {
      return [this, name](const CommandPacket& p) {
        char first[8];
        std::snprintf(first, sizeof first, "%02X", p.Payload()[0]);
        calls.push_back(std::string(name) + " " + first);
      };
    };
    auto point = [this](const char* name) {
      return [this, name](int x, int y) {
        calls.push_back(std::string(name) + " " + std::to_string(x) + "," + std::to_string(y));
      };
    };
    t.session = json("session");
    t.input = json("input");
    t.screenMirror = json("screenMirror");
    t.slideShow = json("slideShow");
    t.whiteboardSlide = json("whiteboardSlide");
    t.fileAction = json("fileAction");
    t.annotation = json("annotation");
    t.recorder = json("recorder");
    t.spotlight = json("spotlight");
    t.pictureShow = json("pictureShow");
    t.pictureViewer = json("pictureViewer");
    t.fileTransfer = json("fileTransfer");
    t.airPlay = json("airPlay");
    t.androidMirror = json("androidMirror");
    t.whiteboardRemote = json("whiteboardRemote");
    t.laserOpen = [this](int cursor) { calls.push_back("laserOpen " + std::to_string(cursor)); };
    t.laserSetCursor = [this](int cursor) { calls.push_back("laserSetCursor " + std::to_string(cursor)); };
    t.laserClose = [this] { calls.push_back("laserClose"); };
    t.magnifierStart = [this](float ratio) {
      char text[32];
      std::snprintf(text, sizeof text, "magnifierStart %.1f", ratio);
      calls.push_back(text);
    };
    t.magnifierZoom = [this](float ratio, int x, int y) {
      char text[64];
      std::snprintf(text, sizeof text, "magnifierZoom %.1f %d,%d", ratio, x, y);
      calls.push_back(text);
    };
    t.magnifierStop = [this] { calls.push_back("magnifierStop"); };
    t.maskShow = [this] { calls.push_back("maskShow"); };
    t.maskClose = [this] { calls.push_back("maskClose"); };
    t.sessionBytes = bytes("sessionBytes");
    t.inputBytes = bytes("inputBytes");
    t.presenterBytes = bytes("presenterBytes");
    t.annotationBytes = bytes("annotationBytes");
    t.pictureTouchDown = point("pictureTouchDown");
    t.pictureTouchMove = point("pictureTouchMove");
    t.pictureTouchUp = point("pictureTouchUp");
    t.pictureViewerBytes = bytes("pictureViewerBytes");
    return t;
  }
};

// A packet as the worker builds it: raw bytes (type byte first), peer and local text.
inline CommandPacket MakePacket(const std::vector<uint8_t>& bytes, const std::string& peer,
                                const std::string& local = "10.0.0.1") {
  CommandPacket packet(bytes.data(), static_cast<int32_t>(bytes.size()));
  packet.SetPeerIp(Ipv4FromText(peer));
  packet.SetLocalIp(Ipv4FromText(local));
  return packet;
}

inline CommandPacket MakeJsonPacket(const std::string& text, const std::string& peer) {
  std::vector<uint8_t> bytes{1};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return MakePacket(bytes, peer);
}
