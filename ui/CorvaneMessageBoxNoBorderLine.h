#pragma once

#include "ui/CorvaneMessageBoxBase.h"

// The dialog frame without a line under the title row.
class CorvaneMessageBoxNoBorderLine : public CorvaneMessageBoxBase {
  Q_OBJECT

 public:
  CorvaneMessageBoxNoBorderLine(QWidget* centreOn, QWidget* body, const QString& title);
};
