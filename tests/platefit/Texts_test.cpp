/*
 * Compares the program's fixed texts with expected bytes in both languages, then checks the
 * lengths and columns that screen drawing relies on. A text is fetched by entry and language with
 * TxtIn, while the start screen and the two blocks of help come as lists of lines. The first tests
 * pin wording and rows; the TextLayout tests compare texts only with each other, so they go on
 * guarding alignment when a wording and its expected copy change together. Nothing is drawn and
 * the tests share no changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platefit/Texts.hpp"

namespace {

// One expected text for one entry in one language. Two rows for the same entry are independent, so
// an entry may be listed in a single language.
struct TextCase {
  TextName Name;
  Language Lang;
  const char* Expected;  // Windows code page, escapes for the bytes above 127
};

// Every entry with a letter outside ASCII, and ASCII ones whose blanks matter.
const TextCase Cases[] = {
    {TxtLongitudePrompt, Language::German,
     "geogr. L\xE4nge des Beobachtungsortes in Grad (>0: \xF6stl. von Greenwich)"},
    {TxtLongitudePrompt, Language::English,
     "geogr. longitude of the location in degrees (>0: east of Greenwich)"},
    {TxtSizePrompt, Language::German, "Gr\xF6\xDF" "e (1(gro\xDF),2,4,8 (sehr klein))"},
    {TxtSizePrompt, Language::English, "Size (1(large),2,4,8(very small))"},
    {TxtHintKeys, Language::German,
     " mit Cursor- und Bild-Tasten, \"Return\": Best\xE4tigung, \"Esc\": Abbruch"},
    {TxtHintKeys, Language::English, " with cursor and page keys, \"Return\": confirmation, \"Esc\": break"},
    {TxtHintAdjust, Language::German, " Anpassung des Kreises an "},
    {TxtHintAdjust, Language::English, " Adjustment of the circle to "},
    {TxtTitle1, Language::German, "Positionsmessung auf Mondfotos mit zwei Bezugsobjekten"},
    {TxtTitle1, Language::English, "Position measurement on photos of the moon with two reference objects"},
    {TxtRef2KindPrompt, Language::German, "Bezugsobjekt 2: Planet oder Stern (p/s) ?"},
    {TxtObserverPrompt, Language::English, "Observer's name"},
    {TxtMoon, Language::German, "Mond"},
    {TxtMoon, Language::English, "moon"},
    {TxtHelpKey, Language::German, " F1: Hilfe"},
    {TxtAlphaMoon, Language::German, " aMond ="},
    {TxtDeltaMoon, Language::English, " dMoon ="},
    {TxtPixel, Language::German, "Pixel"},
    {TxtPixel, Language::English, "pixel"},
    // The English session shows no German word.
    {TxtRaPrompt, Language::German, "Rektaszension von "},
    {TxtRaPrompt, Language::English, "Right ascension of "},
    {TxtDecPrompt, Language::English, "Declination of "},
    {TxtScaleLabel, Language::German, "==> Ma\xDFstab ="},
    {TxtScaleLabel, Language::English, "==> scale ="},
    {TxtAnd, Language::English, " and "},
    {TxtListMoon, Language::German, "Mond"},
    {TxtListMoon, Language::English, "Moon"},
    {TxtPaused, Language::English, " Paused: any key goes on "},
    {TxtLongitudeRange, Language::German, "Die L\xE4nge muss zwischen -180\xB0 und +360\xB0 liegen."},
};

// The comparison is byte for byte, so a lost leading blank or a letter in another encoding fails.
// The message gives the entry as its number in TextName.
TEST(Texts, EntriesAreByteExactInBothLanguages) {
  for (const TextCase& c : Cases) {
    EXPECT_EQ(TxtIn(c.Name, c.Lang), c.Expected) << "entry " << c.Name << " language "
                                                << int(c.Lang);
  }
}

// Walks the numbers 0 to TextNameCount - 1 and casts each to an entry, which needs the entries to
// be numbered without gaps and TextNameCount to stay behind the last one. It catches an added
// entry that has a text in one language only.
TEST(Texts, EveryEntryIsFilledInBothLanguages) {
  for (int name = 0; name < TextNameCount; ++name) {
    EXPECT_FALSE(TxtIn(static_cast<TextName>(name), Language::German).empty()) << name;
    EXPECT_FALSE(TxtIn(static_cast<TextName>(name), Language::English).empty()) << name;
  }
}

TEST(Texts, HintDoneCoversTheKeyHintWith128Characters) {
  const std::string german = TxtIn(TxtHintDone, Language::German);
  const std::string english = TxtIn(TxtHintDone, Language::English);
  // The visible German part has 42 characters and the English one 36, so 86 and 92 blanks bring
  // both to 128. Whoever rewords a hint must change its count of blanks too; the blanks overwrite
  // the rest of the longer hint below.
  EXPECT_EQ(german, " \"s\": Bildspeicherung, \"Esc\": neue Eingabe" + std::string(86, ' '));
  EXPECT_EQ(english, " \"s\": save picture, \"Esc\": new input" + std::string(92, ' '));
  EXPECT_EQ(german.size(), 128u);
  EXPECT_EQ(english.size(), 128u);
}

TEST(Introduction, LinesInTheCodePageWithTheirColumns) {
  const auto& german = IntroductionLines(Language::German);
  const auto& english = IntroductionLines(Language::English);
  // The assertions end the test on a wrong count, so the fixed indices below, up to 15, cannot run
  // past the end of a list.
  ASSERT_EQ(german.size(), 16u);
  ASSERT_EQ(english.size(), 16u);
  EXPECT_EQ(german[0],
            "Das Programm erm\xF6glicht es, die Positionen des Mondes und zweier Bezugsobjekte "
            "(Planeten/Sterne) auszumessen. Dazu k\xF6nnen");
  // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
  // and the "e" would be one. The same holds for the "b" after \xDC and the "c" after \xFC
  // elsewhere.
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
    // substr throws if a line is shorter than 31 characters, so a line cut too short fails the
    // test as well.
    EXPECT_EQ(german[line].substr(31, 2), "- ") << line;
    EXPECT_EQ(english[line].substr(31, 2), "- ") << line;
  }
}

TEST(Help, RowsAndTextsInBothLanguages) {
  const auto& german = HelpLines(Language::German);
  const auto& english = HelpLines(Language::English);
  ASSERT_EQ(german.size(), 17u);
  ASSERT_EQ(english.size(), 17u);
  // Row 4 stays free below the underlined title. From index 2 on, the row is the index plus 3:
  // index 2 is on row 5 and index 16 on row 19.
  const int rows[17] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(german[i].Row, rows[i]);
    EXPECT_EQ(english[i].Row, rows[i]);
  }
  EXPECT_EQ(german[0].Text, "Bedienungshinweise");
  // "Bedienungshinweise" has 18 letters, and the underline must have as many characters. The
  // English underline has 19 for its own title.
  EXPECT_EQ(german[1].Text, std::string(18, '='));
  EXPECT_EQ(english[1].Text, std::string(19, '='));
  // The two blanks before "der" belong to the expected text.
  EXPECT_EQ(german[7].Text, "      \"-\": Halbierung  der Schrittweite");
  // The centre key's row fills the empty row between the picture's shifts and saving.
  EXPECT_EQ(german[12].Text, "      \"c\": Kreis auf die Mitte des Objekts setzen");
  EXPECT_EQ(english[12].Text, "      \"c\": Circle centred on its object");
  EXPECT_EQ(german[14].Text, "    \"Esc\": R\xFC" "ckkehr zur Eingabe");
  EXPECT_EQ(english[2].Text, "     \"<-\": Circle one step to the left");
  EXPECT_EQ(english[15].Text, " \"Ctrl C\": Break of the program");
  // The key that writes the results file again comes below the others.
  EXPECT_EQ(german[16].Text, "      \"w\": Erneutes Schreiben der Ergebnisdatei");
  EXPECT_EQ(english[16].Text, "      \"w\": Writing of the results file again");
}

// The help's lines for the magnifier and the pointer below the keys, in both languages.
TEST(Help, TheMagnifierKeyAndThePointerInBothLanguages) {
  // Row 20 follows directly on the last key row, 19; row 21 stays free above the mouse's heading.
  const struct {
    int Row;
    const char* German;
    const char* English;
  } rows[] = {
      {20, "      \"m\": Lupe ein/aus", "      \"m\": Magnifier on/off"},
      {22, " Maus:", " Mouse:"},
      {23, "   Klick links:  Kreismitte an diese Stelle", "   left click:   centre of the circle to this point"},
      {24, "   Rad:          Radius um 1 je Raste", "   wheel:        radius by 1 per notch"},
      {25, "   Ziehen mit rechter Taste oder Umschalt+links: Bild verschieben",
       "   drag, right button or Shift+left: shift of the picture"},
      {26, "   Doppelklick:  Best\xE4tigung wie \"Return\"", "   double click: confirmation as \"Return\""},
  };
  const auto& german = PointerHelpLines(Language::German);
  const auto& english = PointerHelpLines(Language::English);
  ASSERT_EQ(german.size(), std::size(rows));
  ASSERT_EQ(english.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(german[i].Row, rows[i].Row);
    EXPECT_EQ(german[i].Text, rows[i].German);
    // Both languages are held to the same row numbers, here and in the test of the keys, so the
    // check for doubled rows below needs only the German lists.
    EXPECT_EQ(english[i].Row, rows[i].Row);
    EXPECT_EQ(english[i].Text, rows[i].English);
  }
  // No row of the keys' help is taken twice.
  for (const HelpLine& key : HelpLines(Language::German))
    for (const HelpLine& line : german) EXPECT_NE(key.Row, line.Row) << line.Text;
}

// ---- Rules of the layout that the screens rely on ------------------------------------

TEST(TextLayout, TheDoneHintCoversTheLongestKeyHint) {
  // The done hint is drawn over the fitting's hint line; the name field is ten characters.
  for (Language language : {Language::German, Language::English}) {
    // By the texts expected above, German gives 26 + 10 + 67 and English 29 + 10 + 64, both 103,
    // which leaves 25 of the 128 characters to spare. A longer hint or name field uses up this
    // reserve.
    const std::size_t longest = TxtIn(TxtHintAdjust, language).size() + 10 +
                                TxtIn(TxtHintKeys, language).size();
    EXPECT_GE(TxtIn(TxtHintDone, language).size(), longest) << int(language);
  }
}

TEST(TextLayout, HelpKeysEndInOneColumnAndTheTitleIsUnderlined) {
  for (Language language : {Language::German, Language::English}) {
    const auto& help = HelpLines(language);
    // Makes sure that title, underline and at least one key line exist before they are indexed.
    ASSERT_GE(help.size(), 3u);
    EXPECT_EQ(help[1].Text, std::string(help[0].Text.size(), '=')) << int(language);
    for (std::size_t i = 2; i < help.size(); ++i) {
      // The key in quotes, then ": " at columns 9 and 10, below each other.
      EXPECT_EQ(help[i].Text.substr(9, 2), ": ") << help[i].Text;
      // Keys are padded on the left so that the closing quote falls on index 8: five blanks before
      // "<-" but one before "Ctrl C". The substr above throws on a text shorter than 9 characters,
      // so this index is in range.
      EXPECT_EQ(help[i].Text[8], '"') << help[i].Text;
      // Strictly rising rows mean that no two key lines share a row and that the first one lies
      // below the underline.
      EXPECT_GT(help[i].Row, help[i - 1].Row) << help[i].Text;
    }
  }
}

TEST(TextLayout, EveryTextIsOneByteACharacterInTheCodePage) {
  // A byte 0xC2 or 0xC3 followed by a continuation byte would be UTF-8 left unconverted.
  const auto utf8Left = [](const std::string& text) {
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an empty
    // text.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      // Where char is signed, a byte above 127 is negative and would never equal 0xC2 or 0xC3
      // without the cast.
      const unsigned char a = static_cast<unsigned char>(text[i]);
      const unsigned char b = static_cast<unsigned char>(text[i + 1]);
      // For example "\xE4" in the code page would be the pair 0xC3 0xA4 in UTF-8. These two lead
      // bytes cover U+0080 to U+00FF, where the umlauts, sharp s and degree sign lie. Either byte
      // alone is a valid character of the code page, so only the pair counts.
      if ((a == 0xC2 || a == 0xC3) && b >= 0x80 && b < 0xC0) return true;
    }
    return false;
  };
  for (Language language : {Language::German, Language::English}) {
    for (int name = 0; name < TextNameCount; ++name) {
      EXPECT_FALSE(utf8Left(TxtIn(static_cast<TextName>(name), language))) << name;
    }
    for (const std::string& line : IntroductionLines(language)) EXPECT_FALSE(utf8Left(line)) << line;
    for (const HelpLine& line : HelpLines(language)) EXPECT_FALSE(utf8Left(line.Text)) << line.Text;
  }
}

TEST(TextLayout, TheReadoutAndListLabelsLineUpTheirNumbers) {
  // " xM = ", " yM = ", "  r = " put the numbers in one column, as do the list labels.
  for (Language language : {Language::German, Language::English}) {
    // Equal lengths are enough because the texts are drawn in Courier, where each character is
    // equally wide. " xM = " and "  r = " both have six characters, the shorter name being padded
    // on the left.
    EXPECT_EQ(TxtIn(TxtReadoutX, language).size(), TxtIn(TxtReadoutY, language).size());
    EXPECT_EQ(TxtIn(TxtReadoutX, language).size(), TxtIn(TxtReadoutR, language).size());
    EXPECT_EQ(TxtIn(TxtListX, language).size(), TxtIn(TxtListY, language).size());
    EXPECT_EQ(TxtIn(TxtAlphaMoon, language).size(), TxtIn(TxtDeltaMoon, language).size());
  }
}

}  // namespace

namespace {

TEST(Introduction, TheEnglishLinesHoldNoGermanWord) {
  for (const std::string& line : IntroductionLines(Language::English)) {
    // The blanks on both sides keep English words such as "found" from matching.
    EXPECT_EQ(line.find(" und "), std::string::npos) << line;
  }
  // Checks that the English conjunction really stands between the star names, which the search for
  // the German one alone would not show.
  EXPECT_NE(IntroductionLines(Language::English)[13].find("Regulus and Antares"), std::string::npos);
}

}  // namespace
