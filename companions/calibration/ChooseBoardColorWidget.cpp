#include "companions/calibration/ChooseBoardColorWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "companions/boardcamera/BoardCameraFont.h"
#include "companions/boardcamera/CameraUtils.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "picture/image/ImageEnhancementUtils.h"
#include "platform/log/Log.h"

namespace {

constexpr int kBlackMode = 1;
constexpr int kGreenMode = 2;

}  // namespace

ChooseBoardColorWidget::ChooseBoardColorWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  BuildInterface();
  QMetaObject::connectSlotsByName(this);
  Choose(Singleton<ApplicationSetting>::Instance()->GetBoardColor() == blackName_);
  Singleton<ImageEnhancementUtils>::Instance()->ReInit(EnhancementMode());
}

void ChooseBoardColorWidget::BuildInterface() {
  resize(400, 248);
  setWindowTitle(tr("ChooseBoardColor"));
  auto* title = new QLabel(tr("Please select color"), this);
  // The whole width, centred: the Latin fall-back face does not fit the text into the 221 pixels
  // the Chinese face needs.
  title->setGeometry(0, 40, 400, 31);
  title->setFont(BoardCameraFont(18));
  title->setAlignment(Qt::AlignCenter);
  auto* row = new QWidget(this);
  row->setGeometry(0, 80, 401, 167);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->addItem(new QSpacerItem(158, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  auto* column = new QVBoxLayout();
  column->setSpacing(0);
  greenBox_ = new QCheckBox(tr("  Green"), row);
  greenBox_->setObjectName(QStringLiteral("GreenColorCheckBox"));
  blackBox_ = new QCheckBox(tr("  Black"), row);
  blackBox_->setObjectName(QStringLiteral("BlackColorCheckBox"));
  for (QCheckBox* box : {greenBox_, blackBox_}) box->setFont(BoardCameraFont(9, true));
  auto* confirm = new QPushButton(tr("Confirm"), row);
  confirm->setObjectName(QStringLiteral("ConfirmButton"));
  column->addWidget(greenBox_, 1);
  column->addWidget(blackBox_, 1);
  column->addStretch(9);
  column->addWidget(confirm, 1);
  rowLayout->addLayout(column);
  rowLayout->addItem(new QSpacerItem(158, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void ChooseBoardColorWidget::Choose(bool black) {
  black_ = black;
  green_ = !black;
  blackBox_->setChecked(black_);
  greenBox_->setChecked(green_);
}

int ChooseBoardColorWidget::EnhancementMode() const { return black_ ? kBlackMode : kGreenMode; }

void ChooseBoardColorWidget::on_BlackColorCheckBox_clicked(bool checked) { Choose(checked); }

void ChooseBoardColorWidget::on_GreenColorCheckBox_clicked(bool checked) { Choose(!checked); }

void ChooseBoardColorWidget::on_ConfirmButton_clicked() {
  Singleton<ImageEnhancementUtils>::Instance()->ReInit(EnhancementMode());
  const std::wstring& chosen = black_ ? blackName_ : greenName_;
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  if (settings->GetBoardColor() != chosen) {
    settings->SetBoardColor(chosen);
    CLOG(INFO) << "Save board color " << QString::fromStdWString(chosen).toStdString();
  }
  const int hue = black_ ? 1 : 0;
  CLOG(INFO) << "board color is: " << hue;
  Singleton<CameraUtils>::Instance()->SetBoardColor(hue);
  if (QMessageBox::information(this, tr("Information"), tr("Setting successfully"), QMessageBox::Ok) ==
      QMessageBox::Ok) {
    close();
  }
}
