#pragma once

#include "ui/CorvaneMessageBoxBase.h"

// The dialog frame with a blue line under the title row.
class CorvaneMessageBox : public CorvaneMessageBoxBase {
  Q_OBJECT

 public:
  CorvaneMessageBox(QWidget* centreOn, QWidget* body, const QString& title);
};
