// The pointer and the magnifier while fitting, on the real main window: mouse and wheel
// events as the window system delivers them, checked through the stored circle, the
// picture's place and the drawn pixels; the magnifier's inset against the picture file's
// own full-resolution values; the picture question's file button.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "tests/picture/PictureFiles.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace {

namespace fs = std::filesystem;

ColourValue Colour(int index) { return Screen.Palette[index]; }
ColourValue GreyColour(int v) { return ColourValue(v << 16 | v << 8 | v); }

// The English questions up to the picture, then the picture's answers.
std::vector<std::string> AnswersFor(const std::vector<std::string>& picture) {
  std::vector<std::string> a = {"e", Keep, "Jo", "Bonn", "50.7", "7.1", Keep, Keep, Keep, Keep,
                                Keep, Keep, Keep, Keep};
  a.insert(a.end(), picture.begin(), picture.end());
  return a;
}

class PointerFitting : public ::testing::Test {
 protected:
  PointerFitting() : folder_("platefit-pointer") {}

  Circle Current() { return session.Controller.Fitting().Current; }
  const Picture& Pic() { return session.Controller.Value().Pic; }
  // The circle's rightmost outline pixel is drawn (DrawArc's walk starts there).
  bool CircleDrawnAt(int x, int y, int r) { return SurfacePixel(x + r, y) == Colour(LightRed); }

  CurrentFolder folder_;
  PlatefitSession session;
};

TEST_F(PointerFitting, ClickWheelDragAndDoubleClickActThroughTheSessionsOperations) {
  QImage field(500, 400, QImage::Format_RGB32);
  field.fill(0xFF202020u);
  ASSERT_TRUE(field.save("field.bmp", "BMP"));
  session.Answers(AnswersFor({"field.bmp", "0", "0"}));
  ASSERT_TRUE(session.WaitForFitting());
  const ColourValue sky = 0x202020u;
  ASSERT_TRUE(CircleDrawnAt(100, 100, 15));

  session.Click(300, 200);
  EXPECT_EQ(Current().x, 300);
  EXPECT_EQ(Current().y, 200);
  EXPECT_TRUE(CircleDrawnAt(300, 200, 15));
  EXPECT_EQ(SurfacePixel(115, 100), sky) << "the old circle is gone";

  session.Notches(3);
  EXPECT_EQ(Current().r, 18);
  session.Notches(-1);
  EXPECT_EQ(Current().r, 17);
  EXPECT_TRUE(CircleDrawnAt(300, 200, 17));
  EXPECT_EQ(SurfacePixel(318, 200), sky);

  // The cursor keys' limits: x up to MaxX - 1, y up to MaxY.
  session.Click(MaxX(), MaxY());
  EXPECT_EQ(Current().x, 300) << "x = MaxX is past the right limit";
  EXPECT_EQ(Current().y, MaxY());
  session.Click(300, 200);

  // A drag with the right button, and one with Shift and the left, shift the picture and
  // the circles together; a left drag without Shift does not.
  session.Drag(400, 300, 30, 20, Qt::RightButton, Qt::NoModifier);
  EXPECT_EQ(Pic().OffsetX, 30);
  EXPECT_EQ(Pic().OffsetY, 20);
  EXPECT_EQ(Current().x, 300) << "the circle is kept relative to the picture";
  EXPECT_TRUE(CircleDrawnAt(330, 220, 17));
  EXPECT_EQ(SurfacePixel(29 + 500, 20 + 100), sky) << "the picture drawn at its new place";
  session.Drag(100, 100, -50, -40, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(Pic().OffsetX, -20);
  EXPECT_EQ(Pic().OffsetY, -20);
  session.Drag(200, 150, 40, 40, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(Pic().OffsetX, -20);
  EXPECT_EQ(Current().x, 220) << "the press put the centre at the screen point";
  EXPECT_EQ(Current().y, 170);

  // A double click: the press places the centre, the second press confirms.
  session.DoubleClick(250, 260);
  ASSERT_EQ(session.Controller.Confirmed(), 1u);
  const Circle ref1 = session.Controller.Value().At(Target::Ref1);
  EXPECT_EQ(ref1.x, 270);
  EXPECT_EQ(ref1.y, 280);
  EXPECT_EQ(ref1.r, 17);
  EXPECT_EQ(Current().x, 320) << "the next circle starts 50 to the right, as after Return";

  // The keys work as before, beside the pointer.
  session.Key(Qt::Key_Left);
  EXPECT_EQ(Current().x, 304);
  session.Key(Qt::Key_PageUp);
  EXPECT_EQ(Current().r, 18);

  // While paused the pointer does nothing; the key that ends the pause only ends it.
  session.Char('p');
  session.Click(60, 70);
  session.Notches(2);
  session.Key(Qt::Key_Left);
  EXPECT_EQ(Current().x, 304);
  EXPECT_EQ(Current().r, 18);
  session.Click(60, 70);
  EXPECT_EQ(Current().x, 80);
  EXPECT_TRUE(session.Messages.empty());
}

// A grey PNG whose neighbouring pixels all differ, shown at half size: the magnifier must
// show the file's own pixels, not the shown block means.
int BoardValue(int x, int y) { return (x * 37 + y * 101) % 251; }

TEST_F(PointerFitting, TheMagnifierShowsTheFullPicturePixelsAroundTheCircleAndFollowsIt) {
  const int w = 1400, h = 1000;
  picturefiles::Put("board.png", picturefiles::Png(w, h, 0, 8, [](int x, int y, int) {
                      return double(BoardValue(x, y));
                    }));
  session.Answers(AnswersFor({"board.png", "2", "0", "0"}));
  ASSERT_TRUE(session.WaitForFitting());
  ASSERT_EQ(session.Transcript.at(15), "Size (1(large),2,4,8(very small)) [2] 2")
      << "the size question for a PNG";
  EXPECT_EQ(KeptPictureSize(false).Width, 700);

  // Off at the start: the screen is the one of the keys alone.
  session.Key(Qt::Key_Right);
  session.Key(Qt::Key_Left);
  const QImage without = SurfaceImage().copy();
  EXPECT_EQ(session.Controller.Fitting().Inset.Side, 0);

  auto checkInset = [&](const char* when) {
    const InsetPlace place = session.Controller.Fitting().Inset;
    ASSERT_EQ(place.Side, 200) << when;
    const Circle c = Current();
    const int cx = c.x * 2, cy = c.y * 2, r = c.r * 2;
    // The inset lies in the screen's other half from the circle, in both directions.
    const int sx = c.x + Pic().OffsetX, sy = c.y + Pic().OffsetY;
    EXPECT_EQ(place.Left + 100 > MaxX() / 2, sx < MaxX() / 2) << when;
    EXPECT_EQ(place.Top + 100 > MaxY() / 2, sy < MaxY() / 2) << when;
    EXPECT_LE(place.Top + place.Side, MaxY() - 2 * Screen.CharHeight) << "clear of the hint lines";
    EXPECT_GE(place.Top, 4 * Screen.CharHeight) << "clear of the readout";
    EXPECT_LE(place.Left + place.Side, MaxX() - 150) << "clear of the right-margin list";
    // Its middle shows the full pixel under the circle's centre, and its neighbours
    // those beside it; the frame is White; the ring crosses the row through the middle.
    const int mx = place.Left + 100, my = place.Top + 100;
    EXPECT_EQ(SurfacePixel(mx, my), GreyColour(BoardValue(cx, cy))) << when;
    int found = 0;
    for (int dx = 1; dx < 20; ++dx) found += SurfacePixel(mx + dx, my) == GreyColour(BoardValue(cx + 1, cy));
    EXPECT_GE(found, 2) << when << ": the next full pixel, enlarged";
    EXPECT_EQ(SurfacePixel(place.Left, place.Top), Colour(White)) << when;
    EXPECT_EQ(SurfacePixel(place.Left + 199, place.Top + 120), Colour(White)) << when;
    int ring = 0;
    for (int x = place.Left + 1; x < place.Left + 199; ++x) ring += SurfacePixel(x, my) == Colour(LightRed);
    EXPECT_GE(ring, 2) << when << ": the circle, both sides";
    // The object fills the inset: the ring lies at four fifths of its half side.
    for (int dx = 70; dx <= 90; ++dx) {
      if (SurfacePixel(mx + dx, my) == Colour(LightRed)) found = -1;
    }
    EXPECT_EQ(found, -1) << when << " (radius " << r << ")";
  };

  session.Char('m');
  checkInset("after m");
  session.Key(Qt::Key_Right);
  checkInset("after a key move");
  session.Click(150, 120);
  checkInset("after a click");
  session.Notches(5);
  checkInset("after the wheel");
  // The circle on the right and low (on the picture of 700 x 500 shown; the headless
  // screen is 800 x 800): the inset goes to the top left.
  session.Click(600, 460);
  checkInset("after a click far away");
  session.Drag(300, 300, -20, -10, Qt::RightButton, Qt::NoModifier);
  checkInset("after a drag");

  // Off again, back to where the circle was: the screen of the keys alone.
  session.Drag(300, 300, 20, 10, Qt::RightButton, Qt::NoModifier);
  session.Click(100, 100);
  session.Notches(-5);
  session.Char('m');
  EXPECT_EQ(session.Controller.Fitting().Inset.Side, 0);
  EXPECT_TRUE(SurfaceImage() == without) << "the magnifier leaves nothing behind";

  // On across a confirmation, gone with the third.
  session.Char('m');
  session.Key(Qt::Key_Return);
  checkInset("for the second object");
  session.Key(Qt::Key_Return);
  session.Key(Qt::Key_Return);
  ASSERT_TRUE(session.WaitForDone());
  EXPECT_EQ(session.Controller.Fitting().Inset.Side, 0);
}

// A JPEG shown at a quarter: the magnifier shows the file decoded at full size, not the
// shown pixels enlarged; its middle pixel and the one beside it against the toolkit's own
// full-size decode of the file.
TEST_F(PointerFitting, TheMagnifierOfAReducedJpegShowsItsFullSizePixels) {
  QImage board(1600, 1200, QImage::Format_RGB32);
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) {
      const int v = BoardValue(x, y);
      board.setPixel(x, y, qRgb(v, v, v));
    }
  ASSERT_TRUE(board.save("board.jpg", "JPEG", 100));
  const QImage truth("board.jpg");
  ASSERT_EQ(truth.width(), 1600);
  session.Answers(AnswersFor({"board.jpg", "4", "0", "0"}));
  ASSERT_TRUE(session.WaitForFitting());
  EXPECT_EQ(KeptPictureSize(true).Width, 400);
  session.Char('m');
  const auto near = [](ColourValue shown, QRgb want) {
    return std::abs(int(shown >> 8 & 255) - qGreen(want)) <= 3;
  };
  for (const auto& [x, y] : {std::pair{100, 100}, std::pair{250, 170}}) {
    session.Click(x, y);
    const InsetPlace place = session.Controller.Fitting().Inset;
    ASSERT_EQ(place.Side, 200);
    const int mx = place.Left + 100, my = place.Top + 100, cx = 4 * x, cy = 4 * y;
    EXPECT_TRUE(near(SurfacePixel(mx, my), truth.pixel(cx, cy)))
        << std::hex << SurfacePixel(mx, my) << " " << truth.pixel(cx, cy);
    ASSERT_GT(std::abs(qGreen(truth.pixel(cx, cy)) - qGreen(truth.pixel(cx + 1, cy))), 10);
    // The next full pixel lies right beside it (the circle of radius 60 full pixels
    // takes 4/3 inset pixels per full pixel).
    EXPECT_TRUE(near(SurfacePixel(mx + 1, my), truth.pixel(cx + 1, cy)) ||
                near(SurfacePixel(mx + 2, my), truth.pixel(cx + 1, cy)))
        << x << ", " << y;
  }
}

// The picture question has the file button; its dialog lists the readable formats and
// starts in the current folder; the chosen file is the one loaded.
TEST_F(PointerFitting, ThePictureQuestionsFileButtonChoosesAReadableFile) {
  fs::create_directories("shots");
  QImage field(100, 80, QImage::Format_RGB32);
  field.fill(0xFF405060u);
  ASSERT_TRUE(field.save("shots/night.png", "PNG"));
  QString startFolder;
  QStringList filters;
  bool buttonShown = false;
  session.OnQuestion = [&](const std::string& prompt) {
    if (prompt.rfind("Name of the picture", 0) != 0) return;
    auto* dialog = dynamic_cast<InputDialogForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    buttonShown = dialog->FileBtn->isVisible();
    std::function<void()> drive = [&] {
      auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (files == nullptr) {
        QTimer::singleShot(5, drive);
        return;
      }
      startFolder = files->directory().absolutePath();
      filters = files->nameFilters();
      files->findChild<QLineEdit*>("fileNameEdit")->setText(
          QString::fromStdString((fs::current_path() / "shots/night.png").string()));
      QTest::mouseClick(files->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open),
                        Qt::LeftButton);
    };
    QTimer::singleShot(0, drive);
    QTest::mouseClick(dialog->FileBtn, Qt::LeftButton);
  };
  session.Answers(AnswersFor({Keep, "1", "0", "0"}));
  ASSERT_TRUE(session.WaitForFitting());
  EXPECT_TRUE(buttonShown);
  EXPECT_EQ(startFolder.toStdString(), fs::current_path().string());
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_EQ(filters[0].toStdString(),
            "Pictures (*.jpg *.jpeg *.bmp *.png *.tif *.tiff *.fits *.fit *.fts *.dng *.cr2 "
            "*.cr3 *.nef *.arw *.orf *.raf)");
  EXPECT_EQ(Pic().Name, "shots/night.png") << "relative to the current folder";
  EXPECT_EQ(KeptPictureSize(false).Width, 100);
  EXPECT_EQ(SurfacePixel(50, 40), 0x405060u);
}

}  // namespace
