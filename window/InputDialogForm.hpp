// The input dialog form: Label1 (prompt), Edit (answer), OKBtn (default), EscBtn
// (cancel, ends the program), and FileBtn ("…" beside Edit, hidden unless a question
// asks for a file name; it opens the file dialog). What it needs of the program around
// it is handed in when it is made (MainWindow sets that up), so the form knows nothing
// of the main window.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

class QKeyEvent;

// What the dialog calls in the program around it.
struct InputDialogCalls {
  std::function<void()> EndProgram;       // Cancel and Esc
  std::function<bool()> InsideTimerTick;  // a tick of the main window's timer is under way
  std::function<void()> TimerTick;        // one tick of that timer
  std::function<void(const std::string&)> ErrorMessage;  // a message box (code-page text)
};

class InputDialogForm : public QDialog {
 public:
  // parent: the main window, over whose client area the dialog is centred.
  InputDialogForm(QWidget* parent, InputDialogCalls calls);

  // Focus into Edit, its whole text selected.
  void Naechster();
  // Cancel button or Esc: ends the program at once.
  void EscBtnClick();
  // "…" button: the file dialog (not the platform's own) in the current folder, showing
  // the names that FileFilters match; the chosen name goes into Edit, relative to the
  // current folder when it lies below it, else absolute. A name that the code page cannot
  // hold leaves Edit as it was, after a message.
  void FileBtnClick();

  // Runs once the dialog is shown and active, inside its modal loop; empty: none.
  static void SetShownHook(std::function<void(InputDialogForm&)> hook);

  QLabel* Label1;
  QLineEdit* Edit;
  QPushButton* OKBtn;
  QPushButton* EscBtn;
  QPushButton* FileBtn;
  QStringList FileFilters;  // the file dialog's filters, "Pictures (*.jpg *.bmp)"
  const InputDialogCalls Calls;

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
