#include "core/update/MainProgramOfferSource.h"

#include "core/lang/ResourceBundle.h"
#include "core/utils/CommonUtils.h"

void MainProgramOfferSource::LoadTexts() { ResourceBundle::Instance()->Init(); }

std::wstring MainProgramOfferSource::GetText(const std::wstring& key) {
  return ResourceBundle::Instance()->getStringWithKey(key);
}

bool MainProgramOfferSource::MainWindowOpen() { return static_cast<bool>(CommonUtils::FindMainWindow()); }
