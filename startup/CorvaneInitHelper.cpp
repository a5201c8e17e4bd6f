#include "startup/CorvaneInitHelper.h"

#include <json/json.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <fstream>
#include <sstream>

#include "companions/doccamera/VeskCameraController.h"
#include "companions/whiteboard/VNController.h"
#include "core/analytics/UserAnalyticsManager.h"
#include "core/gui/GuiThreadCall.h"
#include "core/identity/MachineCode.h"
#include "core/lang/ResourceBundle.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/hotspot/service/ServiceCommand.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/packet/CommandPacket.h"
#include "platform/httpclient/HttpInit.h"
#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"
#include "platform/log/Logger.h"
#include "platform/registry/RegistryStore.h"
#include "presenter/overlays/MaskWindowController.h"
#include "startup/NetworkListening.h"
#include "startup/PhoneFeatures.h"
#include "ui/PopUpMessage.h"
#include "ui/UpdateWidget.h"

namespace {

constexpr char kPackageFile[] = "app-package.json";
constexpr char kProductsKey[] = "SOFTWARE\\tavix";
// Everything the HTTP library can set up.
constexpr int kHttpInitAll = 3;

}  // namespace

void CorvaneInitHelper::InitResourceBundle() { ResourceBundle::Instance()->Init(); }

void CorvaneInitHelper::LoadMachineCode() { Singleton<MachineCode>::Instance()->LoadOnce(); }

void CorvaneInitHelper::InitApplicationSetting() { Singleton<ApplicationSetting>::Instance()->Init(); }

std::string CorvaneInitHelper::ReadDistributionChannel() {
  std::string channel;
  std::ifstream file(CommonUtils::ResolveModulePath(kPackageFile), std::ios::binary);
  if (file) {
    // One byte past the reader's bound is enough to have an over-long file refused.
    std::string text(JsonTextReader::kMaxBytes + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    Json::Value root;
    if (!JsonTextReader::Parse(text, root) || !root.isObject()) {
      CLOG(WARNING) << kPackageFile << " unreadable";
    } else if (root["distribution_tag"].isString()) {
      channel = root["distribution_tag"].asString();
    }
  }
  return channel.empty() ? "development" : channel;
}

void CorvaneInitHelper::FirstOpenCheck() {
  const std::string channel = ReadDistributionChannel();
  CLOG(INFO) << "Start Channel:" << channel;
  Singleton<UserAnalyticsManager>::Instance()->SendStartupChannel(
      channel, Singleton<ApplicationSetting>::Instance()->IsFirstOpen());
}

void CorvaneInitHelper::InitHotspotController() {
  HotspotController* hotspot = Singleton<HotspotController>::Instance();
  // A start the local command peer asked for reports its failure to that peer through the link.
  hotspot->SetLocalPeerErrorNotice([] { Singleton<NetworkController>::Instance()->NotifyLocalStatusError(); });
  hotspot->Init();
}

void CorvaneInitHelper::InitVnController() { Singleton<VNController>::Instance()->Start(1); }

void CorvaneInitHelper::InitVeskCameraController() { Singleton<VeskCameraController>::Instance()->Start(1); }

void CorvaneInitHelper::InitHttp() { HttpInit::InitHttp(MlogHappened, kHttpInitAll); }

bool CorvaneInitHelper::InitPhoneFeatures() {
  if (!PhoneFeatures::Join(*PhoneFeatureRegistry::Instance())) {
    CLOG(ERROR) << "the phone features do not fit together";
    return false;
  }
  return true;
}

void CorvaneInitHelper::InitNetwork(NetworkListening& listening) {
  CLOG(INFO) << "init network";
  UpdateWidget::SetServiceSender([](const std::vector<uint8_t>& command) {
    ForwardByteCommandToService(CommandPacket(command.data(), static_cast<int32_t>(command.size())));
  });
  if (!listening.Start()) {
    CLOG(WARNING) << "listen network fail,port is used";
    PopUpMessage(QCoreApplication::translate("CorvaneInitHelper", "listen network fail,port is used")).exec();
  }
}

void CorvaneInitHelper::StopClients() { Singleton<ClientController>::Instance()->Stop(); }

void CorvaneInitHelper::StopDrawing() {
  CLOG(INFO) << "begin";
  GuiThreadCall::Close();  // a command waiting for the GUI thread would wait for ever
  Singleton<NetworkController>::Instance()->StopPhoneWorkers();
  // What the phone's commands queued for the GUI thread before the workers stopped (a tool's window
  // opened, say) is done before the tools close, not after, where it would open them again.
  QCoreApplication::sendPostedEvents();
  Singleton<ClientController>::Instance()->StopAllMoudle();
  Singleton<MaskWindowController>::Instance()->CloseMaskWindow();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CLOG(INFO) << "end";
}

void CorvaneInitHelper::UnInitHttp() { HttpInit::UnInitHttp(); }

void CorvaneInitHelper::ReportInstalledProducts() {
  ApplicationSetting* setting = Singleton<ApplicationSetting>::Instance();
  if (setting->IsProductInstallingCheckedToday()) {
    return;
  }
  setting->SetProductInstallingCheckedDate();
  UserAnalyticsManager* analytics = Singleton<UserAnalyticsManager>::Instance();
  if (IsProductInstalled("VeskCamera")) {
    analytics->SendTavixProductInstallingCamera();
  }
  if (IsProductInstalled("VeskNote")) {
    analytics->SendTavixProductInstallingVn3();
  }
  if (IsProductInstalled("VeskNote5")) {
    analytics->SendTavixProductInstallingVn5();
  }
}

bool CorvaneInitHelper::IsProductInstalled(const std::string& name) {
  for (const std::string& subKey : platform::RegistryStore::ListSubKeys(platform::RegistryRoot::LocalMachine, kProductsKey)) {
    if (subKey == name) {
      return true;
    }
  }
  return false;
}
