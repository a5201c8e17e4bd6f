#include "service/update/ServiceOfferSource.h"

#include "core/utils/CommonUtils.h"
#include "platform/shellexec/DesktopUser.h"
#include "service/lang/ServiceLanguageStrings.h"

ServiceOfferSource::ServiceOfferSource() : ServiceOfferSource(ServiceLanguageStrings::Instance()) {}

ServiceOfferSource::ServiceOfferSource(ServiceLanguageStrings* strings) : strings_(strings) {}

void ServiceOfferSource::LoadTexts() { strings_->SelectLanguageFile(); }

std::wstring ServiceOfferSource::GetText(const std::wstring& key) { return strings_->GetString(key); }

bool ServiceOfferSource::MainWindowOpen() {
  return static_cast<bool>(CommonUtils::FindMainWindowIn(platform::DesktopUser::RuntimeFolder()));
}
