#include "core/gui/InterfaceFonts.h"

#include <QFont>
#include <QString>

namespace {

// Installed by scripts/install-deps.sh (fonts-wqy-microhei).
constexpr char kCjkInterfaceFamily[] = "WenQuanYi Micro Hei";

}  // namespace

void SubstituteInterfaceFonts() {
  for (const QString& family : {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑")}) {
    QFont::insertSubstitution(family, QString::fromLatin1(kCjkInterfaceFamily));
  }
}
