#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

// What the picture windows and the phone's picture handler ask of the programs beside the viewer:
// the whiteboard program, the document-camera program and the cloud drive. Start-up binds the
// program's links once, before the first window and the first phone command (Bind); unbound, every
// call answers as if the program were absent, so the viewer also stands alone.
struct PictureCompanions {
  using Paths = std::vector<std::wstring>;

  // The whiteboard program. A window observes the link while it lives.
  std::function<void()> startObserving = [] {};
  std::function<void()> stopObserving = [] {};
  std::function<bool()> isAvailable = [] { return false; };
  std::function<bool()> handshake = [] { return false; };
  std::function<bool()> isVersion5 = [] { return false; };
  // 0 none, 1 version 3 (one picture a hand-over), 2 version 5.
  std::function<int()> type = [] { return 0; };
  std::function<bool()> isCoursewareUploadSupported = [] { return false; };
  std::function<bool(const std::wstring&)> insertFile = [](const std::wstring&) { return false; };
  std::function<bool(const Paths&)> insertPictures = [](const Paths&) { return false; };
  std::function<bool(const Paths&)> insertBlackboardPictures = [](const Paths&) { return false; };
  // The number the courseware record that answers it will carry.
  std::function<std::uint64_t()> requestToken = [] { return std::uint64_t{0}; };

  // The board photo windows: whether a picture window offers the courseware upload now (none
  // while it loads its pictures), told each time a window turns to another view.
  std::function<void(bool offered)> offerCoursewareUpload = [](bool) {};

  // The document-camera program. `follower` hears every change of whether it takes pictures on
  // its own thread until it is destroyed; the answer is what is known now.
  std::function<bool(QObject* follower, std::function<void(bool)> changed)> followCamera =
      [](QObject*, std::function<void(bool)>) { return false; };
  std::function<bool(const Paths&)> insertIntoCamera = [](const Paths&) { return false; };

  static void Bind(PictureCompanions companions);
  static const PictureCompanions& Bound();
};
