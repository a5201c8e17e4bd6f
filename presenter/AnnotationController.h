#pragma once

// The screen annotation of the presenter tools. Not built yet: every operation logs "not available".
// Reached through Singleton<AnnotationController>::Instance; any thread.
class AnnotationController {
 public:
  void StopAnnotation();
  void HideCloseButton();
  void ShowCloseButton();
};
