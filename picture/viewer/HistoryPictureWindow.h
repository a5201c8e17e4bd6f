#pragma once

#include <boost/noncopyable.hpp>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "picture/viewer/PictureWindow.h"

// Pictures the phone sent earlier, paged one at a time: each keeps the rotation and the praise
// medal it was given, so that paging away and back shows it as it was left. The phone opens it
// (act 11 cmd 11) and moves it (cmd 12) through PictureViewerController; what the teacher does on
// the PC is told to the phone. Made without parent on the GUI thread by the widget factory; the
// controller owns it. GUI thread.
class HistoryPictureWindow : public PictureWindow, private boost::noncopyable {
  Q_OBJECT

 public:
  // A relative name is a name the phone sent: it is looked up in the connected phone's receive
  // folder, and one that would leave it shows as missing. An absolute path (from the PC) is kept.
  explicit HistoryPictureWindow(const std::vector<std::wstring>& fileNames);
  // The path the window pages to for the name `fileName`. Any thread.
  static std::wstring EntryPath(const std::wstring& fileName);

  // The phone's commands: Init shows the window and asks for the picture at `position`,
  // AskPosition asks for another. The number of the request, 0 (nothing changes) for a position
  // outside the list, and in `path` the file whose photo, decoded off the GUI thread, ShowAsked
  // takes; paging goes on from the position asked for meanwhile.
  unsigned Init(unsigned position, unsigned penColor, unsigned penWidth, bool retain, std::wstring& path);
  unsigned AskPosition(unsigned position, std::wstring& path);
  // Shows `photo` for the request `request` of `position`: whether it shows; nothing when a later
  // page was asked for since, by the teacher or the phone.
  std::optional<bool> ShowAsked(unsigned request, unsigned position, PictureDecoder::Photo photo);

  void OnRotatePicture(unsigned position, int angle) override;
  void OnSetPrice(unsigned position, int price) override;
  int PictureCount() const override;
  int CurrentPosition() const override;
  std::wstring FileNameAt(int index) const override;
  int AngleAt(int index) const override;
  std::wstring CurrentFileName() const override;
  bool IsPagingEnabled() const override;

 protected slots:
  void OnRotateButtonClicked() override;
  void OnPreviousButtonClicked() override;
  void OnNextButtonClicked() override;
  void OnPageChanged(int row) override;

 private:
  struct Entry {
    std::wstring path;
    int angle = 0;
    int medal = -1;
  };

  // The request for `position`, as AskPosition, without the thumbnail of the page left.
  unsigned Ask(unsigned position, std::wstring& path);
  // Shows `photo` for `position`, one of the list. False, with the position moved, when the
  // picture's file is gone or the picture cannot be shown.
  bool ShowPosition(unsigned position, PictureDecoder::Photo photo);
  // The teacher's paging: the picture is decoded on the decoding thread and shown when it is done,
  // then the phone is told the position, with whether it shows unless `reportShown` is false.
  void PageTo(unsigned position, bool reportShown);
  // Where paging goes on from: the page asked for last, until it shows.
  int PagingPosition() const;

  std::vector<Entry> entries_;
  std::atomic<int> currentIndex_{0};
  // Counts the pages shown or asked for, so that a page decoded after a later one was asked for is
  // dropped; the page asked for last, 0 when it shows.
  unsigned pageRequests_ = 0;
  unsigned pendingPosition_ = 0;
};
