#include "ui/ConnectionSettingWidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <utility>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "platform/log/Log.h"
#include "ui/ConnectionDisplayTexts.h"
#include "ui/LineEdit.h"

namespace {

constexpr char kConnectionContext[] = "ConnectionSetting";

QLabel* MakeFieldLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setStyleSheet("font: 14px \"微软雅黑\"; color: rgb(189, 190, 191);");
  return label;
}

QLineEdit* MakeField(const char* name, QWidget* parent) {
  auto* field = new LineEdit(parent);
  field->setObjectName(name);
  field->setMinimumHeight(33);
  field->setMaxLength(ConnectionSettingWidget::kMaxLength);
  field->setStyleSheet(
      "background-color: white; border: 1px solid rgb(223, 224, 224); color: rgb(34, 34, 34); font: 12px;");
  return field;
}

QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setMinimumSize(75, 24);
  button->setProperty("stylesheet", 1);
  return button;
}

}  // namespace

ConnectionSettingWidget::ConnectionSettingWidget(std::function<void()> passwordChanged, QWidget* parent)
    : QWidget(parent), passwordChanged_(std::move(passwordChanged)) {
  setObjectName(kConnectionContext);
  resize(430, 155);
  setMinimumSize(430, 125);
  // The box's body is one dark surface: the colour is the widget's own, not each label's box.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#ConnectionSetting { background-color:rgb(55, 56, 59); }");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(20, 23, 20, 18);
  grid->setHorizontalSpacing(22);
  grid->setVerticalSpacing(18);
  grid->setColumnStretch(1, 1);

  QLabel* nameLabel =
      MakeFieldLabel("label_6", QCoreApplication::translate("ConnectionSetting", "Computer Name"), this);
  lineEditComputerName_ = MakeField("lineEditComputerName", this);
  nameLabel->setBuddy(lineEditComputerName_);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(lineEditComputerName_, 0, 1);
  QLabel* passwordLabel = MakeFieldLabel("label_7", QCoreApplication::translate("ConnectionSetting", "Password"), this);
  lineEditPassword_ = MakeField("lineEditPassword", this);
  passwordLabel->setBuddy(lineEditPassword_);
  grid->addWidget(passwordLabel, 1, 0);
  grid->addWidget(lineEditPassword_, 1, 1);

  auto* row = new QHBoxLayout;
  row->addStretch();
  emptyComputerNameHint_ =
      new QLabel(QCoreApplication::translate("ConnectionSetting", "Computer name cannot be empty"), this);
  emptyComputerNameHint_->setObjectName("emptyComputerNameHint");
  emptyComputerNameHint_->setStyleSheet("color: rgb(216, 25, 48); font: 12px;");
  row->addWidget(emptyComputerNameHint_);
  row->addSpacing(8);
  okButton_ = MakeButton("okButton", QCoreApplication::translate("ConnectionSetting", "OK"), this);
  row->addWidget(okButton_);
  row->addSpacing(20);
  QPushButton* cancelButton =
      MakeButton("cancelButton", QCoreApplication::translate("ConnectionSetting", "Cancel"), this);
  row->addWidget(cancelButton);
  grid->addLayout(row, 2, 0, 1, 2);
  setTabOrder(lineEditComputerName_, lineEditPassword_);
  setTabOrder(lineEditPassword_, okButton_);
  setTabOrder(okButton_, cancelButton);

  lineEditComputerName_->setText(GetDisplayComputerName());
  lineEditPassword_->setText(QString::fromStdWString(Singleton<ApplicationSetting>::Instance()->GetPassword()));
  lineEditPassword_->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]+"), lineEditPassword_));
  emptyComputerNameHint_->hide();
  connect(lineEditComputerName_, &QLineEdit::textChanged, this, &ConnectionSettingWidget::onComputerNameEdited);
  connect(okButton_, &QPushButton::clicked, this, &ConnectionSettingWidget::onOkClicked);
  connect(cancelButton, &QPushButton::clicked, this, &ConnectionSettingWidget::cancleClicked);
}

QString ConnectionSettingWidget::EditedName() const { return lineEditComputerName_->text().simplified().remove(' '); }

void ConnectionSettingWidget::onComputerNameEdited(QString name) {
  (void)name;
  const bool empty = EditedName().isEmpty();
  emptyComputerNameHint_->setVisible(empty);
  okButton_->setEnabled(!empty);
}

void ConnectionSettingWidget::onOkClicked() {
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  UserAnalyticsManager* analytics = Singleton<UserAnalyticsManager>::Instance();
  const QString name = EditedName();
  // OK is disabled while the edited name is empty; an empty name is never stored.
  if (!name.isEmpty() && name != GetDisplayComputerName()) {
    analytics->SendConnectModifyComputeName();
    settings->SetDeviceName(name.toStdWString());
    CLOG(INFO) << "computer name changed";
  }
  const QString password = lineEditPassword_->text();
  if (password != QString::fromStdWString(settings->GetPassword()).remove(' ')) {
    analytics->SendConnectModifyConnectedPasswd();
    settings->SetPassword(password.toStdWString());
    CLOG(INFO) << "connection password changed: " << (password.isEmpty() ? "none" : "set");
    if (passwordChanged_) {
      passwordChanged_();
    }
  }
  emit okClicked();
}
