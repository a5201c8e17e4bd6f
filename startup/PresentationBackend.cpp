#include "startup/PresentationBackend.h"

#include <QString>
#include <glog/logging.h>

#include <memory>

#include "core/utils/GlobalConfig.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/impress/ImpressApplication.h"

bool PresentationBackend::UsesImpress(const std::string& setting, bool officeInstalled) {
  const QString value = QString::fromStdString(setting).trimmed();
  if (value.compare("Impress", Qt::CaseInsensitive) == 0) return true;
  if (value.compare("Simulated", Qt::CaseInsensitive) == 0) return false;
  if (!value.isEmpty()) LOG(WARNING) << "PresentationBackend::UsesImpress: unknown value " << setting;
  return officeInstalled;
}

void PresentationBackend::Install() {
  using platform::automation::ImpressApplication;
  if (!UsesImpress(GlobalConfig::Read(kKey, ""), ImpressApplication::Installed())) {
    LOG(INFO) << "PresentationBackend::Install: the simulated presentation application serves";
    return;
  }
  // Made after the class registry, so that at exit it leaves the registry before the registry goes.
  static const std::unique_ptr<ImpressApplication> impress = [] {
    platform::automation::ClassRegistry::Instance();
    auto application = std::make_unique<ImpressApplication>(ImpressApplication::Options{});
    application->Install();
    return application;
  }();
  LOG(INFO) << "PresentationBackend::Install: LibreOffice Impress serves the slide shows";
}
