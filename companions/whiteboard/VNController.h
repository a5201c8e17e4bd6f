#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "companions/AppVersion.h"
#include "companions/whiteboard/VNServerProtocolHandler.h"
#include "core/net/SimpleService.h"
#include "picture/blackboard/CoursewareInfo.h"

// 0 for a null version, 3 for one at or below 3.0.0.0, 5 for a later 5.x, otherwise 0.
int ParseVNMajorVersion(const AppVersion& version);

// The link to the whiteboard program on 127.0.0.1:3123: learns its generation (version 3 or 5) and
// protocol level, and while observed keeps that knowledge fresh (a poll every period) and tells
// the picture viewers when it changes. Reached through Singleton<VNController>::Instance.
//
// Threads: the answer handlers, the timers and the Outward calls run on the link's I/O thread.
// Every other operation may come from any other thread; the synchronous ones block their caller
// for the answer and fail at once on the I/O thread, which alone reads the answers.
class VNController : public SimpleService {
 public:
  // Periods and bounds of the link; tests shorten them.
  struct Timing {
    // Between polls, before a connect is tried again, before request 21 is asked again.
    std::chrono::milliseconds period{6000};
    // A connect retry, or a request-21 retry, is scheduled at most once per guard.
    std::chrono::milliseconds guard{5000};
    long answerWaitMs = 2000;
    long thumbnailWaitMs = 15000;
  };

  // Where the link's news goes; start-up binds them. Each runs on the I/O thread and must not block.
  struct Outward {
    std::function<void(int state)> setVnState;  // 0 none, 1 version 3, 2 version 5
    std::function<void(bool supported)> setCoursewareUploadSupport;
    std::function<void(const CoursewareInfo& info)> receiveCoursewareInfo;
    std::function<void(int page)> slidePage;  // answer 75
    std::function<void()> slideStatus7;       // answer 43
    std::function<void(int state)> remoteState;  // answer 58 nobody asked for
  };

  static constexpr std::uint16_t kPort = 3123;

  VNController();
  VNController(std::uint16_t port, Timing timing);
  ~VNController() override;

  void UseOutward(Outward outward);

  bool Start(int threadCount);
  void StartObserving();
  void StopObserving();

  bool Handshake();
  bool IsVNAvailable();
  bool IsVN5();
  // 0 without a whiteboard program, 1 for version 3, 2 for version 5.
  int GetVNType();
  int GetVNMajorVersion();
  // 0 none, 1 below 2.0.0.0, 2 at or above.
  int GetProtocolLevel();
  bool IsCoursewareUploadSupported();
  AppVersion GetProtocolVersion();
  AppVersion GetWhiteboardVersion();

  // Sends, then waits for answer `answerId`; its record lands in `out`.
  bool SendAndWaitResponse(int answerId, const std::function<bool()>& send, std::any& out, long waitMs);

  // Operations of the whiteboard program.
  bool QueryVNVersion(AppVersion& version);
  bool QuerySize(int& width, int& height);
  bool QuerySlideSum(int& count);
  bool QueryCurrentSlide(int& slide);
  bool GenerateThumbnail(std::string& fileId, std::wstring& path, int width, int height, int firstSlide,
                         int lastSlide);
  bool GenerateFirstSlideThumbnail(std::string& fileId, std::wstring& path);
  void GetThumbnailPath(std::wstring& path);
  std::string GetThumbnailFileId();
  bool InsertFile(const std::wstring& path);
  bool InsertPictures(const std::vector<std::wstring>& paths);
  bool InsertBlackboardPictures(const std::vector<std::wstring>& paths);
  bool GoToSlideV5(int slide);
  bool SendRequest41V5();
  bool SendRequest42V5();
  bool SendRequest73();
  bool SendRequest74();
  // Asks for the cloud token (answer 83) before an upload; the request's number, counted from 1.
  // The answer reaches receiveCoursewareInfo carrying that number, and only when the request went
  // out on the link and the program answers it on the same connection: an answer 83 beyond the
  // requests sent is dropped.
  std::uint64_t RequestToken();

  // Quiz commands of the phone's remote.
  int QueryRemoteState();
  bool QueryQuizState(int& state, int& version);
  bool QueryStudents(std::vector<StudentInfo>& students);
  bool QuerySolutions(int mode, int index, std::vector<SolutionInfo>& solutions);
  bool QueryMax(int& max);
  bool SendRequest321(int mode);
  bool SendRequest322(int mode);
  bool SendRequest323(int mode, int first, int second);
  bool SendRequest324(int mode);
  bool SendRequest333(int mode, int index, const std::string& answer);
  bool SendRequest334(int mode);
  bool SendRequest341(int mode, int subMode, int index);
  bool SendRequest342(int mode, int subMode);
  bool SendRequest343(int mode, int id);
  // The phone's remote state (0 to 6) and quiz version.
  void GetRemoteState(int& state, int& version);

 protected:
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnError() override;
  void OnReceive(int id, const std::string& payload) override;

 private:
  using Handler = std::function<void(const std::any& payload)>;

  void RegisterHandler(int id, Handler handler);
  void CallHandler(int id, const std::any& payload);
  void Reset();
  void SendGreeting();
  // A query: request `request` with `body`, the record of answer `answer` in `out`.
  template <class T>
  bool Query(int request, const std::string& body, int answer, long waitMs, const char* timeoutText, T& out);
  // A command allowed only for the given major (0: any known one).
  bool SendGated(int request, bool onlyVersion5, const std::string& body = std::string());
  bool InsertPicturesAs(int request, const std::vector<std::wstring>& paths);
  void GetVersions(AppVersion& whiteboard, AppVersion& protocol);

  void OnProtocolVersion(const std::any& payload);
  void OnActiveParam(const std::any& payload);
  void OnAvailability(const std::any& payload);
  void OnRemoteState(const std::any& payload);
  void OnCoursewareState(const std::any& payload);
  void OnCoursewareInfo(const std::any& payload);
  void OnPollTimer();
  void EmitStateIfChanged();
  void EmitCoursewareUploadSupportIfChanged();
  // True, and the time kept, when `last` lies at least one guard back.
  bool GuardPassed(std::chrono::steady_clock::time_point& last);
  Outward CopyOutward();

  const Timing timing_;

  std::mutex outwardMutex_;
  Outward outward_;

  std::mutex handlersMutex_;
  std::map<int, Handler> handlers_;

  std::atomic<int> observers_{0};
  std::atomic<bool> handshaken_{false};
  std::atomic<bool> stateChanged_{true};
  std::atomic<bool> coursewareDirty_{true};

  std::mutex versionMutex_;
  AppVersion protocolVersion_;    // version lock
  AppVersion whiteboardVersion_;  // version lock

  std::mutex coursewareMutex_;
  bool uploadSupported_ = false;  // courseware lock

  std::mutex thumbnailMutex_;
  std::wstring thumbnailPath_;  // thumbnail lock
  std::string fileId_;          // thumbnail lock

  // Token requests written on the current connection and not answered yet, oldest first: the
  // program answers them in order.
  std::mutex tokenMutex_;
  std::uint64_t lastTokenRequest_ = 0;           // token lock
  std::deque<std::uint64_t> tokenRequests_;      // token lock

  std::mutex timersMutex_;
  bool polling_ = false;                                  // timers lock
  std::chrono::steady_clock::time_point lastRetry_{};     // timers lock
  std::chrono::steady_clock::time_point lastAskAgain_{};  // timers lock
};
