// Whole measurements through the real main window and input dialog: a synthetic
// photograph of a known sky, the answers typed into the dialogs, the circles fitted by
// keys onto its objects, three Returns; then the results file line by line and the
// derived Moon position against the true one.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "astro/Spherical.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "platefit/ResultsFile.hpp"
#include "tests/picture/PictureFiles.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

// The format must take exactly one double. The result is cut to 63 characters by the buffer, which
// is ample for the short fixed-width fields built here.
std::string Num(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Pads on the left, so "Regulus" at width 10 gets three leading blanks. Text already as wide or
// wider is returned whole, never cut, so a long label pushes the rest of its line to the right.
std::string Right(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Opened in binary so that CR LF reaches the split unchanged on any platform. A file that cannot
// be opened gives an empty list, which the callers' line count then reports.
std::vector<std::string> ReadLines(const std::filesystem::path& path, std::string* raw = nullptr) {
  std::ifstream in(path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), {});
  if (raw) *raw = all;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A line counts once its CR LF is found. Text after the last CR LF is dropped here, so a file
  // lacking the final line end comes out one line short and fails the count.
  for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(all.substr(start, end - start));
  }
  return lines;
}

// "  9h32min57.468s" and "- 28°38'52".403" back to radians.
double FromHoursText(const std::string& t) {
  int h = 0, m = 0;
  double s = 0;
  // The sign is taken off before scanning because a value such as "-0h5min" would lose it: %d
  // reads "-0" as plain 0. %d also skips the blanks that pad a one-digit hour.
  const bool negative = t[0] == '-';
  std::sscanf(t.c_str() + (negative ? 1 : 0), "%dh%dmin%lfs", &h, &m, &s);
  // An hour of right ascension is 15 degrees: 9h32min57.468s is 9.5492967 hours, hence 143.23945
  // degrees, then radians.
  return (negative ? -1 : 1) * (h + m / 60.0 + s / 3600.0) * 15 * Deg;
}
double FromDegreesText(const std::string& t) {
  int d = 0, m = 0, s = 0, thousandths = 0;
  const bool negative = t[0] == '-';
  // The fraction stands after the seconds mark and is scanned as a whole number, so it must have
  // exactly three digits: ".403" gives 403 and ".050" gives 50, both divided by 1000. \xB0 is the
  // single-byte degree sign, as the results file writes it.
  std::sscanf(t.c_str() + (negative ? 1 : 0), "%d\xB0%d'%d\".%d", &d, &m, &s, &thousandths);
  // Worked through, 28°38'52".403 is 28 + 38/60 + 52.403/3600 = 28.64789 degrees; the sign is
  // applied to the whole sum, not to the degrees alone.
  return (negative ? -1 : 1) * (d + m / 60.0 + (s + thousandths / 1000.0) / 3600.0) * Deg;
}

struct Fitted {
  int X, Y, R;  // displayed pixels relative to the picture
};

// Where a user puts the circles: the objects' centres on the displayed picture.
Fitted CircleOn(const SkyObject& o, int scale) {
  // Rounding to whole displayed pixels moves a centre by up to half a displayed pixel, which is
  // scale/2 full pixels; the error limits of the tests have to leave room for that. The radius is
  // kept at 2 or more: 3 full pixels at scale 4 would round to 1 and is raised to 2.
  return Fitted{int(std::lround(o.Pixel.X / scale)), int(std::lround(o.Pixel.Y / scale)),
                std::max(2, int(std::lround(o.RadiusPixels / scale)))};
}

// The results file expected for a scene whose circles were fitted at the given places.
std::vector<std::string> ExpectedFile(const SkyScene& scene, const std::string& observer,
                                      const std::string& location, const std::string& date,
                                      const std::string& time, const Fitted c[3], int scale,
                                      const std::string& moon) {
  // Works the simple evaluation out a second time from the scene and the circles, so the program's
  // figures are compared with independent ones. The circles are in displayed pixels and are
  // multiplied by the scale wherever full pixels are printed or measured.
  const SkyObject &r1 = scene.Objects[0], &r2 = scene.Objects[1];
  const std::string deg(1, '\xB0');
  const double refDistance = AngularDistance(r1.Ra, r1.Dec, r2.Ra, r2.Dec);
  const auto pixels = [&](int a, int b) {
    return std::hypot(double(c[b].X - c[a].X), double(c[b].Y - c[a].Y)) * scale;
  };
  // Radians per full pixel, from the true distance of the two references over their distance in
  // the picture. The references must lie at different places, or the divisor is zero. Both Moon
  // distances below use this one value, taking angle as proportional to pixel distance.
  const double plateScale = refDistance / pixels(0, 1);
  const auto reference = [&](const SkyObject& o) {
    return " " + Right(o.Name, 10) + ": alpha =" + Num("%9.4f", o.Ra / Deg) + deg + ", delta =" +
           Num("%8.4f", o.Dec / Deg) + deg;
  };
  const auto xy = [&](int i) {
    // Full-size pixels counted from the picture's own corner, so the place of the picture on the
    // screen does not enter.
    return "x = " + Num("%4.0f", c[i].X * scale) + ", y = " + Num("%4.0f", c[i].Y * scale);
  };
  // The order is the file's order, since lines are compared by index. These are 28 lines; the
  // 29th, the Moon's derived position, is left out because it is judged by its error and not by
  // its text. The labels are the same for both languages, apart from the name passed in as moon.
  return {
      "Observer                 : " + observer,
      "Location                 : " + location,
      "Position of the location : geogr. latitude  = " + Num("%7.3f", scene.Observer.Latitude / Deg) + deg,
      "                           geogr. longitude = " + Num("%8.3f", scene.Observer.Longitude / Deg) + deg,
      "Time of Observation      : " + date + ", " + time + " UT",
      "",
      " Bezugsobjekte:",
      reference(r1),
      reference(r2),
      "",
      "Pixel positions:",
      "================",
      r1.Name,
      xy(0),
      r2.Name,
      xy(1),
      moon,
      xy(2),
      "",
      " Evaluation:",
      " ===========",
      Right("Angular distance " + r1.Name + "/" + r2.Name + " =", 40) + Num("%5.2f", refDistance / Deg) + deg,
      Right("Scale of the picture =", 40) + Num("%6.2f", plateScale / Deg * 60) + "'/pixel",
      Right("Angular distance " + r1.Name + "/" + moon + " =", 40) + Num("%5.2f", pixels(0, 2) * plateScale / Deg) + deg,
      Right("Angular distance " + r2.Name + "/" + moon + " =", 40) + Num("%5.2f", pixels(1, 2) * plateScale / Deg) + deg,
      "",
      Right(r1.Name + " :", 40) + " alpha = " + HoursText(r1.Ra) + ", delta = " + DegreesText(r1.Dec),
      Right(r2.Name + " :", 40) + " alpha = " + HoursText(r2.Ra) + ", delta = " + DegreesText(r2.Dec),
  };
}

// Wants 29 lines but compares just the 28 in expected; the last one goes to MoonErrorDegrees. The
// count is an ASSERT so that the loop cannot index past a short file, though it leaves this
// function only and the calling test carries on.
void ExpectFileLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  ASSERT_EQ(actual.size(), 29u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << "results file line " << i + 1;
  }
}

// The written file: its first 29 lines as they always were, then the tangent-plane
// section of whole-pixel circles: the centres of lines 14-18 with ".00" and no sigma, the
// plate, the standard air and each object's refraction (all objects above 15 degrees).
void ExpectWrittenFile(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                       const SkyScene& scene, const Fitted c[3], int scale, const std::string& moon) {
  // 45 is the 29 old lines, a blank, a heading and its underline, three centres, scale, rotation
  // and difference, two lines for the air, three refractions, the clock and, last, the Moon from
  // the tangent plane.
  ASSERT_EQ(actual.size(), 45u);
  ExpectFileLines(std::vector<std::string>(actual.begin(), actual.begin() + 29), expected);
  // The language is read off the Moon's name, so any name other than "Mond" makes the checks
  // expect the English headings and clock line.
  const bool german = moon == "Mond";
  EXPECT_EQ(actual[29], "");
  EXPECT_EQ(actual[30], german ? " Auswertung in der Tangentialebene:" : " Tangent-plane evaluation:");
  EXPECT_EQ(actual[31], german ? " ==================================" : " =========================");
  const std::string names[3] = {scene.Objects[0].Name, scene.Objects[1].Name, moon};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(actual[32 + i], Right(names[i] + " :", 40) + " x = " + Num("%9.2f", c[i].X * scale) +
                                  ", y = " + Num("%9.2f", c[i].Y * scale))
        << "results file line " << 33 + i;
  }
  // For these three lines just the 40-character label is compared; their values come from the
  // plate fit, which the test does not repeat.
  EXPECT_EQ(actual[35].substr(0, 40), Right("Scale of the picture =", 40));
  EXPECT_EQ(actual[36].substr(0, 40), Right("Rotation of the picture =", 40));
  EXPECT_EQ(actual[37].substr(0, 40), Right("Difference to the evaluation above =", 40));
  EXPECT_EQ(actual[38], Right("Air pressure =", 40) + "  1013.25 hPa");
  // The literal is split because C is a hexadecimal digit: written together, "\xB0C" would be read
  // as one longer escape and not as a degree sign followed by C.
  EXPECT_EQ(actual[39], Right("Air temperature =", 40) + "     10.0 \xB0" "C");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(actual[40 + i].substr(0, 40), Right("Refraction " + names[i] + " =", 40));
    // The number stands in the nine columns right after the label. stod skips its leading blanks
    // and throws if no number is there, which fails the test.
    const double refraction = std::stod(actual[40 + i].substr(40, 9));
    EXPECT_TRUE(refraction > 10.0 && refraction < 200.0) << actual[40 + i];
  }
  // The camera clock's line, in the session's language.
  const std::regex clock(german ? "^ +Clock of the picture : die Zeit des Bildes scheint [0-9]+\\.[0-9] s zu "
                                  "(sp\xE4t|fr\xFCh) \xB1 [0-9]+\\.[0-9] s$"
                                : "^ +Clock of the picture : the picture's time seems [0-9]+\\.[0-9] s "
                                  "(late|early) \xB1 [0-9]+\\.[0-9] s$");
  EXPECT_TRUE(std::regex_match(actual[43], clock)) << actual[43];
  // The pattern accepts any number of leading blanks, so the alignment to 40 columns is checked
  // separately.
  EXPECT_EQ(actual[43].substr(0, 40), Right("Clock of the picture :", 40));
}

// The Moon line of the file, read back, against the true topocentric Moon.
double MoonErrorDegrees(const std::string& line, const std::string& moon, const SkyObject& truth) {
  // The checks in here are EXPECTs because gtest's ASSERT macros return without a value and cannot
  // be used in a function returning double.
  const std::string head = Right(moon + " :", 40) + " alpha = ";
  EXPECT_EQ(line.substr(0, head.size()), head);
  const std::size_t delta = line.find(", delta = ");
  EXPECT_NE(delta, std::string::npos);
  const double ra = FromHoursText(line.substr(head.size(), delta - head.size()));
  // ", delta = " is 10 characters long, so the declination starts at delta + 10.
  const double dec = FromDegreesText(line.substr(delta + 10));
  // The error is one angle on the sphere between the derived and the true place, so right
  // ascension is not overweighted away from the equator as a plain difference would be.
  return AngularDistance(ra, dec, truth.Ra, truth.Dec) / Deg;
}

// Turns a palette index into the colour value that SurfacePixel can be compared with.
ColourValue Colour(int index) { return Screen.Palette[index]; }

TEST(WholeMeasurement, GermanHamburgSaturnRegulus) {
  // Pictures of the screen for the README, when asked for.
  const char* shotsVariable = std::getenv("PLATEFIT_SCREENSHOT_DIR");
  // A relative folder is made absolute before CurrentFolder is set up on the next line, so a
  // change of the working directory cannot send the pictures elsewhere. Without the variable the
  // string stays empty and no picture is saved.
  const QString shots = shotsVariable
      ? QString::fromStdString(std::filesystem::absolute(shotsVariable).string()) : QString();
  const CurrentFolder folder("platefit-measurement-de");
  const SkyScene scene = HamburgScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("hamburg.jpg", scene.Width, scene.Height, RenderSky(scene), 85, problem))
      << problem;
  const int scale = 2;
  const Fitted c[3] = {CircleOn(scene.Objects[0], scale), CircleOn(scene.Objects[1], scale),
                       CircleOn(scene.Objects[2], scale)};

  PlatefitSession session;
  // One answer per question, in the order of the transcript below. Keep accepts the default shown
  // in brackets. A refused answer uses up its entry and the question comes again, so "nosuch.jpg"
  // has to be followed by a second name.
  session.Answers({"g", Keep, "Schule/Klasse 9", "Hamburg", "53,55", "10d00m", Keep, Keep, Keep,
                   Keep, Keep, Keep, Keep, Keep, "nosuch.jpg", "hamburg.jpg", Keep, Keep, Keep});
  ASSERT_TRUE(session.WaitForFitting());
  const std::vector<std::string> transcript = {
      "english/german (e/g) [g] g",
      "Brauchen Sie unter dem Bild eine Zeile mit Bedienungshinweisen (j/n) ? [j] j",
      "Name des Beobachters [] Schule/Klasse 9",
      "Name des Beobachtungsortes [] Hamburg",
      "geogr. Breite des Beobachtungsortes in Grad [] 53,55",
      "geogr. L\xE4nge des Beobachtungsortes in Grad (>0: \xF6stl. von Greenwich) [] 10d00m",
      "Tag [3] 3",
      "Monat [5] 5",
      "Jahr [2009] 2009",
      "Uhrzeit (UT in hh.mm) [20.00] 20.00",
      "Bezugsobjekt 1: Planet oder Stern (p/s) ? [p] p",
      "Name des Planeten? [Saturn] Saturn",
      "Bezugsobjekt 2: Planet oder Stern (p/s) ? [s] s",
      "Name des Sterns? [Regulus] Regulus",
      "Name des Bildes (mit Extension) [] nosuch.jpg",
      // Refused with its reason; the refused name is not offered again.
      "Name des Bildes (mit Extension) [] hamburg.jpg",
      "Gr\xF6\xDF" "e (1(gro\xDF),2,4,8 (sehr klein)) [2] 2",
      "hor. Pixelposition des Bildes [0] 0",
      "vert. Pixelposition des Bildes [0] 0",
  };
  EXPECT_EQ(session.Transcript, transcript);
  EXPECT_EQ(session.Messages, std::vector<std::string>{"\"nosuch.jpg\": Diese Datei gibt es nicht."});
  // Cleared after the expected refusal, so that the later check for no messages covers the fitting
  // and the evaluation alone.
  session.Messages.clear();
  // 800 x 500 at scale 2 and the 400 x 250 at scale 4 in the PNG test below stand for the same
  // scene of 1600 x 1000 full pixels.
  EXPECT_EQ(KeptPictureSize(true).Width, 800);
  EXPECT_EQ(KeptPictureSize(true).Height, 500);

  // The circles must come in the order first reference, second reference, Moon, as Return confirms
  // the current one and moves on. With two confirmed, the third is fitted but still open, which is
  // the moment pictured; saving after the Return would miss it.
  for (const Fitted& f : c) {
    session.FitCircle(f.X, f.Y, f.R);
    if (!shots.isEmpty() && session.Controller.Confirmed() == 2) SurfaceImage().save(shots + "/fitting-screen.png");
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  // front() on an empty list is not reached: gtest evaluates the streamed text only when the check
  // has failed, and then there is a message.
  EXPECT_TRUE(session.Messages.empty()) << session.Messages.front();
  if (!shots.isEmpty()) SurfaceImage().save(shots + "/measurement-screen.png");

  // The slash of the observer's name becomes an underscore in the file name. The date is day first
  // here, 03052009, while the line inside the file has the month first, 05/03/2009.
  const std::string file = "Hamburg(Schule_Klasse 9)030520092000UT.txt";
  std::string raw;
  const std::vector<std::string> lines = ReadLines(folder.Path() / file, &raw);
  ExpectWrittenFile(lines, ExpectedFile(scene, "Schule/Klasse 9", "Hamburg", "05/03/2009", "20.00", c,
                                      scale, "Mond"), scene, c, scale, "Mond");
  // The last line is the Moon from the tangent plane, and index 28 is the Moon from the simple
  // evaluation. Both are held to the same limit here.
  const double planeError = MoonErrorDegrees(lines.back(), "Mond", scene.Objects[2]);
  EXPECT_LT(planeError, 0.05);
  const double error = MoonErrorDegrees(lines.at(28), "Mond", scene.Objects[2]);
  std::printf("German measurement: Moon derived %.4f deg from the true topocentric position\n", error);
  EXPECT_LT(error, 0.05);

  // On the screen: the Moon's marker, the triangle's side from Regulus to the Moon, and
  // the line naming the results file.
  const int h = Screen.CharHeight;
  // The picture lies at position 0, 0 in this test, so picture coordinates serve directly as
  // screen coordinates.
  EXPECT_EQ(SurfacePixel(c[2].X, c[2].Y), Colour(LightRed));
  // Halfway along the side from Regulus to the Moon. The halving drops a fraction and the drawn
  // line is rounded to pixels, so one matching pixel in the 3 x 3 block around the point is
  // enough.
  const int mx = (c[1].X + c[2].X) / 2, my = (c[1].Y + c[2].Y) / 2;
  bool side = false;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) side = side || SurfacePixel(mx + dx, my + dy) == Colour(LightRed);
  EXPECT_TRUE(side) << "the triangle's side from reference 2 to the Moon";
  bool yellow = false;
  // Searches the text row with index 17, pixel rows 17h to 18h - 1, in its first 400 columns. One
  // yellow pixel settles it; the text itself is not read.
  for (int x = 0; x < 400 && !yellow; ++x)
    for (int y = 17 * h; y < 18 * h && !yellow; ++y) yellow = SurfacePixel(x, y) == Colour(Yellow);
  EXPECT_TRUE(yellow) << "the line naming the results file";
}

// The English dialogue on a turned picture at a quarter of its size, placed away from the
// corner, with a star typed by its coordinates and a star of the table in lower case;
// wrong answers are asked again.
TEST(WholeMeasurement, EnglishTurnedPictureWithATypedStar) {
  const CurrentFolder folder("platefit-measurement-en");
  SkyScene scene;
  scene.Date = CalendarDate{2, 5, 2009};
  scene.TimeUT = 22.00;
  // Radius, longitude, latitude: west of Greenwich is negative, matching the "-3.2" and "55.95"
  // typed below.
  scene.Observer = PolarCoords{1.0, -3.2 * Deg, 55.95 * Deg};
  scene.PixelsPerDegree = 60.0;
  scene.TurnDegrees = 25.0;
  // The same position is typed as text further down, "10h19m58.35s" and "19g50'29.4\"", so the two
  // must be changed together. The right ascension is 10.332875 hours, or 154.993125 degrees.
  const double algiebaRa = (10 + 19 / 60.0 + 58.35 / 3600) * 15 * Deg;
  const double algiebaDec = (19 + 50 / 60.0 + 29.4 / 3600) * Deg;
  // For this star the dialogue gets the name alone and takes the position from the program's
  // table, so these figures have to agree with that table. The lower-case name is deliberate: the
  // file is expected to show it as typed.
  const double regulusRa = (10 + 8 / 60.0 + 24.595 / 3600) * 15 * Deg;
  const double regulusDec = (11 + 57 / 60.0 + 47.456 / 3600) * Deg;
  scene.Objects = {StarObject("Algieba", algiebaRa, algiebaDec),
                   StarObject("regulus", regulusRa, regulusDec), TrueMoon(scene)};
  // Date, time, observer and objects are set before this call, and the pixel places it gives the
  // objects are needed by RenderSky and CircleOn after it.
  PlaceObjects(scene);
  std::string problem;
  ASSERT_TRUE(WriteJpeg("Edinburgh.JPEG", scene.Width, scene.Height, RenderSky(scene), 85, problem));
  const int scale = 4;
  Fitted c[3];
  for (int i = 0; i < 3; ++i) c[i] = CircleOn(scene.Objects[i], scale);

  PlatefitSession session;
  // Six of these answers are refused: "no", "55,95N", "2.", "x", "0" and "3". The comma in
  // "55,95N" is not the reason, since "53,55" is accepted in the Hamburg tests; the trailing
  // letter is.
  session.Answers({"e", "no", Keep, "Jo", "Edinburgh", "55,95N", "55.95", "-3.2", "2.", "2", "5",
                   Keep, "22", "x", "s",
                   "Algieba", "10h19m58.35s", "19g50'29.4\"", Keep, "regulus", "Edinburgh.JPEG",
                   "0", "3", "4", "100", "80"});
  ASSERT_TRUE(session.WaitForFitting());
  const std::vector<std::string> transcript = {
      "english/german (e/g) [g] e",
      // Refused answers are told and not offered again; the English session offers y and
      // asks for the star's position in English.
      "Do you need a line with operation hints below the picture (y/n) ? [y] no",
      "Do you need a line with operation hints below the picture (y/n) ? [y] y",
      "Observer's name [] Jo",
      "Name of location [] Edinburgh",
      "geogr. latitude of the location in degrees [] 55,95N",
      "geogr. latitude of the location in degrees [] 55.95",
      "geogr. longitude of the location in degrees (>0: east of Greenwich) [] -3.2",
      "Day [3] 2.",
      "Day [3] 2",
      "Month [5] 5",
      "Year [2009] 2009",
      "Time (UT in hh.mm) [20.00] 22",
      "Reference object 1: planet or star (p/s) ? [p] x",
      "Reference object 1: planet or star (p/s) ? [p] s",
      "Name of the star? [Saturn] Algieba",
      "Right ascension of Algieba [166.9832] 10h19m58.35s",
      "Declination of Algieba [7.9741] 19g50'29.4\"",
      "Reference object 2: planet or star (p/s) ? [s] s",
      "Name of the star? [Regulus] regulus",
      "Name of the picture (incl. extension) [] Edinburgh.JPEG",
      "Size (1(large),2,4,8(very small)) [2] 0",
      "Size (1(large),2,4,8(very small)) [2] 3",
      "Size (1(large),2,4,8(very small)) [2] 4",
      "hor. pixel position of the picture [0] 100",
      "vert. pixel position of the picture [0] 80",
  };
  EXPECT_EQ(session.Transcript, transcript);
  // One message per refused answer, in the order they were typed; "0" and "3" are both sizes
  // outside the list and give the same text twice.
  const std::vector<std::string> messages = {
      "Please answer y (yes) or n (no).",
      "Not an angle: type degrees as 12.5, 12d30m15s or 12\xB0" "30'15\", or hours as 5h30m.",
      "The day must be a whole number from 1 to 31.",
      "Please answer p (planet) or s (star).",
      "The size must be 1, 2, 4 or 8.",
      "The size must be 1, 2, 4 or 8.",
  };
  EXPECT_EQ(session.Messages, messages);
  EXPECT_TRUE(session.Controller.Value().HintLineOn);
  // The position is typed in full pixels and kept in displayed ones: 100 / 4 = 25 and 80 / 4 = 20.
  EXPECT_EQ(session.Controller.Value().Pic.OffsetX, 25);
  EXPECT_EQ(session.Controller.Value().Pic.OffsetY, 20);

  for (const Fitted& f : c) {
    // FitCircle takes coordinates within the picture, so the offset of 25, 20 is not added, unlike
    // for PointCircle in the PNG test.
    session.FitCircle(f.X, f.Y, f.R);
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  const std::vector<std::string> lines = ReadLines(folder.Path() / "Edinburgh(Jo)020520092200UT.txt");
  ExpectWrittenFile(lines, ExpectedFile(scene, "Jo", "Edinburgh", "05/02/2009", "22.00", c, scale, "Moon"),
                    scene, c, scale, "Moon");
  EXPECT_LT(MoonErrorDegrees(lines.back(), "Moon", scene.Objects[2]), 0.05);
  const double error = MoonErrorDegrees(lines.at(28), "Moon", scene.Objects[2]);
  std::printf("English measurement: Moon derived %.4f deg from the true topocentric position\n", error);
  // A displayed pixel is 4 full pixels, 0.07 degrees, here.
  EXPECT_LT(error, 0.08);
}

// The English questions of a Hamburg measurement up to the picture, then its answers.
std::vector<std::string> HamburgAnswers(const std::vector<std::string>& picture) {
  // These are 14 answers, so the picture's name is entry 14 of the transcript and its size entry
  // 15, which the tests below look up by number. Adding a question here shifts both.
  std::vector<std::string> a = {"e", Keep, "Ann", "Hamburg", "53,55", "10d00m", Keep, Keep, Keep,
                                Keep, Keep, Keep, Keep, Keep};
  a.insert(a.end(), picture.begin(), picture.end());
  return a;
}

// The mean of the three channels of pixel (x, y) of RGB rows.
double GreyOf(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
  // Three bytes per pixel, row after row from the top. The cast comes first so that the product is
  // formed in size_t and not in int.
  const std::size_t at = (std::size_t(y) * width + x) * 3;
  return (rgb[at] + rgb[at + 1] + rgb[at + 2]) / 3.0;
}

// A PNG named .jpg: known by its content, asked for its size, fitted by the pointer alone
// (a click, the wheel, a double click per object) at a quarter of its size, off the corner.
TEST(WholeMeasurement, APngNamedJpgFittedByThePointer) {
  const CurrentFolder folder("platefit-measurement-png");
  const SkyScene scene = HamburgScene();
  const std::vector<std::uint8_t> rgb = RenderSky(scene);
  picturefiles::Put("hamburg.jpg", picturefiles::Png(scene.Width, scene.Height, 2, 8,
                                                     [&](int x, int y, int c) {
                                                       // Passes on channel c of the rendered pixel, so the
                                                       // PNG holds exactly the rendered colours, without
                                                       // the losses of a JPEG.
                                                       return double(rgb[(std::size_t(y) * scene.Width + x) * 3 + c]);
                                                     }));
  const int scale = 4;
  Fitted c[3];
  for (int i = 0; i < 3; ++i) c[i] = CircleOn(scene.Objects[i], scale);

  PlatefitSession session;
  session.Answers(HamburgAnswers({"hamburg.jpg", "4", "120", "80"}));
  ASSERT_TRUE(session.WaitForFitting());
  EXPECT_EQ(session.Transcript.at(15), "Size (1(large),2,4,8(very small)) [2] 4");
  EXPECT_TRUE(session.Messages.empty()) << session.Messages.front();
  EXPECT_EQ(KeptPictureSize(true).Width, 400);
  EXPECT_EQ(KeptPictureSize(true).Height, 250);
  // The shown pixel is the mean of the 4 x 4 full pixels it covers.
  const Fitted& moon = c[2];
  double mean = 0;
  // Displayed pixel (X, Y) covers the full pixels 4X to 4X + 3 and 4Y to 4Y + 3; dividing each of
  // the 16 by 16 sums directly to their mean.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) mean += GreyOf(rgb, scene.Width, moon.X * 4 + i, moon.Y * 4 + j) / 16;
  // The picture was placed at 120, 80 in full pixels, which is 30, 20 on the screen at scale 4.
  const ColourValue shown = SurfacePixel(moon.X + 30, moon.Y + 20);
  // The three channels are unpacked and averaged, which makes their order irrelevant. The limit of
  // 1.0 below leaves room for rounding each channel to a whole value.
  const double shownGrey = ((shown >> 16 & 255) + (shown >> 8 & 255) + (shown & 255)) / 3.0;
  EXPECT_NEAR(shownGrey, mean, 1.0);

  // Pointer positions are screen positions, so the picture's offset is added. No Return follows,
  // because PointCircle also confirms the object.
  for (const Fitted& f : c) session.PointCircle(f.X + 30, f.Y + 20, f.R);
  ASSERT_TRUE(session.WaitForDone());
  EXPECT_TRUE(session.Messages.empty()) << session.Messages.front();
  const std::vector<std::string> lines = ReadLines(folder.Path() / "Hamburg(Ann)030520092000UT.txt");
  ExpectWrittenFile(lines, ExpectedFile(scene, "Ann", "Hamburg", "05/03/2009", "20.00", c, scale, "Moon"),
                    scene, c, scale, "Moon");
  EXPECT_LT(MoonErrorDegrees(lines.back(), "Moon", scene.Objects[2]), 0.08) << "tangent plane";
  const double error = MoonErrorDegrees(lines.at(28), "Moon", scene.Objects[2]);
  std::printf("PNG by the pointer: Moon derived %.4f deg from the true topocentric position\n", error);
  EXPECT_LT(error, 0.08);
}

// A 16-bit FITS with BZERO = 32768, its rows stored bottom-up: shown north up as the
// scene was rendered, fitted by the keys with the magnifier on.
TEST(WholeMeasurement, AFitsPictureShownNorthUp) {
  const CurrentFolder folder("platefit-measurement-fits");
  const SkyScene scene = HamburgScene();
  const std::vector<std::uint8_t> rgb = RenderSky(scene);
  picturefiles::Put("hamburg.fits",
                    picturefiles::Fits({scene.Width, scene.Height}, 16,
                                       [&](int x, int y, int) {
                                         // FITS readers compute BZERO + BSCALE times the stored
                                         // number. Grey 0 to 255 becomes 0 to 51000, stored as
                                         // -32768 to 18232, which fits a signed 16-bit number;
                                         // without the subtraction the brighter pixels would
                                         // overflow it.
                                         return GreyOf(rgb, scene.Width, x, y) * 200 - 32768;
                                       },
                                       {picturefiles::Card("BZERO", "32768"),
                                        picturefiles::Card("BSCALE", "1")}));
  const int scale = 2;
  Fitted c[3];
  for (int i = 0; i < 3; ++i) c[i] = CircleOn(scene.Objects[i], scale);

  PlatefitSession session;
  session.Answers(HamburgAnswers({"hamburg.fits", "2", "0", "0"}));
  ASSERT_TRUE(session.WaitForFitting());
  EXPECT_EQ(session.Transcript.at(15), "Size (1(large),2,4,8(very small)) [2] 2");
  EXPECT_TRUE(session.Messages.empty()) << session.Messages.front();
  EXPECT_EQ(KeptPictureSize(false).Width, 800);
  // The Moon's disc is bright where the scene has it, and dark in the mirror image.
  const Fitted& moon = c[2];
  EXPECT_GT(SurfacePixel(moon.X, moon.Y) & 255, 200u);
  // The mirrored row counts from the other edge: with 500 displayed rows, row 100 pairs with row
  // 399. The check needs the Moon well away from the middle row, or both points would lie on its
  // disc.
  EXPECT_LT(SurfacePixel(moon.X, scene.Height / scale - 1 - moon.Y) & 255, 60u);

  session.Char('m');
  for (const Fitted& f : c) {
    session.FitCircle(f.X, f.Y, f.R);
    // Checked for each circle before its Return, so the magnifier has to stay on from one object
    // to the next after the single key press.
    EXPECT_EQ(session.Controller.Fitting().Inset.Side, MagnifierSide);
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  EXPECT_TRUE(session.Messages.empty()) << session.Messages.front();
  const std::vector<std::string> lines = ReadLines(folder.Path() / "Hamburg(Ann)030520092000UT.txt");
  ExpectWrittenFile(lines, ExpectedFile(scene, "Ann", "Hamburg", "05/03/2009", "20.00", c, scale, "Moon"),
                    scene, c, scale, "Moon");
  EXPECT_LT(MoonErrorDegrees(lines.back(), "Moon", scene.Objects[2]), 0.08) << "tangent plane";
  const double error = MoonErrorDegrees(lines.at(28), "Moon", scene.Objects[2]);
  std::printf("FITS: Moon derived %.4f deg from the true topocentric position\n", error);
  EXPECT_LT(error, 0.05);
}

// The same measurement without the window: the value as the dialogue fills it, the
// circles on the objects, the evaluation, and the results file's bytes.
TEST(MeasurementInMemory, HamburgSaturnRegulusFromTheValueToTheFileBytes) {
  const SkyScene scene = HamburgScene();
  const int scale = 2;
  const Fitted c[3] = {CircleOn(scene.Objects[0], scale), CircleOn(scene.Objects[1], scale),
                       CircleOn(scene.Objects[2], scale)};
  Measurement m;
  m.Lang = Language::German;
  m.ObserverName = "Schule/Klasse 9";
  m.LocationName = "Hamburg";
  m.ObserverPolar = scene.Observer;
  // Day and month are text with two digits, in the form the expected date "05/03/2009" needs.
  m.DayText = "03";
  m.MonthText = "05";
  m.YearText = "2009";
  m.TimeText = "20.00";
  for (int i = 0; i < 2; ++i) {
    m.Refs[i].Name = scene.Objects[i].Name;
    m.Refs[i].Position = PolarCoords{1.0, scene.Objects[i].Ra, scene.Objects[i].Dec};
  }
  m.Pic.Scale = scale;
  const Target targets[3] = {Target::Ref1, Target::Ref2, Target::Moon};
  // The targets are listed in the order of the scene's objects, so circle i belongs to object i; a
  // swap would pair a circle with the wrong known position.
  for (int i = 0; i < 3; ++i) m.At(targets[i]) = Circle{c[i].X, c[i].Y, c[i].R};

  const EvaluationState e = Evaluate(m);
  // An ASSERT, because without a solution there is no Moon line worth reading back.
  ASSERT_EQ(e.Outcome, EvaluationOutcome::Solved);
  const std::string bytes = ResultsFileBytes(m, e);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  // After the loop, start is just behind the last CR LF, so it equals the size exactly when
  // nothing follows that line end.
  EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
  // These bytes hold the first 29 lines alone, without the tangent-plane section, so the shorter
  // check is used here and not ExpectWrittenFile.
  ExpectFileLines(lines, ExpectedFile(scene, "Schule/Klasse 9", "Hamburg", "05/03/2009", "20.00",
                                      c, scale, "Mond"));
  const double error = MoonErrorDegrees(lines.at(28), "Mond", scene.Objects[2]);
  std::printf("in memory: 1 measurement, Moon derived %.4f deg from the true topocentric position\n",
              error);
  EXPECT_LT(error, 0.05);
}

}  // namespace
