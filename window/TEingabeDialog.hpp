// The input dialog form: Label1 (prompt), Edit (answer), OKBtn (default), EscBtn
// (cancel, ends the program).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class QKeyEvent;

#include "window/Eingabe.hpp"

class TEingabeDialog : public QDialog {
 public:
  TEingabeDialog(QWidget* parent);

  // Focus into Edit, its whole text selected.
  void Naechster();
  // Cancel button or Esc: ends the program at once.
  void EscBtnClick();

  QLabel* Label1;
  QLineEdit* Edit;
  QPushButton* OKBtn;
  QPushButton* EscBtn;

  static constexpr int DesignHeight = 167;

 private:
  void RunShownHook();
  bool HookPending = false;  // the test hook waits for the dialog to become active

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
};
