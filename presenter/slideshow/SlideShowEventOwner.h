#pragma once

#include <json/json.h>

#include "presenter/slideshow/SlideLibraryWorker.h"

// What the slide-show event threads (PPTEventCallBack) ask of the processor that made them: its
// library worker and the show's black-screen state, the phone, the presenter tools that follow the
// show, and the marks of changes the phone made itself. Called from the event and watcher threads.
class SlideShowEventOwner {
 public:
  virtual ~SlideShowEventOwner() = default;

  // A library call on the owner's worker: its result, or -3 when it did not finish in time.
  virtual int MSOWaitExecute(SlideLibraryWorker::Call call, bool expires) = 0;
  // A notice to the logged-in phone.
  virtual void SendToPhone(const Json::Value& notice) = 0;

  // The show ended: a running thumbnail run stops, and so does the annotation.
  virtual void StopThumbnails() = 0;
  virtual void EndScreenAnnotation() = 0;
  // The show reached `slide`: the annotation turns to its page.
  virtual void SetAnnotationPage(int slide) = 0;

  // How many moves the phone asked for since the last call: changes it made itself are not
  // reported back to it.
  virtual int TakeChangesAskedByPhone() = 0;
  // Looks at the show's black screen: true, with the state in `black`, when it differs from the
  // state the phone knows of, which it then becomes. A change the phone is making counts as known.
  virtual bool BlackScreenChanged(bool& black) = 0;
};
