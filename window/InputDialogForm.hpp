// The input dialog form: Label1 (prompt), Edit (answer), OKBtn (default), EscBtn
// (cancel, ends the program), and FileBtn ("…" beside Edit, hidden unless a question
// asks for a file name; it opens the file dialog). It tells its owner what happened
// through the reports handed in when it is made (MainWindow sets that up) and calls
// nothing of the program, so the form knows nothing of the main window.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

class QKeyEvent;

// What the dialog tells its owner; an empty one is not told.
struct InputDialogEvents {
  std::function<void()> Cancelled;  // Cancel and Esc
  // An answer cannot be taken (a chosen file name that cannot be passed on, a text too
  // long): the message for a box (code-page text).
  std::function<void(const std::string&)> AnswerRefused;
};

class InputDialogForm : public QDialog {
 public:
  // parent: the main window, over whose client area the dialog is centred.
  InputDialogForm(QWidget* parent, InputDialogEvents events);

  // Focus into Edit, its whole text selected.
  void Naechster();
  // Cancel button or Esc: Cancelled (the owner ends the program at once).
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
  const InputDialogEvents Events;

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
