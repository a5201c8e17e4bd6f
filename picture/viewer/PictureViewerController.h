#pragma once

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <boost/thread/recursive_mutex.hpp>
#include <string>
#include <vector>

#include "picture/decoding/PictureDecoder.h"
#include "picture/decoding/WideStringMetaType.h"
#include "presenter/annotation/PenBacklog.h"

class HistoryPictureWindow;
class PictureWindow;

// The picture viewer's windows: the rest of the program drives the picture window that shows the
// phone's photos through it. Each window operation takes the lock and emits one signal that reaches
// the window's slot on the GUI thread; what needs the window's answer (or makes a window) runs on
// the GUI thread while the caller waits: for what the phone is answered on, however long a busy GUI
// thread takes (false only when the program ends first), rather than drop what the teacher asked
// for; for the whiteboard program's list, at most GuiThreadCall::kLimit for it to begin. The GUI
// thread never takes the lock (a worker may hold it while it waits for the GUI thread): what the
// GUI thread calls here is lock-free. The phone's pen events go through a PenBacklog, so that a
// flood of them never buries the GUI thread. Colours are 0x00BBGGRR. Reached through
// Singleton<PictureViewerController>::Instance; any thread.
class PictureViewerController : public QObject {
  Q_OBJECT

 public:
  PictureViewerController();

  // Replaces any picture window by a new one laid out from `layout` (one digit a cell). False when
  // no window could be made.
  bool InitMultiPicture(const std::string& layout, unsigned color, unsigned width, bool retain);
  // The phone is to show a picture in cell `position`: the grid comes to the front, where the
  // picture goes once it is decoded (SetPicture). False without a picture window and for a cell it
  // lacks.
  bool ShowGridCell(unsigned position);
  // Puts `photo`, decoded from `path`, into cell `position` (and the full view when that shows the
  // cell). Whether the picture shows: false without a picture window, for a cell it lacks and for
  // no photo (a picture that cannot be decoded or is refused).
  bool SetPicture(unsigned position, const std::wstring& path, PictureDecoder::Photo photo);
  bool OpenFullPicture(unsigned position);
  void CloseFullPictureViewer();
  // Closes the windows and gives the screen annotation back.
  void ClosePictureViewer();
  void MoveMagnifyPosition(float ratio, int x, int y);
  void Page(unsigned position);
  void RotatePicture(unsigned position, int angle);
  void SetPrice(unsigned position, int medal);
  // `kind` 1 (multi-picture page) or 2 (full picture); other kinds do nothing.
  void AnnotationEnable(int kind, unsigned color, bool enable);
  void AnnotationDown(int kind, int x, int y);
  void AnnotationMove(int kind, int x, int y);
  void AnnotationUp(int kind, int x, int y);
  bool AnnotationColor(unsigned color);
  bool AnnotationUndoRedo(int step);
  bool AnnotationClear();
  // The phone's request for a picture of the history window: the file to decode for it, off the
  // GUI thread, before ShowHistoryPicture shows it. Not asked (request 0) without a window, for a
  // position outside its list and when the program ends first.
  struct HistoryPage {
    HistoryPictureWindow* window = nullptr;
    unsigned request = 0;
    unsigned position = 0;
    std::wstring path;
  };
  // Replaces any window by a history window paging through `fileNames` (bare names from the phone
  // are looked up in its receive folder) and asks for `position`. Nothing changes for an empty
  // list.
  HistoryPage InitHistoryPictureViewer(const std::vector<std::wstring>& fileNames, unsigned position, unsigned color,
                                       unsigned width, bool retain);
  HistoryPage SetHistoryPictureWindowPosition(unsigned position);
  // Whether the page's `photo` shows: false when the window is gone or has been asked for another
  // page since and for a missing picture.
  bool ShowHistoryPicture(const HistoryPage& page, PictureDecoder::Photo photo);
  // The files the open window (picture or history window) shows, for the whiteboard program; empty
  // without a window or when the GUI thread did not get to it in time.
  std::vector<std::wstring> GetPicturesInsertToVN();
  // Deletes the picture window (on the GUI thread). Lock-free.
  void DestroyPictureWindows();
  // Forgets every preview thumbnail (the phone that sent the pictures is gone).
  void ClearThumbnailCache();
  // What the whiteboard program can take (0 none, 1 version 3, 2 version 5), for the insert buttons.
  void SetVnState(int state);
  // The picture window or the history window, whichever alone exists, else null. Lock-free.
  PictureWindow* GetActivePictureWindow() const;

 signals:
  void initMultiPicture(QByteArray layout, unsigned color, unsigned width, bool retain);
  void openFullPicture(unsigned position);
  void closeFullPictureViewer();
  void moveMagnifyPosition(float ratio, int x, int y);
  void rotatePicture(unsigned position, int angle);
  void page(unsigned position);
  void setPrice(unsigned position, int price);
  void annotationDown(int x, int y);
  void annotationUp(int x, int y);
  void annotationMove(int x, int y);
  void annotationEnable(bool bEnable, unsigned penColor);
  void annotationColor(unsigned color);
  void annotationUndoRedo(int step);
  void annotationClear();
  void vnstateChanged(int state);
  void minimize();

 public slots:
  void HideScreenAnnotation();
  void ShowScreenAnnotation();

 private:
  void ConnectPictureWindow(PictureWindow* window);
  void DestroyWindow(PictureWindow* window);
  // With the lock held: emits a pen signal when the backlog lets `event` go on.
  void SendPen(PenBacklog::Event event, int kind, int x, int y);

  std::atomic<PictureWindow*> pictureWindow_{nullptr};
  std::atomic<HistoryPictureWindow*> historyWindow_{nullptr};
  boost::recursive_mutex lock_;
  PenBacklog penBacklog_;
};
