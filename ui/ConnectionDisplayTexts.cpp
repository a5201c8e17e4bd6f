#include "ui/ConnectionDisplayTexts.h"

#include <QCoreApplication>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"

QString GetDisplayComputerName() {
  return QString::fromStdWString(Singleton<ApplicationSetting>::Instance()->GetDeviceName()).remove(' ');
}

QString GetDisplayPassword() {
  const QString password = QString::fromStdWString(Singleton<ApplicationSetting>::Instance()->GetPassword()).remove(' ');
  return password.isEmpty() ? QCoreApplication::translate("QObject", "No Password") : password;
}
