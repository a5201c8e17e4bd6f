#include "update/manager/MainProgramOfferSource.h"

#include "core/lang/ResourceBundle.h"
#include "core/utils/CommonUtils.h"
#include "platform/winmsg/WindowMessages.h"

void MainProgramOfferSource::LoadTexts() { ResourceBundle::Instance()->Init(); }

std::wstring MainProgramOfferSource::Title() {
  return ResourceBundle::Instance()->getStringWithKey(L"corvane_update_title");
}

std::wstring MainProgramOfferSource::Question() {
  return ResourceBundle::Instance()->getStringWithKey(L"corvane_update_confirm");
}

bool MainProgramOfferSource::MainWindowOpen() { return static_cast<bool>(CommonUtils::FindMainWindow()); }

bool MainProgramOfferSource::TellMainProgramInstalled() {
  const platform::WindowHandle window = CommonUtils::FindMainWindow();
  return window && platform::WindowMessages::Send(window, {kInstalledMessage, 0, 0});
}
