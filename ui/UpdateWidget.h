#pragma once

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

// The body of the "Check Update" dialog: runs the update check while it is built, then offers
// "Install" (which asks the elevated service to install the prepared update), says the program
// is up to date, or says the check failed, which a check still running when the wait ends counts
// as (a later dialog reads its result). The button rejects the dialog only while it checks. GUI
// thread only.
class UpdateWidget : public QWidget {
  Q_OBJECT

 public:
  // Hands byte commands to the elevated service; start-up sets the program's one sender.
  using ServiceSender = std::function<void(const std::vector<uint8_t>& command)>;

  explicit UpdateWidget(QWidget* parent);

  static void SetServiceSender(ServiceSender sender);
  // The check is looked at ten times, this far apart; tests shorten the pause.
  static constexpr std::chrono::milliseconds kPollInterval{500};
  static void SetPollIntervalForTesting(std::chrono::milliseconds interval);
  void RequestServiceUpdate();

 signals:
  void okClicked();
  void cancleClicked();

 private slots:
  void onPushButtonPressed();

 private:
  enum State { kChecking = 0, kUpdateAvailable = 1, kUpToDate = 2, kCheckFailed = 3 };

  void BuildForm();
  void CheckUpdate();
  void ShowState();
  static State StateOf(int result);

  State state_ = kChecking;
  QLabel* labelText_ = nullptr;
  QPushButton* pushButton_ = nullptr;
};
