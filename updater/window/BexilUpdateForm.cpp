#include "updater/window/BexilUpdateForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "platform/rtl/ServicesRecord.h"
#include "updater/texts/CharsetFonts.h"
#include "updater/window/UpdaterServices.h"

namespace {

platform::TServicesRecord<TUpdaterServices>& Installed() {
  static platform::TServicesRecord<TUpdaterServices> installed;
  return installed;
}

}  // namespace

void InstallUpdaterServices(TUpdaterServices Services) { Installed().Install(std::move(Services)); }

std::shared_ptr<const TUpdaterServices> UpdaterServices() { return Installed().Get(); }

TBexilUpdateForm::TBexilUpdateForm(TUpdatePayload payload, QWidget* parent)
    : QWidget(parent),
      Memo1(new QPlainTextEdit(this)),
      BtnUpdate(new QPushButton("Update", this)),
      LblProgress(new QLabel(this)),
      sequence_(std::make_unique<TUpdateSequence>(*this, std::move(payload), InstalledFontsCheck())) {
  setObjectName("BexilUpdateForm");
  setWindowTitle("Bexil Update");
  setFixedSize(428, 545);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(0, 0, 312, 545);
  Memo1->setReadOnly(true);
  BtnUpdate->setObjectName("BtnUpdate");
  BtnUpdate->setGeometry(328, 16, 75, 25);
  LblProgress->setObjectName("LblProgress");
  LblProgress->move(334, 72);
  LblProgress->adjustSize();
  QObject::connect(BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdateClick(); });
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TBexilUpdateForm::~TBexilUpdateForm() {
  if (!destroyed_) sequence_->Close();
}

void TBexilUpdateForm::FormCreate() { sequence_->Prepare(); }

void TBexilUpdateForm::BtnUpdateClick() {
  sequence_->Update();
  // A close asked for during the update comes now.
  if (closeWaiting_) QTimer::singleShot(0, this, [this] { close(); });
}

void TBexilUpdateForm::AddLog(const std::string& line) {
  Memo1->setPlainText(Memo1->toPlainText() + QString::fromStdString(line) + "\n");
  Memo1->repaint();
}

void TBexilUpdateForm::ClearLog() { Memo1->clear(); }

void TBexilUpdateForm::Progress(int value, int total) {
  if (value == -1) {
    QString caption = LblProgress->text() + ".";
    if (caption.size() > 16) caption.clear();
    LblProgress->setText(caption);
  } else {
    LblProgress->setText(QString::number(value) + " / " + QString::number(total));
  }
  LblProgress->adjustSize();
  repaint();
  QCoreApplication::processEvents();
}

void TBexilUpdateForm::ClearProgress() {
  LblProgress->clear();
  LblProgress->adjustSize();
}

void TBexilUpdateForm::EnableUpdate(bool enabled) { BtnUpdate->setEnabled(enabled); }

void TBexilUpdateForm::SetCaptions(const std::string& window, const std::string& button) {
  setWindowTitle(QString::fromStdString(window));
  BtnUpdate->setText(QString::fromStdString(button));
}

void TBexilUpdateForm::MessageBox(const std::string& text, const std::string& caption) {
  if (const auto services = UpdaterServices(); services->MessageBox) {
    services->MessageBox(text, caption);
    return;
  }
  QMessageBox::information(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
}

void TBexilUpdateForm::PostClose() {
  QTimer::singleShot(0, this, [this] { close(); });
}

void TBexilUpdateForm::closeEvent(QCloseEvent* event) {
  // While an update runs the window waits for its end: its files are still in use.
  if (sequence_->Busy()) {
    closeWaiting_ = true;
    event->ignore();
    return;
  }
  if (!destroyed_) {
    sequence_->Close();
    destroyed_ = true;
  }
  event->accept();
}
