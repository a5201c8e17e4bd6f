#pragma once

#include <QString>

// Copies a picture file over a target the user chose, so that no choice loses a photo: the same
// file (by canonical path) is left alone, and the copy goes into a temporary file beside the target
// that replaces it only when complete, so a failed copy leaves the old target. Any thread.
class PictureFileCopy {
 public:
  enum class Result { kCopied, kSameFile, kFailed };

  // Creates the target's folder with its parents when missing.
  static Result CopyOver(const QString& source, const QString& target);
};
