#include "ui/CorvaneMessageBoxNoBorderLine.h"

CorvaneMessageBoxNoBorderLine::CorvaneMessageBoxNoBorderLine(QWidget* centreOn, QWidget* body, const QString& title)
    : CorvaneMessageBoxBase(centreOn, body, title, false) {}
