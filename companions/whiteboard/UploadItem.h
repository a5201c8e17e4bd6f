#pragma once

#include <string>
#include <utility>

#include "picture/blackboard/CoursewareInfo.h"

// One picture to upload to the cloud drive and attach to the whiteboard program's open slide: the
// courseware answer's three texts (the token is a secret: never logged) and the picture's path.
struct UploadItem {
  UploadItem() = default;
  UploadItem(const CoursewareInfo& info, std::wstring path)
      : coursewareId(info.remoteId), slideId(info.slideId), token(info.token), picturePath(std::move(path)) {}

  std::string coursewareId;
  std::string slideId;
  std::string token;
  std::wstring picturePath;
};
