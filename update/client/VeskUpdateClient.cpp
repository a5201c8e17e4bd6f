// The library's C interface. A context handle is an UpdateClient, an update-info handle the
// protocol's RequestMessage; both are made and freed only here.
#include "update/client/VeskUpdateClient.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

#include "update/client/ClientLog.h"
#include "update/client/UpdateClient.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"

namespace {

using veskupdate::server::app::RequestMessage;

constexpr char kServiceAddress[] = "127.0.0.1";
constexpr int kServicePort = 39172;

RequestMessage* Message(VU_UpdateInfo* info) { return reinterpret_cast<RequestMessage*>(info); }
UpdateClient* Client(VU_Context* context) { return reinterpret_cast<UpdateClient*>(context); }

// Sets one text member and logs it after `logText` (no log when null); -1 for a null handle or text.
template <class Setter>
int SetText(VU_UpdateInfo* info, const char* text, Setter set, const char* logText) {
  if (info == nullptr || text == nullptr) {
    return -1;
  }
  set(*Message(info), text);
  if (logText != nullptr) {
    VULOG(INFO) << logText << text;
  }
  return 0;
}

// A connected context, or null. Never throws across the C interface.
VU_Context* NewContext(const char* appKey, const char* ip, int port) {
  if (appKey == nullptr || ip == nullptr) {
    return nullptr;
  }
  try {
    auto client = std::make_unique<UpdateClient>();
    if (!client->Init(appKey, ip, port)) {
      return nullptr;
    }
    return reinterpret_cast<VU_Context*>(client.release());
  } catch (const std::exception& error) {
    VULOG(ERROR) << "no context: " << error.what();
    return nullptr;
  }
}

}  // namespace

int VU_Initialize(void) {
  VULOG(INFO) << "Update Client Init Succeed.";
  return 0;
}

int VU_UnInitialize(void) { return 0; }

VU_UpdateInfo* VU_UpdateInfoNew(void) {
  return reinterpret_cast<VU_UpdateInfo*>(new (std::nothrow) RequestMessage());
}

int VU_UpdateInfoDestory(VU_UpdateInfo* info) {
  if (info == nullptr) {
    return -1;
  }
  delete Message(info);
  return 0;
}

int VU_UpdateInfoSetAppName(VU_UpdateInfo* info, const char* name) {
  return SetText(
      info, name, [](RequestMessage& message, const char* text) { message.set_appname(text); }, "Update Client Name: ");
}

int VU_UpdateInfoSetAppKey(VU_UpdateInfo* info, const char* key) {
  return SetText(
      info, key, [](RequestMessage& message, const char* text) { message.set_appkey(text); }, "Update Client Appkey: ");
}

int VU_UpdateInfoSetVersion(VU_UpdateInfo* info, const char* version) {
  return SetText(
      info, version, [](RequestMessage& message, const char* text) { message.set_version(text); }, "Update Client Version: ");
}

int VU_UpdateInfoSetUpdateType(VU_UpdateInfo* info, int type) {
  if (info == nullptr) {
    return -1;
  }
  if (!RequestMessage::UPDATETYPE_IsValid(type)) {
    VULOG(WARNING) << "unknown update type " << type << "; kept as it was";
    return -1;
  }
  Message(info)->set_updatetype(static_cast<RequestMessage::UPDATETYPE>(type));
  return 0;
}

int VU_UpdateInfoSetPlatform(VU_UpdateInfo* info, const char* platform) {
  return SetText(
      info, platform, [](RequestMessage& message, const char* text) { message.set_platform(text); }, nullptr);
}

int VU_UpdateInfoSetInstallDirectory(VU_UpdateInfo* info, const char* directory) {
  return SetText(
      info, directory, [](RequestMessage& message, const char* text) { message.set_installdir(text); }, "Update Client Directory: ");
}

VU_Context* VU_ContextNew(const char* appKey) {
  VU_Context* context = NewContext(appKey, kServiceAddress, kServicePort);
  if (context == nullptr) {
    // As on a machine without an installation (a build run from its source tree): no news.
    VULOG(INFO) << "no update service answers on " << kServiceAddress << ":" << kServicePort
                << ": updates are not checked";
  }
  return context;
}

VU_Context* VU_ContextNewWithIpPort(const char* appKey, const char* ip, int port) {
  return NewContext(appKey, ip, port);
}

int VU_ContextDestroy(VU_Context* context) {
  if (context == nullptr) {
    return -1;
  }
  delete Client(context);
  return 0;
}

int VU_RequestUpdateInfo(VU_Context* context, VU_UpdateInfo* info, char* path, int* packageType, char* version) {
  if (context == nullptr || info == nullptr) {
    VULOG(ERROR) << "VU_RequestUpdateInfo Failed";
    return 0;
  }
  const std::string data = ProtocolMessage::Serialize(*Message(info));
  VULOG(INFO) << "pUpdateClient->RequestUpdataInfo(data.c_str(), data.length(), &updateInfo) begin";
  UpdateRequestResult updateInfo;
  updateInfo.path = path;
  updateInfo.packageType = packageType;
  updateInfo.version = version;
  const int result = Client(context)->RequestUpdataInfo(data.c_str(), data.length(), updateInfo);
  VULOG(INFO) << "pUpdateClient->RequestUpdataInfo(data.c_str(), data.length(), &updateInfo)  = " << result;
  return result;
}

int VU_RequestAnswered(VU_Context* context) {
  return context != nullptr && Client(context)->RequestAnswered() ? 1 : 0;
}

int VU_DoUpdate(VU_Context* context) {
  if (context == nullptr) {
    VULOG(ERROR) << "context is nullptr VU_DoUpdate failed!";
    return -1;
  }
  return Client(context)->DoUpdate();
}

int VU_CancelUpdate(VU_Context* context) {
  if (context == nullptr) {
    VULOG(ERROR) << "context is nullptr VU_CancelUpdate failed!";
    return 0;
  }
  Client(context)->CancelUpdate();
  return 1;
}
