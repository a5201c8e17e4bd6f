#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SDLMediaDisplayImpl;

// The full-screen window on which a mirrored phone screen is shown: decoded YUV 4:2:0 frames are
// fitted to the screen on black, optionally turned, with a close and a minimise button in the
// bottom-left corner; or, instead of video, one fixed text. Each owner holds its own display.
// Any thread may call it; the window itself lives on the SDL thread (SDLMessageThread), and the
// close and shown callbacks run on that thread's callback thread.
class SDLMediaDisplay {
 public:
  SDLMediaDisplay();
  // Closes the window when it is open.
  ~SDLMediaDisplay();

  SDLMediaDisplay(const SDLMediaDisplay&) = delete;
  SDLMediaDisplay& operator=(const SDLMediaDisplay&) = delete;

  // Run after the user closed the window with its close button.
  void SetCloseCallback(std::function<void()> callback);
  // Run once per opening, when the window is first shown.
  void SetShownCallback(std::function<void()> callback);
  // Opens the window hidden; it shows with the first frame or text. True when it is open (also
  // when it was open already); false when it could not be made within 10 s.
  bool OpenWindow();
  // Copies the frame for the SDL thread and returns; that thread draws the newest frame. Frames
  // that are malformed are dropped and logged; frames while closed or in text mode are ignored.
  void DisplayYUVFrame(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v, int vPitch,
                       int width, int height);
  // Enters text mode and shows the unsupported-operation text; the arguments are not used.
  void ShowUnsupportedText(const std::string& url, float position);
  // Leaves text mode; the previous value. The text stays until the next frame replaces it.
  bool LeaveTextMode();
  bool IsShown() const;
  // 0, 90, 180 or 270 degrees, for the next renders.
  void SetRotation(int degrees);
  // Closes the window and frees what it used; returns once that is done (at most 10 s).
  void Close();
  // Frames replaced before they were drawn, since construction.
  uint64_t SkippedFrames() const;

  // The unsupported-operation text of a language type (0 English, 1 and 2 Chinese).
  static std::string UnsupportedText(int languageType);

 private:
  std::shared_ptr<SDLMediaDisplayImpl> impl_;
};
