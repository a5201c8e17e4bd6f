#pragma once

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "tests/support/OffscreenApp.h"

#include <cstdlib>

// What the tests of the board camera's windows share: the settings file, the program's modal
// boxes answered, and screenshots kept for a person to look at.
namespace board_camera_windows {

namespace fs = std::filesystem;
using corvane::test::PumpUntil;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline fs::path ConfigFile() { return fs::path(GetConfigDirectoryA()) / "config.ini"; }

// The board colour the settings start with.
inline void StoreBoardColor(const std::string& color) {
  fs::create_directories(GetConfigDirectoryA());
  std::ofstream(ConfigFile(), std::ios::trunc) << "[GENERAL]\nBoardColor=" << color << "\n";
  Singleton<ApplicationSetting>::Instance()->Init();
}

template <class T>
inline T* Find(QWidget* parent, const QString& name) {
  return parent->findChild<T*>(name);
}

// The shown button with `text`, else a hidden one.
inline QPushButton* ButtonWithText(QWidget* parent, const QString& text) {
  QPushButton* found = nullptr;
  for (QPushButton* button : parent->findChildren<QPushButton*>()) {
    if (button->text() != text) continue;
    if (button->isVisible()) return button;
    found = found != nullptr ? found : button;
  }
  return found;
}

// The process's application on the headless platform, made by the fixture.
class TestApplication {
 public:
  TestApplication() { corvane::test::OffscreenApp(); }
};

// Answers the next modal box, if one comes up before Disarm: a message box with `standard`, the
// program's own boxes with the button named `buttonName`. Its labels' text is kept.
class ModalAnswer {
 public:
  void Arm(QMessageBox::StandardButton standard, const char* buttonName = "okButton") {
    QTimer::singleShot(0, [state = state_, standard, buttonName] {
      if (!PumpUntil([&] { return QApplication::activeModalWidget() != nullptr || !state->armed; }) ||
          !state->armed) {
        return;
      }
      QWidget* box = QApplication::activeModalWidget();
      state->seen = true;
      for (QLabel* label : box->findChildren<QLabel*>()) state->text += label->text();
      if (auto* message = qobject_cast<QMessageBox*>(box)) {
        message->button(standard)->click();
      } else if (auto* answer = box->findChild<QPushButton*>(buttonName)) {
        answer->click();
      } else {
        box->close();
      }
    });
  }
  // No box came: the answer is not waited for any more.
  void Disarm() {
    state_->armed = false;
    QCoreApplication::processEvents();
  }
  bool Seen() const { return state_->seen; }
  const QString& Text() const { return state_->text; }

 private:
  struct State {
    QString text;
    bool seen = false;
    bool armed = true;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Each shot is saved for a person to look at.
inline void SaveShot(QWidget& widget, const std::string& name) {
  const fs::path folder = fs::path(CORVANE_BINARY_DIR) / "tests" / "screenshots" / "board-camera";
  fs::create_directories(folder);
  EXPECT_TRUE(widget.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
}

}  // namespace board_camera_windows
