// InputDialog: the modal line input dialog behind every question of platefit: a prompt,
// an edit field holding the offered value (whole text selected), OK (Return) and
// Cancel (Esc), which ends the program at once. Caption "Eingabe" and Cancel button
// "Abbruch" (DialogLanguage German) or "Input" and "Cancel". The main window's timer
// keeps ticking while it is open.
// This header shows no window-toolkit type.
#pragma once

#include <string>
#include <vector>

// The dialog form (its class is known to the window layer and to tests only); made by
// CreateWindows (MainWindow).
class InputDialogForm;
extern InputDialogForm* InputForm;

// Shows the dialog with value in the edit field; value := the edit text when the dialog
// closes by OK, Return or the window system (an emptied field gives an empty value). A
// text longer than LongestAnswer (terminal/ConsoleTerminal) is refused in the message box
// and the dialog comes again with value.
// Cancel ends the program; where a test hook stands in for that (SetEndProgramHook),
// the dialog closes and value is the edit text as well. Typed characters outside the
// Windows code page arrive as '?'.
void ReadText(const std::string& prompt, std::string& value);
// Names for the file dialog of ReadFileName: {"Bilder", {"*.jpg", "*.bmp"}}; the
// patterns are matched without regard to case.
struct FileNameFilter {
  std::string Name;                   // code-page text
  std::vector<std::string> Patterns;  // shell patterns
};
// ReadText with a "…" button beside the field (Tab, then Space; or a click) that opens
// the file dialog in the current folder, showing the files that filters match (and, as
// its last choice, all files); the chosen name replaces the field's text, relative to
// the current folder when the file lies below it, else absolute. A name that the
// Windows code page cannot hold is not taken: a message says so and the field keeps its
// text. Everything else as ReadText.
void ReadFileName(const std::string& prompt, std::string& value,
                  const std::vector<FileNameFilter>& filters);
// ReadText on the one-character text of ch; ch := its last character, unchanged when
// the answer is empty.
void ReadChar(const std::string& prompt, char& ch);
// True while a question of ReadText is under way (until its dialog's modal loop has
// ended, also after the dialog was hidden).
bool QuestionUnderWay();
