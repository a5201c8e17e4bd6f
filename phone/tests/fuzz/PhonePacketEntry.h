#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "phone/dispatch/ZLProtocolHandler.h"
#include "phone/packet/CommandPacket.h"

// The packet parsing and dispatch entry under fuzzing: the first input byte picks the sender
// (the logged-in phone or a stranger) and whether a phone is logged in; the rest is one received
// packet (type byte and payload) as the worker takes it from the queue. Every target is a no-op.
inline void DispatchFuzzInput(const uint8_t* data, std::size_t size) {
  static bool connected = true;
  static ZLProtocolHandler handler = [] {
    ProtocolTargets t;
    t.clientIp = [] { return std::string("10.0.0.2"); };
    t.isClientConnected = [] { return connected; };
    t.updateLastBeat = [] {};
    t.replyNotConnected = [](const std::string&, const std::string&) {};
    auto json = [](const ZLJsonPacket&) {};
    auto bytes = [](const CommandPacket&) {};
    auto point = [](int, int) {};
    t.session = t.input = t.screenMirror = t.slideShow = t.whiteboardSlide = t.fileAction = json;
    t.annotation = t.recorder = t.spotlight = t.pictureShow = t.pictureViewer = t.fileTransfer = json;
    t.airPlay = t.androidMirror = t.whiteboardRemote = json;
    t.laserOpen = t.laserSetCursor = [](int) {};
    t.laserClose = t.magnifierStop = t.maskShow = t.maskClose = [] {};
    t.magnifierStart = [](float) {};
    t.magnifierZoom = [](float, int, int) {};
    t.sessionBytes = t.inputBytes = t.presenterBytes = t.annotationBytes = t.pictureViewerBytes = bytes;
    t.pictureTouchDown = t.pictureTouchMove = t.pictureTouchUp = point;
    return ZLProtocolHandler(t);
  }();
  if (size == 0) {
    return;
  }
  connected = (data[0] & 2) != 0;
  CommandPacket packet(data + 1, static_cast<int32_t>(size - 1));
  packet.SetPeerIp(Ipv4FromText((data[0] & 1) != 0 ? "10.0.0.2" : "10.0.0.9"));
  packet.SetLocalIp(Ipv4FromText("10.0.0.1"));
  handler.ProcessPacket(packet);
  packet.Release();
}
