#include "service/update/ServiceOfferSource.h"

#include "core/utils/CommonUtils.h"
#include "platform/shellexec/DesktopUser.h"
#include "platform/winmsg/WindowMessages.h"
#include "service/lang/ServiceLanguageStrings.h"

ServiceOfferSource::ServiceOfferSource() : ServiceOfferSource(ServiceLanguageStrings::Instance()) {}

ServiceOfferSource::ServiceOfferSource(ServiceLanguageStrings* strings) : strings_(strings) {}

void ServiceOfferSource::LoadTexts() { strings_->SelectLanguageFile(); }

std::wstring ServiceOfferSource::Title() { return strings_->GetString(L"corvane_update_title"); }

std::wstring ServiceOfferSource::Question() { return strings_->GetString(L"corvane_update_confirm"); }

bool ServiceOfferSource::MainWindowOpen() {
  return static_cast<bool>(CommonUtils::FindMainWindowIn(platform::DesktopUser::RuntimeFolder()));
}

bool ServiceOfferSource::TellMainProgramInstalled() {
  const platform::WindowHandle window = CommonUtils::FindMainWindowIn(platform::DesktopUser::RuntimeFolder());
  return window && platform::WindowMessages::Send(window, {kInstalledMessage, 0, 0});
}
