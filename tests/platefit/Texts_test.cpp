#include <gtest/gtest.h>

#include <string>

#include "platefit/Texts.hpp"

namespace {

class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTexts(); }
};

struct TextCase {
  TextName Name;
  int Language;
  const char* Expected;  // Windows code page, escapes for the bytes above 127
};

// Every entry with a letter outside ASCII, and ASCII ones whose blanks matter.
const TextCase Cases[] = {
    {TxtLongitudePrompt, German,
     "geogr. L\xE4nge des Beobachtungsortes in Grad (>0: \xF6stl. von Greenwich)"},
    {TxtLongitudePrompt, English,
     "geogr. longitude of the location in degrees (>0: east of Greenwich)"},
    {TxtSizePrompt, German, "Gr\xF6\xDF" "e (1(gro\xDF),2,4,8 (sehr klein))"},
    {TxtSizePrompt, English, "Size (1(large),2,4,8(very small))"},
    {TxtHintKeys, German,
     " mit Cursor- und Bild-Tasten, \"Return\": Best\xE4tigung, \"Esc\": Abbruch"},
    {TxtHintKeys, English, " with cursor and page keys, \"Return\": confirmation, \"Esc\": break"},
    {TxtHintAdjust, German, " Anpassung des Kreises an "},
    {TxtHintAdjust, English, " Adjustment of the circle to "},
    {TxtTitle1, German, "Positionsmessung auf Mondfotos mit zwei Bezugsobjekten"},
    {TxtTitle1, English, "Position measurement on photos of the moon with two reference objects"},
    {TxtRef2KindPrompt, German, "Bezugsobjekt 2: Planet oder Stern (p/s) ?"},
    {TxtObserverPrompt, English, "Observer's name"},
    {TxtMoon, German, "Mond"},
    {TxtMoon, English, "moon"},
    {TxtHelpKey, German, " F1: Hilfe"},
    {TxtAlphaMoon, German, " aMond ="},
    {TxtDeltaMoon, English, " dMoon ="},
    {TxtPixel, German, "Pixel"},
    {TxtPixel, English, "pixel"},
};

TEST_F(TextsTest, EntriesAreByteExactInBothLanguages) {
  for (const TextCase& c : Cases) {
    EXPECT_EQ(TxtIn(c.Name, c.Language), c.Expected) << "entry " << c.Name << " language "
                                                    << c.Language;
  }
}

TEST_F(TextsTest, EveryEntryIsFilledInBothLanguages) {
  for (int name = 0; name < TextNameCount; ++name) {
    EXPECT_FALSE(TxtIn(static_cast<TextName>(name), German).empty()) << name;
    EXPECT_FALSE(TxtIn(static_cast<TextName>(name), English).empty()) << name;
  }
}

TEST_F(TextsTest, HintDoneCoversTheKeyHintWith128Characters) {
  const std::string german = TxtIn(TxtHintDone, German);
  const std::string english = TxtIn(TxtHintDone, English);
  EXPECT_EQ(german, " \"s\": Bildspeicherung, \"Esc\": neue Eingabe" + std::string(86, ' '));
  EXPECT_EQ(english, " \"s\": save picture, \"Esc\": new input" + std::string(92, ' '));
  EXPECT_EQ(german.size(), 128u);
  EXPECT_EQ(english.size(), 128u);
}

TEST(Introduction, LinesInTheCodePageWithTheirColumns) {
  const auto& german = IntroductionLines(German);
  const auto& english = IntroductionLines(English);
  ASSERT_EQ(german.size(), 16u);
  ASSERT_EQ(english.size(), 16u);
  EXPECT_EQ(german[0],
            "Das Programm erm\xF6glicht es, die Positionen des Mondes und zweier Bezugsobjekte "
            "(Planeten/Sterne) auszumessen. Dazu k\xF6nnen");
  EXPECT_EQ(german[5], std::string(31, ' ') + "- Bildtasten:      Ver\xE4nderung der Kreisgr\xF6\xDF" "e,");
  EXPECT_EQ(german[8], std::string(31, ' ') +
                           "- Eingabetaste:    \xDC" "bernahme des Ergebnisses (und Auswertung der "
                           "Messung),");
  EXPECT_EQ(german[12], "Das Programm berechnet die Koordinaten von Planeten selbstst\xE4ndig. Es "
                        "kennt au\xDF" "erdem die Koordinaten der hellsten");
  EXPECT_EQ(english[0], "This program makes it possible to measure the position of the moon with "
                        "respect to the reference objects.  Thereto,");
  EXPECT_EQ(english[7], std::string(31, ' ') + "- \"l\"/\"r\"/\"u\"/\"d\": shift of the picture,");
  EXPECT_EQ(english[15], "into a result file.");
  for (int empty : {3, 11}) {
    EXPECT_EQ(german[empty], "");
    EXPECT_EQ(english[empty], "");
  }
  // The key column starts at the same place in every operation line.
  for (int line = 4; line <= 10; ++line) {
    EXPECT_EQ(german[line].substr(31, 2), "- ") << line;
    EXPECT_EQ(english[line].substr(31, 2), "- ") << line;
  }
}

TEST(Help, RowsAndTextsInBothLanguages) {
  const auto& german = HelpLines(German);
  const auto& english = HelpLines(English);
  ASSERT_EQ(german.size(), 15u);
  ASSERT_EQ(english.size(), 15u);
  const int rows[15] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18};
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(german[i].Row, rows[i]);
    EXPECT_EQ(english[i].Row, rows[i]);
  }
  EXPECT_EQ(german[0].Text, "Bedienungshinweise");
  EXPECT_EQ(german[1].Text, std::string(18, '='));
  EXPECT_EQ(english[1].Text, std::string(19, '='));
  EXPECT_EQ(german[7].Text, "      \"-\": Halbierung  der Schrittweite");
  EXPECT_EQ(german[13].Text, "    \"Esc\": R\xFC" "ckkehr zur Eingabe");
  EXPECT_EQ(english[2].Text, "     \"<-\": Circle one step to the left");
  EXPECT_EQ(english[14].Text, " \"Ctrl C\": Break of the program");
}

}  // namespace
