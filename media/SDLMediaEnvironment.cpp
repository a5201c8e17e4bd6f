#include "media/SDLMediaEnvironment.h"

#include <QGuiApplication>

#include "core/lang/LanguageManager.h"
#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"

int SDLMediaEnvironment::LanguageType() { return Singleton<LanguageManager>::Instance()->GetLanguageType(); }

std::string SDLMediaEnvironment::ProgramDirectory() { return CommonUtils::GetModuleDirectory(); }

double SDLMediaEnvironment::DevicePixelRatio() {
  return qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
}
