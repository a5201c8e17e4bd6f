#pragma once

#include <string>

class NetworkListening;

// The start-up and exit steps of the main program that main calls one by one, in its order.
// Main thread only.
class CorvaneInitHelper {
 public:
  static void InitResourceBundle();
  static void LoadMachineCode();
  static void InitApplicationSetting();
  // Reports the distribution channel of "app-package.json" beside the program (and a first start).
  static void FirstOpenCheck();
  static void InitHotspotController();
  static void InitVnController();
  static void InitVeskCameraController();
  static void InitHttp();
  // Joins the features to the phone link; false when two claim the same command.
  static bool InitPhoneFeatures();
  // Opens the phone's servers through `listening`; a port that cannot be opened is told to the
  // user and start-up goes on, `listening` trying the servers that did not start again.
  static void InitNetwork(NetworkListening& listening);
  static void StopClients();
  // What draws stops before what it draws with goes: the phone's commands are carried out no
  // more, every tool the phone started ends with its windows and threads (as when the phone
  // leaves), the screen mask too, and the GUI thread does what that left queued for it.
  static void StopDrawing();
  static void UnInitHttp();

  // Once a day, the maker's other programs that are installed on this PC go to analytics.
  static void ReportInstalledProducts();
  // True when the product key of the maker has a sub-key of exactly this name.
  static bool IsProductInstalled(const std::string& name);

  // The channel of the installation: "distribution_tag" of "app-package.json", or "development".
  static std::string ReadDistributionChannel();
};
