#pragma once

// The start benchmark's anchor programs: the benchmark program itself, started with one of the
// arguments below, as a Qt application on the same display that shows a window of the main window's
// size, listens on the phone's port and then idles, as the main program does once started.
//  - "--bare-window": an empty window drawn on raster surfaces only, as the main program's are;
//  - "--bare-gl-window": the same with Qt's defaults, which set up OpenGL for every window;
//  - "--same-widgets-window": on raster surfaces, the main panel's own controls (its form) under the
//    program's style sheet, with a blank square where the program draws its QR code: the window a
//    plain Qt program with the same widgets shows, without the program's own start-up around it.
class StartAnchorWindow {
 public:
  static constexpr char kBare[] = "--bare-window";
  static constexpr char kBareGl[] = "--bare-gl-window";
  static constexpr char kSameWidgets[] = "--same-widgets-window";
  // The main window's size on a screen of 1920 x 1080 at scale 1.
  static constexpr int kWidth = 654;
  static constexpr int kHeight = 502;

  // Whether `argument` names an anchor.
  static bool Named(const char* argument);
  // Runs the anchor that `argv[1]` names until it is ended; 1 when the port cannot be taken.
  static int Run(int argc, char** argv);
};
