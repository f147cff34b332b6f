// Fitting text into the screen: the widths the fitting measures are the widths drawn,
// the largest size that fits is taken (the size of today where it fits), and wrapped
// lines fit and keep every word.
#include <sstream>

#include <gtest/gtest.h>

#include "WindowTest.hpp"

namespace {

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    SetTextAlign(0, 2);
  }
  void TearDown() override {
    SetTextBackground(White);
    SetFont("Courier", 10, 0);
  }

  // Pixels of the given size's CharWidth/CharHeight (SetFont is the truth here).
  static std::pair<int, int> CharSize(int size, int style) {
    SetFont("Courier", size, style);
    return {Screen.CharWidth, Screen.CharHeight};
  }
  // Width of text at a size, read from the box DrawTextAt fills behind it.
  static int DrawnWidth(const std::string& text, int size, int style) {
    SetFont("Courier", size, style);
    PaintAll(Black);
    SetTextBackground(Blue);
    DrawTextAt(0, 0, text, Blue);
    int right = -1;
    const QImage& img = SurfaceImage();
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, 0) & 0xFFFFFFu) == Screen.Palette[std::size_t(Blue)]) right = x;
    return right + 1;
  }
};

TEST_F(TextFitTest, TheMeasuredWidthIsTheDrawnWidth) {
  for (int size : {16, 12, 10})
    for (const std::string text : {"Einf\xfchrung in die Messung", "x", "Mond & Sterne 123"}) {
      SetFont("Courier", size, 0);
      const int measured = TextPixelWidth(text);
      EXPECT_EQ(DrawnWidth(text, size, 0), measured) << size << " " << text;
    }
}

TEST_F(TextFitTest, TheLargestSizeThatFitsIsTaken) {
  const int screenWidth = MaxX() + 1, screenHeight = MaxY() + 1;
  // A line just too wide for 16 points (after a margin of one character) that fits at 12.
  auto [w16, h16] = CharSize(16, 1);
  auto [w12, h12] = CharSize(12, 1);
  auto [w10, h10] = CharSize(10, 1);
  ASSERT_GT(w16, w12);
  ASSERT_GT(h12, h10);
  const int chars16 = (screenWidth - w16) / w16 + 1;  // one character more than fits
  const std::string tooWideFor16(std::size_t(chars16), 'M');
  ASSERT_LE(w12 + int(tooWideFor16.size()) * w12, screenWidth) << "the case needs a wider screen";
  // Rows that fit at 10 points only.
  const int rows10 = (screenHeight - 20) / h10;
  ASSERT_GT(rows10 * h12 + 20, screenHeight);

  struct Case {
    const char* Name;
    std::vector<std::string> Lines;
    TextArea Area;
    int Size;
  } cases[] = {
      {"fits as it is", {"Kurz", "auch kurz"}, {0, 1, 30, 10}, 16},
      {"too wide for 16", {"Kurz", tooWideFor16}, {0, 1, 30, 10}, 12},
      {"too high for 16 and 12", {"Kurz"}, {0, 1, 20, rows10}, 10},
      {"too wide even for 10", {std::string(std::size_t(screenWidth / w10 + 5), 'M')}, {0, 1, 0, 0}, 10},
      // A margin in pixels: the line ends exactly at the right edge, or one pixel beyond.
      {"ends at the edge", {tooWideFor16.substr(1)}, {screenWidth - (chars16 - 1) * w16, 0, 0, 0}, 16},
      {"one pixel beyond", {tooWideFor16.substr(1)}, {screenWidth - (chars16 - 1) * w16 + 1, 0, 0, 0}, 12},
      {"exactly as high", {"Kurz"}, {0, 0, screenHeight - 3 * h16, 3}, 16},
      {"one pixel higher", {"Kurz"}, {0, 0, screenHeight - 3 * h16 + 1, 3}, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitFontSize("Courier", 1, c.Lines, {16, 12, 10}, c.Area), c.Size) << c.Name;
    // The font is what SetFont at that size gives.
    const int cw = Screen.CharWidth, ch = Screen.CharHeight;
    const auto [sw, sh] = CharSize(c.Size, 1);
    EXPECT_EQ(cw, sw) << c.Name;
    EXPECT_EQ(ch, sh) << c.Name;
  }
  // Whatever was taken, the drawn lines end inside the screen where the size fits.
  SetFont("Courier", 12, 1);
  EXPECT_LE(w12 + DrawnWidth(tooWideFor16, 12, 1), screenWidth);
  EXPECT_GT(w16 + DrawnWidth(tooWideFor16, 16, 1), screenWidth);
  EXPECT_EQ(FitFontSize("Courier", 0, {"x"}, {}, {}), 0);
}

TEST_F(TextFitTest, WrappedLinesFitAndKeepEveryWord) {
  SetFont("Courier", 12, 0);
  const std::string line =
      "   \"Bild auf\", \"Bild ab\":   Radius des Kreises gr\xf6\xdf" "er oder kleiner, "
      "mit Umschalttaste in gr\xf6\xdf" "eren Schritten";
  const int width = TextPixelWidth(line);
  for (int maxWidth : {width, width / 2, width / 3, TextPixelWidth("   Umschalttaste")}) {
    const std::vector<std::string> pieces = WrapToWidth(line, maxWidth);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_LE(TextPixelWidth(pieces[i]), maxWidth) << pieces[i];
      EXPECT_EQ(pieces[i].substr(0, 3), "   ") << "indented as the line: " << pieces[i];
      EXPECT_NE(pieces[i][3], ' ') << pieces[i];
      joined += (i ? " " : "") + pieces[i];
    }
    if (maxWidth == width) {
      ASSERT_EQ(pieces.size(), 1u);
      EXPECT_EQ(pieces[0], line) << "a line that fits is kept as it is";
    } else {
      EXPECT_GT(pieces.size(), 1u);
    }
    // The same words in the same order.
    std::istringstream a(line), b(joined);
    std::vector<std::string> wa, wb;
    for (std::string w; a >> w;) wa.push_back(w);
    for (std::string w; b >> w;) wb.push_back(w);
    EXPECT_EQ(wa, wb);
    if (maxWidth >= width / 2) {
      EXPECT_NE(pieces[0].find(":   Radius"), std::string::npos) << "spaces inside a piece stay";
    }
  }
  // A word wider than the width stands alone.
  const std::vector<std::string> pieces = WrapToWidth("ab Sehrlangeswort cd", TextPixelWidth("Sehr"));
  EXPECT_EQ(pieces, (std::vector<std::string>{"ab", "Sehrlangeswort", "cd"}));
}

}  // namespace
