#include "ui/CorvaneMessageBox.h"

CorvaneMessageBox::CorvaneMessageBox(QWidget* centreOn, QWidget* body, const QString& title)
    : CorvaneMessageBoxBase(centreOn, body, title, true) {}
