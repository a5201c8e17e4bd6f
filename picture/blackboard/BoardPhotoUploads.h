#pragma once

#include <string>

#include "picture/blackboard/CoursewareInfo.h"

// The cloud uploads a board photo window asks for, made one after the other on a thread of their
// own; each outcome reaches the board photo viewer. Made, used and ended by the window's thread.
class BoardPhotoUploads {
 public:
  virtual ~BoardPhotoUploads() = default;

  // Queues the upload of the photo at `path` into the courseware `info` names; false when it
  // cannot be queued (full, or ended).
  virtual bool Add(const CoursewareInfo& info, const std::wstring& path) = 0;
  // Drops the queued uploads and abandons the one under way within a moment.
  virtual void End() = 0;
};
