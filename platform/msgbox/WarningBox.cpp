#include "platform/msgbox/WarningBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <mutex>

#include "platform/log/Log.h"

namespace platform {
namespace {

std::mutex warningBoxPresenterMutex;
WarningBoxPresenter warningBoxPresenter;

}  // namespace

void ShowWarningBoxAsync(const std::wstring& text, const std::wstring& caption) {
  CLOG(INFO) << "warning box: " << QString::fromStdWString(text).toStdString();
  WarningBoxPresenter current;
  {
    std::lock_guard<std::mutex> lock(warningBoxPresenterMutex);
    current = warningBoxPresenter;
  }
  if (current) {
    current(text, caption);
    return;
  }
  QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (application == nullptr) {
    CLOG(WARNING) << "no widget application to show the warning box on";
    return;
  }
  const QString boxText = QString::fromStdWString(text);
  const QString boxCaption = QString::fromStdWString(caption);
  QMetaObject::invokeMethod(
      application,
      [boxText, boxCaption] {
        auto* box = new QMessageBox(QMessageBox::Warning, boxCaption, boxText, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->show();
      },
      Qt::QueuedConnection);
}

void SetWarningBoxPresenter(WarningBoxPresenter replacement) {
  std::lock_guard<std::mutex> lock(warningBoxPresenterMutex);
  warningBoxPresenter = std::move(replacement);
}

}  // namespace platform
