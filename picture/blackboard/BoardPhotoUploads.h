#pragma once

#include <functional>
#include <memory>
#include <string>

#include "picture/blackboard/CoursewareInfo.h"

// The cloud uploads a board photo window asks for, made one after the other on a thread of their
// own; each outcome reaches the board photo viewer. Made, used and ended by the window's thread.
// Start-up binds the maker of the cloud drive's once, before the first window; unbound, a window
// has none.
class BoardPhotoUploads {
 public:
  using Maker = std::function<std::unique_ptr<BoardPhotoUploads>()>;

  virtual ~BoardPhotoUploads() = default;

  static void BindMaker(Maker maker);
  // A window's uploads; null when no maker was bound.
  static std::unique_ptr<BoardPhotoUploads> Make();

  // Queues the upload of the photo at `path` into the courseware `info` names; false when it
  // cannot be queued (full, or ended).
  virtual bool Add(const CoursewareInfo& info, const std::wstring& path) = 0;
  // Drops the queued uploads and abandons the one under way within a moment.
  virtual void End() = 0;
};
