#pragma once

#include "update/manager/UpdateOfferSource.h"

class ServiceLanguageStrings;

// The update offer as the elevated service makes it: its own language file's texts
// (ServiceLanguageStrings) and the main window of the desktop user's session, which the service
// serves even when it runs as root.
class ServiceOfferSource : public UpdateOfferSource {
 public:
  // The service's own texts (ServiceLanguageStrings::Instance).
  ServiceOfferSource();
  // Texts from `strings`, which outlives the source.
  explicit ServiceOfferSource(ServiceLanguageStrings* strings);

  void LoadTexts() override;
  std::wstring Title() override;
  std::wstring Question() override;
  bool MainWindowOpen() override;
  bool TellMainProgramInstalled() override;

 private:
  ServiceLanguageStrings* const strings_;
};
