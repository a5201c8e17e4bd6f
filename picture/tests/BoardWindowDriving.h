#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "picture/blackboard/UploadMessageBox.h"
#include "picture/viewer/PictureWindow.h"
#include "picture/viewer/PictureWindowToolBar.h"
#include "picture/viewer/PictureWindowToolButton.h"
#include "platform/text/TextCodec.h"

// What a teacher does with the board photo window, for the tests that drive it: photos of one
// colour, clicks on its bars, answers to its file dialog. GUI thread.
namespace corvane::test::board {

inline QByteArray Sha256(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.u8string()));
  return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                        : QByteArray();
}

// A JPEG of one colour named `name` (UTF-8) in `folder`; its path as the board camera hands it over.
inline std::wstring Photo(const std::filesystem::path& folder, const std::string& name, QColor colour,
                          QSize size = QSize(64, 48)) {
  QImage photo(size, QImage::Format_RGB32);
  photo.fill(colour);
  const std::filesystem::path path = folder / std::filesystem::u8path(name);
  EXPECT_TRUE(photo.save(QString::fromStdString(path.u8string()), "JPG")) << name;
  return platform::TextCodec::PathToWide(path);
}

inline void Click(PictureWindowToolBar* bar) {
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->LastToolButton(), nullptr);
  bar->LastToolButton()->click();
}

// The button of `bar` with this caption.
inline void ClickCaption(PictureWindowToolBar* bar, const char* caption) {
  for (QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
    if (button->text() == QLatin1String(caption)) {
      button->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << caption;
}

inline void ClickPage(PictureWindow* window, const char* caption) { ClickCaption(window->PageBar(), caption); }

inline void ClickTool(PictureWindow* window, const char* caption) { ClickCaption(window->ToolsBar(), caption); }

// The first visible top-level widget of type T, else null.
template <class T>
T* Visible() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<T*>(widget); found != nullptr && found->isVisible()) {
      return found;
    }
  }
  return nullptr;
}

// Calls `answer` with the first visible T once it shows, from the event loop the dialog runs.
template <class T>
void WhenShown(std::function<void(T*)> answer) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    if (T* shown = Visible<T>()) {
      poll->stop();
      poll->deleteLater();
      answer(shown);
    }
  });
  poll->start(10);
}

// Answers the next file dialog with `target` (none: cancelled), as the teacher would, and
// confirms replacing an existing file; `proposed` gets the file the dialog offered.
inline void AnswerSaveDialog(const QString& target, QString* proposed) {
  WhenShown<QFileDialog>([target, proposed](QFileDialog* dialog) {
    *proposed = dialog->selectedFiles().value(0);
    if (target.isEmpty()) {
      dialog->reject();
      return;
    }
    if (QFileInfo::exists(target)) {
      WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    }
    // Typed whole into the name field, as a teacher may: choosing it would move the dialog to the
    // target's folder, whose listing, read on a thread of the dialog's own, puts the proposed name
    // back each time it comes in. The dialog may still put its name back once as the listing of its
    // own folder comes: the path is typed again until the dialog holds it, and only then accepted.
    QLineEdit* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (field == nullptr) {
      ADD_FAILURE() << "the file dialog has no name field";
      dialog->reject();
      return;
    }
    field->setText(target);
    auto* named = new QTimer(dialog);
    QObject::connect(named, &QTimer::timeout, [dialog, named, target, field] {
      if (QFileInfo(dialog->selectedFiles().value(0)) != QFileInfo(target)) {
        field->setText(target);
        return;
      }
      named->stop();
      QMetaObject::invokeMethod(dialog, "accept");
    });
    named->start(10);
  });
}

// Every upload message box, shown or hidden, until it deleted itself.
inline std::vector<QPointer<UploadMessageBox>> UploadBoxes() {
  std::vector<QPointer<UploadMessageBox>> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<UploadMessageBox*>(widget)) {
      boxes.emplace_back(box);
    }
  }
  return boxes;
}

}  // namespace corvane::test::board
