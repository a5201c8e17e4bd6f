#include "ui/TavixCopyRightLabel.h"

TavixCopyRightLabel::TavixCopyRightLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}
