#include <gtest/gtest.h>

#include <iterator>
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

// ---- Every text as the program must show it, byte for byte ---------------------------

struct TextRow {
  TextName Name;
  const char* German;
  const char* English;
};
struct HelpRow {
  int Row;
  const char* German;
  const char* English;
};

const TextRow AllTexts[] = {
    {TxtTitle1, "Positionsmessung auf Mondfotos mit zwei Bezugsobjekten",
     "Position measurement on photos of the moon with two reference objects"},
    {TxtTitle2, "durch Anpassung von Kreisen",
     "by adjustment with circles"},
    {TxtObserverPrompt, "Name des Beobachters",
     "Observer's name"},
    {TxtLocationPrompt, "Name des Beobachtungsortes",
     "Name of location"},
    {TxtLatitudePrompt, "geogr. Breite des Beobachtungsortes in Grad",
     "geogr. latitude of the location in degrees"},
    {TxtLongitudePrompt, "geogr. L\xE4nge des Beobachtungsortes in Grad (>0: \xF6stl. von Greenwich)",
     "geogr. longitude of the location in degrees (>0: east of Greenwich)"},
    {TxtDayPrompt, "Tag",
     "Day"},
    {TxtMonthPrompt, "Monat",
     "Month"},
    {TxtYearPrompt, "Jahr",
     "Year"},
    {TxtTimePrompt, "Uhrzeit (UT in hh.mm)",
     "Time (UT in hh.mm)"},
    {TxtRef1KindPrompt, "Bezugsobjekt 1: Planet oder Stern (p/s) ?",
     "Reference object 1: planet or star (p/s) ?"},
    {TxtRef2KindPrompt, "Bezugsobjekt 2: Planet oder Stern (p/s) ?",
     "Reference object 2: planet or star (p/s) ?"},
    {TxtPicturePrompt, "Name des Bildes (mit Extension)",
     "Name of the picture (incl. extension)"},
    {TxtSizePrompt, "Gr\xF6\xDF" "e (1(gro\xDF),2,4,8 (sehr klein))",
     "Size (1(large),2,4,8(very small))"},
    {TxtOffsetXPrompt, "hor. Pixelposition des Bildes",
     "hor. pixel position of the picture"},
    {TxtOffsetYPrompt, "vert. Pixelposition des Bildes",
     "vert. pixel position of the picture"},
    {TxtHintAdjust, " Anpassung des Kreises an ",
     " Adjustment of the circle to "},
    {TxtMoon, "Mond",
     "moon"},
    {TxtHintKeys, " mit Cursor- und Bild-Tasten, \"Return\": Best\xE4tigung, \"Esc\": Abbruch",
     " with cursor and page keys, \"Return\": confirmation, \"Esc\": break"},
    {TxtHelpKey, " F1: Hilfe",
     " F1: Help"},
    {TxtAlphaMoon, " aMond =",
     " aMoon ="},
    {TxtDeltaMoon, " dMond =",
     " dMoon ="},
    {TxtPixel, "Pixel",
     "pixel"},
};
const char* const GermanIntroduction[16] = {
    "Das Programm erm\xF6glicht es, die Positionen des Mondes und zweier Bezugsobjekte (Planeten/Sterne) auszumessen. Dazu k\xF6nnen",
    "auf dem Bildschirm Kreise an die entsprechende Objekte angepasst werden. Das Bild muss im unkomprimierten Windows-Bitmap-Format",
    "(.BMP) oder im jpg-Format vorliegen.",
    "",
    "Bedienung:                     - Cursortasten:    Verschieben des Kreises,",
    "                               - Bildtasten:      Ver\xE4nderung der Kreisgr\xF6\xDF" "e,",
    "                               - \"+\"/\"-\":         Ver\xE4nderung der Schrittweite,",
    "                               - \"l\"/\"r\"/\"u\"/\"d\": Verschieben des Bildes,",
    "                               - Eingabetaste:    \xDC" "bernahme des Ergebnisses (und Auswertung der Messung),",
    "                               - \"Esc\":           Abbruch der Bildauswertung,",
    "                               - \"F1\":            Bedienungshinweise.",
    "",
    "Das Programm berechnet die Koordinaten von Planeten selbstst\xE4ndig. Es kennt au\xDF" "erdem die Koordinaten der hellsten",
    "Bezugssterne (Aldebaran, Castor, Pollux, Regulus und Antares). Die Position anderer Bezugssterne muss eingegeben",
    "werden. Mit Hilfe dieser Daten berechnet es die topozentrische Position des Mondes und speichert die Messergebnisse",
    "in einer Datei.",
};
const char* const EnglishIntroduction[16] = {
    "This program makes it possible to measure the position of the moon with respect to the reference objects.  Thereto,",
    "circles can be adjusted to the respective objects on the picture. The picture file must be in the uncompressed",
    "Windows bitmap format (.BMP) or in the jpg-format.",
    "",
    "Operation:                     - Cursor keys:     shift of the circle,",
    "                               - Page keys:       change of the radius of the circle,",
    "                               - \"+\"/\"-\":         change of the step width,",
    "                               - \"l\"/\"r\"/\"u\"/\"d\": shift of the picture,",
    "                               - \"Return\":        confirmation of the result (and evaluation),",
    "                               - \"Esc\":           break,",
    "                               - \"F1\":            Hints for operation.",
    "",
    "The ephemerides of the planets are calculated by the program. Additionally, the program knows the positions of the",
    "brightest reference stars (Aldebaran, Castor, Pollux, Regulus und Antares). The positions of other reference stars must be",
    "given. On the base of these data the program calculates the topocentric position of the moon and saves the measurements",
    "into a result file.",
};
const HelpRow AllHelp[] = {
    {2, "Bedienungshinweise",
     "Hints for operation"},
    {3, "==================",
     "==================="},
    {5, "     \"<-\": Kreis um eine Schrittweite nach links",
     "     \"<-\": Circle one step to the left"},
    {6, "     \"->\": Kreis um eine Schrittweite nach rechts",
     "     \"->\": Circle one step to the right"},
    {7, "      \"^\": Kreis um eine Schrittweite nach oben",
     "      \"^\": Circle one step up"},
    {8, "      \"v\": Kreis um eine Schrittweite nach unten",
     "      \"v\": Circle one step down"},
    {9, "      \"+\": Verdopplung der Schrittweite",
     "      \"+\": Doubling of the step width"},
    {10, "      \"-\": Halbierung  der Schrittweite",
     "      \"-\": Bisection of the step width"},
    {11, "      \"l\": Verschiebung des Bildes nach links",
     "      \"l\": Left shift of the picture"},
    {12, "      \"r\": Verschiebung des Bildes nach rechts",
     "      \"r\": Right shift of the picture"},
    {13, "      \"u\": Verschiebung des Bildes nach oben",
     "      \"u\": Up shift of the picture"},
    {14, "      \"d\": Verschiebung des Bildes nach unten",
     "      \"d\": Down shift of the picture"},
    {16, "      \"s\": Speicherung des Bildes",
     "      \"s\": Saving of the picture"},
    {17, "    \"Esc\": R\xFC" "ckkehr zur Eingabe",
     "    \"Esc\": Back to data input"},
    {18, " \"Ctrl C\": Abbruch des Programms",
     " \"Ctrl C\": Break of the program"},
};


TEST_F(TextsTest, EveryEntryInBothLanguagesAsGiven) {
  for (const TextRow& row : AllTexts) {
    EXPECT_EQ(TxtIn(row.Name, German), row.German) << "entry " << row.Name;
    EXPECT_EQ(TxtIn(row.Name, English), row.English) << "entry " << row.Name;
  }
  EXPECT_EQ(std::size(AllTexts), std::size_t{TextNameCount} - 1) << "all but TxtHintDone";
}

TEST(Introduction, EveryLineInBothLanguagesAsGiven) {
  const auto& german = IntroductionLines(German);
  const auto& english = IntroductionLines(English);
  ASSERT_EQ(german.size(), 16u);
  ASSERT_EQ(english.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(german[i], GermanIntroduction[i]) << "German line " << i + 1;
    EXPECT_EQ(english[i], EnglishIntroduction[i]) << "English line " << i + 1;
  }
}

TEST(Help, EveryRowInBothLanguagesAsGiven) {
  const auto& german = HelpLines(German);
  const auto& english = HelpLines(English);
  ASSERT_EQ(german.size(), std::size(AllHelp));
  ASSERT_EQ(english.size(), std::size(AllHelp));
  for (std::size_t i = 0; i < std::size(AllHelp); ++i) {
    EXPECT_EQ(german[i].Row, AllHelp[i].Row);
    EXPECT_EQ(german[i].Text, AllHelp[i].German) << "row " << AllHelp[i].Row;
    EXPECT_EQ(english[i].Row, AllHelp[i].Row);
    EXPECT_EQ(english[i].Text, AllHelp[i].English) << "row " << AllHelp[i].Row;
  }
}

}  // namespace
