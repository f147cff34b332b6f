// Texts: the texts platefit shows in German and English, the start screen with its
// introduction, and the key help of the fitting screen.
// Every text is in the Windows Western code page (umlauts and the degree sign as single bytes).
#pragma once

#include <array>
#include <string>
#include <vector>

// Names of the texts that exist in both languages.
enum TextName {
  TxtTitle1,
  TxtTitle2,
  TxtObserverPrompt,
  TxtLocationPrompt,
  TxtLatitudePrompt,
  TxtLongitudePrompt,
  TxtDayPrompt,
  TxtMonthPrompt,
  TxtYearPrompt,
  TxtTimePrompt,
  TxtRef1KindPrompt,
  TxtRef2KindPrompt,
  TxtPicturePrompt,
  TxtSizePrompt,
  TxtOffsetXPrompt,
  TxtOffsetYPrompt,
  TxtHintAdjust,
  TxtMoon,
  TxtHintKeys,
  TxtHintDone,
  TxtHelpKey,
  TxtAlphaMoon,
  TxtDeltaMoon,
  TxtPixel,
  TextNameCount
};

constexpr int German = 1;
constexpr int English = 2;

// The table: column 0 German, column 1 English. Empty until SetTexts.
struct TextsState {
  std::array<std::array<std::string, 2>, TextNameCount> Table;
};
extern TextsState Texts;

void SetTexts();
// The text in the given language (German = 1, anything else English).
const std::string& TxtIn(TextName name, int language);
// The text in the current Language of the program.
const std::string& Txt(TextName name);

// The lines of the start screen's introduction; an empty text for an empty line.
const std::vector<std::string>& IntroductionLines(int language);

struct HelpLine {
  int Row;  // text bottom edge at Row x CharHeight
  std::string Text;
};
const std::vector<HelpLine>& HelpLines(int language);

// Start screen: the title lines and the introduction in the current language.
void ShowIntroduction();
// The key help over the whole window; the fitting redraws the picture when the pause ends.
void ShowHelp();
