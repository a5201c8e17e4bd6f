#include "core/update/MainProgramOfferSource.h"

#include "core/lang/ResourceBundle.h"
#include "core/utils/CommonUtils.h"

void MainProgramOfferSource::LoadTexts() { ResourceBundle::Instance()->Init(); }

std::wstring MainProgramOfferSource::Title() {
  return ResourceBundle::Instance()->getStringWithKey(L"corvane_update_title");
}

std::wstring MainProgramOfferSource::Question() {
  return ResourceBundle::Instance()->getStringWithKey(L"corvane_update_confirm");
}

bool MainProgramOfferSource::MainWindowOpen() { return static_cast<bool>(CommonUtils::FindMainWindow()); }
