#pragma once
// BexilUpdate's one window on Qt Widgets: the log, the update button and the progress label;
// it is the host of the update's steps.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "updater/model/UpdateSequence.h"

class TBexilUpdateForm : public QWidget, public TUpdateHost {
public:
  explicit TBexilUpdateForm(TUpdatePayload payload, QWidget* parent = nullptr);
  ~TBexilUpdateForm() override;

  // The window's creation: connects and prepares (FormCreate).
  void FormCreate();
  void BtnUpdateClick();

  QPlainTextEdit* Memo1;
  QPushButton* BtnUpdate;
  QLabel* LblProgress;
  TUpdateSequence& Sequence() { return *sequence_; }

  // TUpdateHost
  void AddLog(const std::string& line) override;
  void ClearLog() override;
  void Progress(int value, int total) override;
  void ClearProgress() override;
  void EnableUpdate(bool enabled) override;
  void SetCaptions(const std::string& window, const std::string& button) override;
  void MessageBox(const std::string& text, const std::string& caption) override;
  void PostClose() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  std::unique_ptr<TUpdateSequence> sequence_;
  bool closeWaiting_ = false;
  bool destroyed_ = false;
};
