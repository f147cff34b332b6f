// Pictures of the formats that picture/ decodes, through the whole input: a broken one
// is reported by name and asked for again; a 16-bit TIFF is shown at the size answered,
// with its stretch.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/picture/PictureFiles.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace {

std::vector<std::string> AnswersFor(const std::vector<std::string>& picture) {
  std::vector<std::string> a = {"e", Keep, "Jo", "Bonn", "50.7", "7.1", Keep, Keep, Keep, Keep,
                                Keep, Keep, Keep, Keep};
  a.insert(a.end(), picture.begin(), picture.end());
  return a;
}

TEST(PictureFormats, ABrokenPngIsNamedAndAskedAgainThenATiffIsShownAtItsSize) {
  const CurrentFolder folder("platefit-formats");
  const std::string png = picturefiles::Png(64, 48, 0, 8, [](int x, int, int) { return x * 4.0; });
  picturefiles::Put("broken.png", png.substr(0, png.size() / 2));
  // A 16-bit grey TIFF: dark left half, bright right half.
  picturefiles::Put("plate.tif", picturefiles::TiffPicture(1600, 1200, 1, 16, [](int x, int, int) {
                      return x < 800 ? 1000.0 : 60000.0;
                    }));
  PlatefitSession session;
  session.Answers(AnswersFor({"broken.png", "2", "0", "0", "plate.tif", "4", "0", "0"}));
  ASSERT_TRUE(session.WaitForFitting());
  const std::vector<std::string> tail(session.Transcript.begin() + 14, session.Transcript.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "Name of the picture (incl. extension) [] broken.png",
                      "Size (1(large),2,4,8(very small)) [2] 2",
                      "hor. pixel position of the picture [0] 0",
                      "vert. pixel position of the picture [0] 0",
                      "Name of the picture (incl. extension) [broken.png] plate.tif",
                      "Size (1(large),2,4,8(very small)) [2] 4",
                      "hor. pixel position of the picture [0] 0",
                      "vert. pixel position of the picture [0] 0",
                  }));
  ASSERT_EQ(session.Messages.size(), 1u);
  EXPECT_EQ(session.Messages[0].rfind("Cannot load the picture broken.png: ", 0), 0u)
      << session.Messages[0];
  EXPECT_EQ(KeptPictureSize(false).Width, 400);
  EXPECT_EQ(KeptPictureSize(false).Height, 300);
  // Stretched between the percentiles: black and white halves.
  EXPECT_EQ(SurfacePixel(50, 200), 0x000000u);
  EXPECT_EQ(SurfacePixel(300, 200), 0xFFFFFFu);
  EXPECT_EQ(SurfacePixel(450, 200), 0x000000u) << "nothing beside the picture";
  EXPECT_EQ(session.Controller.Value().Pic.Scale, 4);
}

// The centre key on a FITS picture works on the file's own values: a star rendered at a
// known place (rows stored bottom-up) is found there; a click elsewhere drops the centre,
// a click on the same point keeps it.
TEST(PictureFormats, TheCentreKeyFindsAStarOnAFitsPictureAndAClickDropsIt) {
  const CurrentFolder folder("platefit-formats-centre");
  const double starX = 300.3, starY = 200.6, sigma = 1.5;
  picturefiles::Put("star.fits", picturefiles::Fits({640, 400}, 16, [&](int x, int y, int) {
                      const double d2 = (x - starX) * (x - starX) + (y - starY) * (y - starY);
                      return std::round(1000 + 20000 * std::exp(-d2 / (2 * sigma * sigma))) - 32768;
                    }, {picturefiles::Card("BZERO", "32768")}));
  PlatefitSession session;
  session.Answers(AnswersFor({"star.fits", "2", "0", "0"}));
  ASSERT_TRUE(session.WaitForFitting());
  ASSERT_TRUE(session.Messages.empty()) << session.Messages.front();
  session.Click(150, 100);
  session.Notches(-10);
  ASSERT_EQ(session.Controller.Fitting().Current.r, 5);
  session.Char('c');
  const SubPixelCentre& found = session.Controller.Fitting().Precise;
  ASSERT_TRUE(found.Known);
  EXPECT_NEAR(found.X, starX, 0.05);
  EXPECT_NEAR(found.Y, starY, 0.05);
  std::printf("FITS star: 1 case, centre found %.3f, %.3f px from the true one\n",
              std::abs(found.X - starX), std::abs(found.Y - starY));
  session.Click(150, 100);
  EXPECT_TRUE(session.Controller.Fitting().Precise.Known) << "the same centre";
  session.Click(151, 100);
  EXPECT_FALSE(session.Controller.Fitting().Precise.Known) << "a centre put by the pointer";
}

}  // namespace
