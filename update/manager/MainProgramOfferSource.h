#pragma once

#include "update/manager/UpdateOfferSource.h"

// The main program's own offer: texts of the user's language (ResourceBundle) and its window in
// its own session.
class MainProgramOfferSource : public UpdateOfferSource {
 public:
  void LoadTexts() override;
  std::wstring Title() override;
  std::wstring Question() override;
  bool MainWindowOpen() override;
  bool TellMainProgramInstalled() override;
};
