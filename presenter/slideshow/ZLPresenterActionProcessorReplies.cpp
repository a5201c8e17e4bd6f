// The processor's answers to the phone's slide-show commands.
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/utils/JsonText.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"

namespace {

constexpr int kNoPresentation = -2147188160;  // 0x80048240, PowerPoint's own code, sent for -2
constexpr int kMaxRange = 65535;

int Seq(const ZLJsonPacket& packet) {
  int seq = 0;
  MemberInt(packet.Value(), "seq", seq);
  return seq;
}

}  // namespace

std::string ZLPresenterActionProcessor::GenerateOperationResponseJsonString(const ZLJsonPacket& packet, int code,
                                                                             int playAction) {
  int status = 0;
  std::string name;
  std::string fuid;
  int currentPage = 0;
  int totalPage = 0;
  if (code != -2 && code != -3) {
    name = GetPresentationName();
    fuid = GetPresentationId();
    totalPage = GetSlideCount();
    if (IsSlideShowing()) {
      currentPage = GetCurrentSlideNum();
      if (currentPage < 0) code = currentPage;
      status = IsBlackScreen() ? 2 : 1;
    }
  }
  Json::Value response;
  response["act"] = 4;
  response["cmd"] = 20;
  response["status"] = status;
  response["fuid"] = fuid;
  response["name"] = name;
  response["currentPage"] = currentPage;
  response["totalPage"] = totalPage;
  response["errorCode"] = code == -2 ? kNoPresentation : code;
  response["errorcode1"] = code;
  response["playAction"] = playAction;
  response["seq"] = Seq(packet);
  return StyledJson(response);
}

void ZLPresenterActionProcessor::SendOperationFeedback(const ZLJsonPacket& packet, int code, int playAction) {
  CLOG(INFO) << "operation response code " << code << " playAction " << playAction;
  Reply(packet, GenerateOperationResponseJsonString(packet, code, playAction));
}

void ZLPresenterActionProcessor::AsynSendOperationFeedback(const ZLJsonPacket& packet, int code, int playAction) {
  CLOG(INFO) << "operation response code " << code << " playAction " << playAction;
  Phone().AsyncSendJson(packet.GetPeerIp(), GenerateOperationResponseJsonString(packet, code, playAction),
                        packet.GetLocalIp());
}

void ZLPresenterActionProcessor::SendPresentationInfo(Ipv4Address peerIp, Ipv4Address localIp, int seq) {
  double width = GetSlideWidth();
  double height = GetSlideHeight();
  int count = GetSlideCount();
  Json::Value info;
  info["act"] = 4;
  info["cmd"] = 21;
  info["fuid"] = GetPresentationId();
  info["totalPage"] = count;
  info["name"] = GetPresentationName();
  info["width"] = static_cast<int>(std::clamp(width, -1e9, 1e9));
  info["height"] = static_cast<int>(std::clamp(height, -1e9, 1e9));
  info["seq"] = seq;
  Phone().SendJson(peerIp, StyledJson(info), localIp);
}

void ZLPresenterActionProcessor::SendSlideShowInfo(const ZLJsonPacket& packet) {
  ResetCaches();
  Json::Value info;
  info["act"] = 4;
  info["cmd"] = 20;
  info["status"] = 8;
  int rangeType = 1;
  int count = 0;
  int errorcode1 = ReadShowSettings(rangeType, count, nullptr);
  info["rangeType"] = rangeType;
  if (errorcode1 != -2 && errorcode1 != -3 && count > 0) {
    std::vector<int> slides;
    errorcode1 = ReadShowSettings(rangeType, count, &slides);
    if (errorcode1 >= 0 && (rangeType == 1 || rangeType == 2) && slides.size() >= 2) {
      int lo = std::min(slides[0], slides[1]);
      int hi = std::max(slides[0], slides[1]);
      hi = static_cast<int>(std::min<long long>(hi, static_cast<long long>(lo) + kMaxRange - 1));
      info["rangeSize"] = hi - lo + 1;
      showSlideCount_ = hi - lo + 1;
      Json::Value range(Json::arrayValue);
      for (int slide = lo; slide <= hi; ++slide) range.append(slide);
      info["range"] = range;
    } else if (errorcode1 >= 0 && rangeType == 3) {
      info["rangeSize"] = count;
      showSlideCount_ = count;
      Json::Value range(Json::arrayValue);
      for (int slide : slides) range.append(slide);
      info["range"] = range;
    } else if (errorcode1 >= 0) {
      info["range"] = Json::Value();
    }
  }
  info["errorcode1"] = errorcode1;
  double width = GetSlideWidth();
  double height = GetSlideHeight();
  info["slideScale"] = std::fabs(height) >= 0.001 ? width / height : 1.0;
  info["seq"] = packet.Value().isObject() ? packet.Value()["seq"] : Json::Value();
  Reply(packet, StyledJson(info));
}
