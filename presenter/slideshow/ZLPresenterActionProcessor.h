#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

#include "core/net/Ipv4Address.h"
#include "phone/link/dispatch/PhoneCommandLane.h"
#include "phone/link/dispatch/PhoneFeature.h"
#include "platform/geometry/Rect.h"
#include "platform/log/LogRateLimit.h"
#include "presenter/slideshow/PresentationIdentity.h"
#include "presenter/slideshow/PrimaryScreenGeometry.h"
#include "presenter/slideshow/SlideLibraryWorker.h"
#include "presenter/slideshow/SlideShowEventOwner.h"
#include "presenter/slideshow/WpsLibrary.h"

class CommandPacket;
class PPTEventCallBack;
class ZLJsonPacket;
struct SlidaraContext;

// The phone's slide-show commands (act 4) carried out on PowerPoint through the presentation
// library, and on WPS Office through its own library; the replies and the notices of slide
// changes, show ends and black screens made on the PC. Every library call a command makes runs on
// the one library worker with a time-out. The queries (slide count, current slide, slide-show
// area...) serve other features too. It owns the slide-show event threads (PPTEventCallBack)
// while a show runs. Made on first use by Instance and never destroyed. JSON commands come on the
// phone link's packet worker and run in order on the processor's own command thread, so that an
// application that starts or hangs holds back no other feature's commands; byte commands run on
// the packet worker; the queries may come from any thread.
class ZLPresenterActionProcessor : public PhoneFeature, public SlideShowEventOwner {
 public:
  using LibraryCall = SlideLibraryWorker::Call;
  // Slide-show commands taken and not yet done (the running one among them) while the presentation
  // application is slow; the phone's further ones are dropped until it takes them.
  static constexpr std::size_t kWaitingCommands = 32;

  const char* Name() const override { return "slide show"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnByteCommand(const CommandPacket& packet) override;

  static ZLPresenterActionProcessor* Instance();
  // Tests shorten the library calls' waits and the pauses before a call is tried again.
  void SetLibraryTimingForTesting(SlideLibraryWorker::Timing timing) { worker_.SetTimingForTesting(timing); }
  // Closes the picture viewer's windows before a slide show starts; start-up hands it in. Without
  // one no picture window is closed.
  void SetPictureWindowCloser(std::function<void()> closer);

  int ProcessJsonPacket(const ZLJsonPacket& packet);
  // The pointer bytes 192 to 207: the laser pointer and the spotlight. 0.
  int ProcessBytePacket(const CommandPacket& packet);

  // --- the presenter tools in step with the slide show ---
  // cmd 6: "state" 1 opens the laser pen, 0 (or missing) closes it, anything else does nothing.
  void SetLaserPenState(const ZLJsonPacket& packet);
  // Closes the annotation, the spotlight, the magnifier and the laser pen; the mask stays.
  void ClosePresenterTools();
  // 193 shows, 194 moves, 195 hides the laser pen at a phone position (0..65535 across the
  // primary screen); the other types do nothing.
  void ExecuteLaserPointerAction(int type, int x, int y, int z);
  // Moves the spotlight by twice the phone's amount.
  void ExecuteSpotlightPointerAction(int type, int x, int y);
  void ExecuteSpotlightScaleAction(float scale);

  // A library call on the worker: its result, or -3 when it did not finish within 10 s.
  // `expires` drops the task unrun when the worker reaches it after that time.
  int MSOWaitExecute(LibraryCall call, bool expires) override;
  void MSOPostExecute(LibraryCall call, bool expires);

  // --- the open presentation, cached until the next reset ---
  int GetSlideCount();
  int GetShowSlideCount();
  // The shown slide's position in the running show; negative when no show runs.
  int GetCurrentSlideNum();
  double GetSlideWidth();
  double GetSlideHeight();
  std::string GetPresentationName();
  std::string GetPresentationId();
  bool IsSlideShowing();
  bool IsBlackScreen();
  // The part of the slide-show window the slide covers, in screen pixels. -1, keeping the last
  // area, when there is no slide-show window or the slide size cannot be read.
  int UpdateSlideShowRect();
  // Updates the area and copies it (zeros until one was found). 0.
  int GetSlideShowRect(RECT* rect);
  void ResetCaches();

  // --- slide images for the phone ---
  // Largest side of a slide image, and most sizes in one request.
  static constexpr int kMaxThumbnailSide = 4096;
  static constexpr int kMaxThumbnailSizes = 16;
  struct ThumbnailSize {
    int width = 0;
    int height = 0;
  };
  // Makes the image of one slide at that size through the library worker and waits for it
  // (or the worker's time-out). 1 whatever happened: the caller looks for the file.
  int ExtractSlideThumbnail(int slideNumber, int width, int height);
  // <user temp>/Corvane/<identity>/, made 0700 on first use; empty when it cannot be made.
  std::string GetSlideThumbnailsDirectory();
  // "NNNN_Ww_Hh.jpg".
  static std::string ThumbnailFileName(int slide, int width, int height);
  // Makes one image unless its file exists: from Deckforge's export scaled to the size, else from
  // the library. Every image is written under a temporary name and renamed into place. All
  // extractions of the process take turns.
  static void ExtractSlideThumbnailWithCheckExist(SlidaraContext* context, const std::string& directory, int slide,
                                                  int width, int height);
  // Starts the thumbnail thread for a cmd 17.
  int StartSlideShowWidthExtractThumbnailFile(const ZLJsonPacket& packet);
  // The sizes "width1", "height1", ... of `rect`, at most kMaxThumbnailSizes; a size with both
  // sides 0 or a side outside 0..kMaxThumbnailSide is left out.
  static std::vector<ThumbnailSize> GetThumbnailsRectInfo(int count, const Json::Value& rect);
  // The member as an int; `fallback` when null or not a whole number in the int range.
  static int JsonValue2Int(const Json::Value& value, int fallback, const char* label);

  // --- replies ---
  std::string GenerateOperationResponseJsonString(const ZLJsonPacket& packet, int code, int playAction);
  void SendOperationFeedback(const ZLJsonPacket& packet, int code, int playAction);
  void AsynSendOperationFeedback(const ZLJsonPacket& packet, int code, int playAction);
  void SendPresentationInfo(Ipv4Address peerIp, Ipv4Address localIp, int seq);
  void SendSlideShowInfo(const ZLJsonPacket& packet);

  // 1 PowerPoint holds an open presentation, 2 WPS Office does, 0 none.
  int CheckPptWpsStatus();

  // Cleared when a show ends or stops: a running thumbnail run ends after its current slide.
  void StopThumbnails() override { thumbnailRunning_ = false; }

 private:
  ZLPresenterActionProcessor();
  // Reads the primary screen on the GUI thread, now when this is it, else as soon as it runs.
  void WatchPrimaryScreen();

  // The presentation library's codes for what the processor refuses itself: an argument outside
  // what the deck holds, and a step while no show runs.
  static constexpr int kBadArgument = -1;
  static constexpr int kNoShowRunning = -4;

  // Command steps.
  void StartSlideShow(const ZLJsonPacket& packet);
  void StopSlideShow(const ZLJsonPacket& packet);
  void GotoNextSlide(const ZLJsonPacket& packet);
  void GotoPrevSlide(const ZLJsonPacket& packet);
  void GotoSlide(const ZLJsonPacket& packet);
  void SetBlackScreen(const ZLJsonPacket& packet);
  void StartWps(const ZLJsonPacket& packet);
  void ExtractSlideThumbnailsThread(const ZLJsonPacket& packet, unsigned run);
  // Makes one slide in every size, unless the run was stopped; false when it was.
  bool ExtractSlideInSizes(int slide, const std::vector<ThumbnailSize>& sizes);
  void StopWps(const ZLJsonPacket& packet);
  void Step(const ZLJsonPacket& packet, int (*move)(SlidaraContext*), const char* name);

  // Where the presenter tools and the picture windows keep in step with the slide show.
  void ClosePictureWindows();
  void RaiseOverlays();
  void SetAnnotationPage(int slide) override;
  void AnnotationPageFollowsSlide();
  void EndScreenAnnotation() override;

  // What the slide-show event threads ask besides.
  void SendToPhone(const Json::Value& notice) override;
  int TakeChangesAskedByPhone() override { return phoneChanges_.exchange(0); }
  bool BlackScreenChanged(bool& black) override;

  // A text export of the library (file name, full path) through the worker; empty on failure.
  std::string LibraryText(int (*read)(SlidaraContext*, char*, int));
  // The slide-show settings through the worker: range type, count and, when `slides` is given, the
  // slides as [first, last] or a custom show's list. The library's result.
  int ReadShowSettings(int& rangeType, int& count, std::vector<int>* slides);
  void Reply(const ZLJsonPacket& packet, const std::string& json);

  SlidaraContext* context_ = nullptr;
  WpsLibrary wps_;
  SlideLibraryWorker worker_;
  PresentationIdentity identities_;

  std::atomic<int> slideCount_{-999};
  std::atomic<int> showSlideCount_{-999};
  std::atomic<double> slideWidth_{-1.111};
  std::atomic<double> slideHeight_{-1.111};
  std::mutex cacheMutex_;
  std::string fileName_;
  std::string presentationId_;
  std::string thumbnailDirectory_;
  std::mutex identityMutex_;
  std::mutex viewStateMutex_;
  std::mutex areaMutex_;
  std::mutex thumbnailDirectoryMutex_;
  RECT area_;

  std::atomic<bool> thumbnailRunning_{false};
  // Counts the thumbnail runs: only the latest run clears the flag when it ends, so an older run
  // that ends late does not stop a newer one.
  std::atomic<unsigned> thumbnailRun_{0};
  // The phone's own moves whose change the event thread has not yet taken.
  std::atomic<int> phoneChanges_{0};
  std::atomic<bool> callbackRegistered_{false};
  // The black-screen state the phone knows of. Held across the phone's own change, so the watcher
  // never reads the screen before that change and compares after it.
  std::mutex blackStateMutex_;
  bool lastBlackState_ = false;
  std::mutex callbackMutex_;
  std::shared_ptr<PPTEventCallBack> callback_;
  std::mutex closerMutex_;
  std::function<void()> pictureWindowCloser_;
  PrimaryScreenGeometry primaryScreen_;
  // The phone streams pointer and scale packets as fast as a finger moves: each stream's lines
  // are rationed to one a second, with the count of those left out.
  platform::LogRateLimit spotlightMoveLog_{1, std::chrono::seconds(1)};
  platform::LogRateLimit spotlightScaleLog_{1, std::chrono::seconds(1)};
  platform::LogRateLimit droppedPointerLog_{1, std::chrono::seconds(1)};
  platform::LogRateLimit laserLog_{1, std::chrono::seconds(1)};
  // Last: its thread ends before anything the commands use goes.
  PhoneCommandLane commands_{Name(), kWaitingCommands};
};
