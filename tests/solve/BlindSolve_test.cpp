// Blind solving through solve-field as a program of its own: the xy-list read back with
// CFITSIO, finding the program and its index files, the argument vector and the private
// folder (seen by stand-in programs the test writes), the wall-clock limit ending the
// whole process group; and, where astrometry.net, its Tycho-2 index files and the star
// catalogue are installed, `platefit --solve` without --near on a picture of the real
// sky rendered by the test, against the truth and against the same picture solved with
// --near.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fitsio.h>
#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>

#include "platefit/SolveCommand.hpp"
#include "solve/BlindSolve.hpp"
#include "solve/Catalogue.hpp"
#include "solve/TangentFit.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/solve/SolveFieldFiles.hpp"
#include "tests/solve/StarPhoto.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// The tests go from the parts to the whole: the star list, the search for the solver and the
// reading of its files are checked alone, then SolveBlind runs shell scripts that play the solver,
// and last RunSolve works with the real one. This folder, emptied at its first use and shared by
// the tests of the process, holds their files, so file names must differ between tests. The
// real-sky tests share one rendered picture whose camera is the truth, and they skip when its
// preparation left a reason. Files and solver count pixels from 1 and angles in degrees, the
// program from 0 and in radians. Messages are compared word for word, so new wording has to be
// changed here too.
std::filesystem::path Scratch() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path f = std::filesystem::temp_directory_path() / ("blind-solve-" + std::to_string(::getpid()));
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

// A file that cannot be opened gives an empty string, not an error. Gone relies on that to see
// that a process has no entry in /proc any more.
std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The unnamed stream is closed before the script can be started; Linux refuses to execute a file
// that is still open for writing.
void WriteProgram(const std::filesystem::path& p, const std::string& script) {
  std::ofstream(p) << script;
  std::filesystem::permissions(p, std::filesystem::perms::owner_all);
}

// A line break at the very end adds no empty line, so "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fluxes fall from 5000 through 2500, 1666.7 and 1250 to 1000, so the stars already stand
// brightest first and the first three are the ones a limit of three must keep.
std::vector<solve::DetectedStar> SomeStars() {
  std::vector<solve::DetectedStar> stars;
  for (int i = 0; i < 5; ++i) {
    solve::DetectedStar s;
    s.X = 10.25 + 100 * i;
    s.Y = 20.5 + 37 * i;
    s.Flux = 5000.0 / (i + 1);
    stars.push_back(s);
  }
  return stars;
}

TEST(BlindSolve, XyListHoldsTheBrightestStarsInFitsPixels) {
  const std::string path = (Scratch() / "list.xyls").string();
  const std::vector<solve::DetectedStar> stars = SomeStars();
  // Five stars are given and three allowed, so the limit is tested as well. An empty string means
  // success.
  ASSERT_EQ(solve::WriteXyList(path, stars, 3), "");
  fitsfile* file = nullptr;
  int status = 0;
  // CFITSIO calls do nothing once status is not zero, so one check after several calls catches a
  // failure in any of them.
  fits_open_table(&file, path.c_str(), READONLY, &status);
  long rows = 0;
  int columns = 0;
  fits_get_num_rows(file, &rows, &status);
  fits_get_num_cols(file, &columns, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(rows, 3);
  ASSERT_EQ(columns, 3);
  const char* names[3] = {"X", "Y", "FLUX"};
  for (int c = 0; c < 3; ++c) {
    char key[FLEN_KEYWORD], value[FLEN_VALUE];
    std::snprintf(key, sizeof key, "TTYPE%d", c + 1);
    fits_read_key(file, TSTRING, key, value, nullptr, &status);
    EXPECT_STREQ(value, names[c]);
    std::vector<double> got(3);
    fits_read_col(file, TDOUBLE, c + 1, 1, 1, 3, nullptr, got.data(), nullptr, &status);
    for (int i = 0; i < 3; ++i) {
      // The first star at x = 10.25 must stand in the list as 11.25, while the flux is unchanged.
      const double expected = c == 0 ? stars[i].X + 1 : c == 1 ? stars[i].Y + 1 : stars[i].Flux;
      // The third flux, 5000 / 3, has no exact float value, so this comparison also fails if the
      // column keeps less than double precision.
      EXPECT_DOUBLE_EQ(got[i], expected) << names[c] << " row " << i;
    }
  }
  fits_close_file(file, &status);
  EXPECT_EQ(status, 0);
}

TEST(BlindSolve, FindsTheProgramOnThePathAndItsIndexFiles) {
  const std::filesystem::path root = Scratch() / "find";
  std::filesystem::create_directories(root / "empty");
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(root / "index");
  std::filesystem::create_directories(root / "noindex");
  WriteProgram(root / "bin" / "solve-field", "#!/bin/sh\nexit 0\n");
  // One letter is enough as content: the index file is found by its name and its inside is not
  // examined here.
  std::ofstream(root / "index" / "index-4119.fits") << "x";
  // The comment and the other settings around add_path show that the search passes over lines it
  // does not need.
  std::ofstream(root / "with.cfg") << "# a configuration\ncpulimit 300\nadd_path " << (root / "index").string()
                                   << "\nautoindex\n";
  std::ofstream(root / "without.cfg") << "add_path " << (root / "noindex").string() << "\n";
  const std::string missing =
      "solve-field is not installed (install the Debian packages astrometry.net astrometry-data-tycho2-10-19)";
  // Program and index files are looked for separately. With no program the first message comes
  // even though the configuration leads to an index file; with a program but no index file, the
  // program's path is still returned beside the problem.
  struct Case {
    std::string Path, Config, Program, Problem;
  } cases[] = {
      {(root / "empty").string(), (root / "with.cfg").string(), "", missing},
      {"", (root / "with.cfg").string(), "", missing},
      // A relative entry (here the current folder's) is never searched.
      {"bin", (root / "with.cfg").string(), "", missing},
      {(root / "empty").string() + ":" + (root / "bin").string(), (root / "without.cfg").string(),
       (root / "bin" / "solve-field").string(),
       "solve-field has no index files (install the Debian package astrometry-data-tycho2-10-19)"},
      {(root / "empty").string() + ":" + (root / "bin").string(), (root / "with.cfg").string(),
       (root / "bin" / "solve-field").string(), ""},
  };
  const std::filesystem::path here = std::filesystem::current_path();
  // From this folder the relative entry "bin" would really lead to the program. Without the change
  // of folder that case would pass simply because nothing is there.
  std::filesystem::current_path(root);
  for (const Case& c : cases) {
    const solve::BlindSolver s = solve::FindBlindSolver(c.Path, c.Config);
    EXPECT_EQ(s.Program, c.Program) << c.Path;
    EXPECT_EQ(s.Problem, c.Problem) << c.Path;
    if (c.Problem.empty()) {
      EXPECT_EQ(s.IndexFiles, std::vector<std::string>{(root / "index" / "index-4119.fits").string()});
    }
  }
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  // The loop uses EXPECT, not ASSERT, so a failed comparison still gets here.
  std::filesystem::current_path(here);
}

// The files are written by the test helper with known values and read back, so no solver is
// needed.
TEST(BlindSolve, ReadsTheCentreTheScaleAndTheMatchesOfItsFiles) {
  const std::string base = (Scratch() / "solved").string();
  const solvefield::Placing placing{84.25, -3.5, 21.75, 33.0, 2400, 1600};
  const std::vector<solvefield::Correspondence> corr = {{101.5, 202.25, 83.9, -3.4}, {1500.0, 1200.5, 84.6, -3.9}};
  ASSERT_EQ(solvefield::WriteSolvedFiles(base, placing, corr), 0);
  const solve::BlindSolution s = solve::ReadBlindSolution(base + ".wcs", base + ".corr", 2400, 1600);
  ASSERT_TRUE(s.Solved) << s.Problem;
  EXPECT_NEAR(s.CentreRa / Degree, 84.25, 1e-9);
  EXPECT_NEAR(s.CentreDec / Degree, -3.5, 1e-9);
  EXPECT_NEAR(s.Scale, 21.75, 1e-9);
  ASSERT_EQ(s.Matches.size(), 2u);
  for (std::size_t i = 0; i < corr.size(); ++i) {
    // The solver's column counts from 1: a FieldX of 101.5 must come back as 100.5.
    EXPECT_DOUBLE_EQ(s.Matches[i].X, corr[i].FieldX - 1);
    EXPECT_DOUBLE_EQ(s.Matches[i].Y, corr[i].FieldY - 1);
    EXPECT_NEAR(s.Matches[i].Ra / Degree, corr[i].IndexRa, 1e-12);
    EXPECT_NEAR(s.Matches[i].Dec / Degree, corr[i].IndexDec, 1e-12);
  }
  std::ofstream(Scratch() / "garbage.wcs") << "no FITS header at all";
  struct Case {
    std::string Wcs, Corr, Problem;
  } broken[] = {
      {base + ".wcs", base + ".missing", "solve-field's .corr cannot be read"},
      {(Scratch() / "garbage.wcs").string(), base + ".corr", "solve-field's .wcs cannot be read"},
      {base + ".corr", base + ".corr", "solve-field's .wcs holds no usable WCS"},
  };
  for (const Case& c : broken) {
    const solve::BlindSolution b = solve::ReadBlindSolution(c.Wcs, c.Corr, 2400, 1600);
    EXPECT_FALSE(b.Solved) << c.Problem;
    EXPECT_EQ(b.Problem, c.Problem);
  }
}

// A stand-in for solve-field that records its arguments and the xy-list it was given
// and then behaves as the body says.
solve::BlindSolver StandIn(const std::string& name, const std::string& body) {
  solve::BlindSolver s;
  s.Program = (Scratch() / name).string();
  s.IndexFiles = {"index-4119.fits"};
  const std::string record = (Scratch() / (name + ".args")).string();
  // The script first writes its arguments one to a line, then takes the last one, the star list,
  // and copies it. The copy is needed because SolveBlind removes its folder before the test can
  // look. The body runs after this, so both records exist even when it fails or hangs.
  WriteProgram(s.Program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                              "'\nfor a in \"$@\"; do last=\"$a\"; done\ncp \"$last\" '" + record + ".xyls'\n" + body);
  return s;
}

// The script ends with status 0 and leaves no result files, which must be told as a field not
// found and not as a failed program.
TEST(BlindSolve, StartsSolveFieldWithAFixedArgumentVectorInAPrivateFolder) {
  // It also records the folder's mode and the files it has open.
  const std::string mode = (Scratch() / "fake-none.mode").string(), open = (Scratch() / "fake-none.open").string();
  const std::string marker = (Scratch() / "callers-own-file").string();
  std::ofstream(marker) << "x";
  const int extra = ::open(marker.c_str(), O_RDONLY);  // open in the caller, without close-on-exec
  // Numbers 0 to 2 are the standard streams, which a child has open anyway. A higher one shows
  // whether the caller's other files are passed on.
  ASSERT_GE(extra, 3);
  // The loop shifts through the arguments until --dir stands first and asks for the mode of the
  // folder named after it. It may use the arguments up because they were recorded before. The
  // second loop lists what the script's own shell has open.
  const solve::BlindSolver s = StandIn("fake-none", "while [ $# -gt 0 ]; do [ \"$1\" = --dir ] && stat -c %a \"$2\" > '" + mode +
                                                        "'; shift; done\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + open + "'\nexit 0\n");
  solve::BlindRequest r;
  r.Width = 3000;
  r.Height = 2000;
  r.ScaleLow = 16.5;
  r.ScaleHigh = 25;
  r.CpuLimitSeconds = 7;
  const solve::BlindSolution got = solve::SolveBlind(s, SomeStars(), r);
  EXPECT_FALSE(got.Solved);
  EXPECT_EQ(got.Problem, "solve-field found no field for the 5 brightest stars within its CPU limit of 7 s at 16.5 to 25\"/pixel");
  const std::vector<std::string> args = Lines(ReadText(Scratch() / "fake-none.args"));
  const auto dir = std::find(args.begin(), args.end(), "--dir");
  // The folder's name is read from the place after --dir, so that place must exist before it is
  // used.
  ASSERT_TRUE(dir != args.end() && dir + 1 != args.end());
  const std::string folder = *(dir + 1);
  // The end of the name differs from run to run, so the start alone is compared here, and the name
  // found goes into the expected arguments below.
  EXPECT_EQ(folder.rfind((std::filesystem::temp_directory_path() / "platefit-blind-").string(), 0), 0u) << folder;
  const std::vector<std::string> expected = {
      "--overwrite", "--no-plots", "--tweak-order", "3", "--crpix-center", "--width", "3000", "--height", "2000",
      "--x-column", "X", "--y-column", "Y", "--sort-column", "FLUX", "--scale-units", "arcsecperpix",
      "--scale-low", "16.5", "--scale-high", "25", "--cpulimit", "7", "--dir", folder, "--temp-dir", folder,
      "--new-fits", "none", "--index-xyls", "none", "--rdls", "none", "--match", "none", folder + "/field.xyls"};
  EXPECT_EQ(args, expected);
  ::close(extra);
  // Mode 700 lets nobody but the owner read, write or enter the folder while the solver runs.
  EXPECT_EQ(ReadText(mode), "700\n");
  const std::string openFiles = ReadText(open);
  // This proves that the list of open files was written at all. With an empty list the next check
  // would pass without showing anything.
  EXPECT_NE(openFiles.find("/dev/null"), std::string::npos) << openFiles;
  EXPECT_EQ(openFiles.find(marker), std::string::npos) << openFiles;
  // The folder is gone afterwards; the list it held had the stars given.
  EXPECT_FALSE(std::filesystem::exists(folder));
  fitsfile* file = nullptr;
  int status = 0;
  long rows = 0;
  fits_open_table(&file, (Scratch() / "fake-none.args.xyls").c_str(), READONLY, &status);
  fits_get_num_rows(file, &rows, &status);
  fits_close_file(file, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rows, 5);
}

// The message must carry the line from the error output; "working", which went to standard output,
// has no place in it.
TEST(BlindSolve, SaysWhatAFailingSolverSaid) {
  const solve::BlindSolver s = StandIn("fake-fails", "echo 'working'\necho 'no index file matches' >&2\nexit 1\n");
  solve::BlindRequest r;
  r.Width = 100;
  r.Height = 100;
  const solve::BlindSolution got = solve::SolveBlind(s, SomeStars(), r);
  EXPECT_FALSE(got.Solved);
  EXPECT_EQ(got.Problem, "solve-field failed: no index file matches");
}

// Waits up to 100 times 20 ms, about two seconds, because a process that has been sent a signal
// needs a moment to vanish. A zombie, state Z, counts as gone: it has ended and merely waits for
// its parent to collect it.
bool Gone(int pid) {
  for (int i = 0; i < 100; ++i) {
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    // The name in brackets may itself hold brackets or spaces, so the last closing one is taken,
    // and the state letter stands two places after it. In "123 (sleep) Z" the bracket is at 10 and
    // the Z at 12.
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(BlindSolve, AHangingSolverIsEndedWithWhatItStarted) {
  const std::string pids = (Scratch() / "hanging.pids").string();
  // The script notes its own process id and that of a sleep it starts in the background, then
  // waits for the sleep. Ending the script alone would leave the sleep running, which the check of
  // both ids would show.
  const solve::BlindSolver s = StandIn("fake-hangs", "echo $$ > '" + pids + "'\nsleep 600 &\necho $! >> '" + pids + "'\nwait\n");
  solve::BlindRequest r;
  r.Width = 100;
  r.Height = 100;
  r.CpuLimitSeconds = 1;
  // The margin is added to the CPU limit, so 1 + 1 gives the 2 s named in the message. A sleeping
  // process uses hardly any CPU time, so a CPU limit alone would not end it.
  r.WallClockMarginSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  const solve::BlindSolution got = solve::SolveBlind(s, SomeStars(), r);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(got.Solved);
  EXPECT_EQ(got.Problem, "solve-field was stopped after 2 s without a result");
  // The bound is wide enough for a busy machine and still far below the 600 s of the sleep.
  EXPECT_LT(seconds, 30.0);
  const std::vector<std::string> started = Lines(ReadText(pids));
  // Two ids show that the script had started its child before it was stopped; with fewer, the loop
  // below would prove too little.
  ASSERT_EQ(started.size(), 2u);
  for (const std::string& pid : started) EXPECT_TRUE(Gone(std::stoi(pid))) << "process " << pid << " still runs";
}

// A field of the real sky, from the installed star catalogue, for solve-field whose
// index files are the real sky's.
struct RealSky {
  std::string Skip;  // why the test cannot run here
  // This and the members after it are filled in when Skip stays empty, so Skip has to be looked at
  // first, as the fixture does.
  std::filesystem::path Folder;
  std::string Picture;
  Camera Truth;
};

// The picture is made at the first call and kept for the process, because loading the catalogue
// and rendering take time. A failed preparation is kept too, so later tests skip for the same
// reason without trying again.
const RealSky& TheRealSky() {
  static const RealSky sky = [] {
    RealSky s;
    const char* path = std::getenv("PATH");
    // getenv gives a null pointer when PATH is not set, and a string must not be made from that.
    const solve::BlindSolver solver = solve::FindBlindSolver(path != nullptr ? path : "");
    if (!solver.Ok()) {
      s.Skip = solver.Problem;
      return s;
    }
    const std::string file = solve::FindCatalogueFile();
    if (file.empty()) {
      s.Skip = "no star catalogue is installed (kstars-data)";
      return s;
    }
    const solve::CatalogueLoad load = solve::LoadCatalogue(file);
    if (!load.Ok()) {
      s.Skip = load.Problem;
      return s;
    }
    const int width = 2400, height = 1600;
    // 5.6 hours are 84 degrees. At 22" per pixel the frame covers about 14.7 by 9.8 degrees, its
    // corners about 8.8 degrees from the centre, so the stars taken within 15 degrees below fill
    // it.
    const double ra = 5.6 * 15.0 * Degree, dec = 3.0 * Degree, scale = 22.0;
    s.Truth.Width = width;
    s.Truth.Height = height;
    s.Truth.Plate = CentredPlate(width, height, ra, dec, scale, -20.0);
    s.Truth.OpticalX = s.Truth.Plate.CentreX - 80;
    s.Truth.OpticalY = s.Truth.Plate.CentreY + 60;
    s.Truth.K = DistortionFor(s.Truth, 0.005);
    const SyntheticPhoto photo = PhotoOfStars(s.Truth, load.Stars, ra, dec, 15 * Degree);
    const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
    // QImage uses this buffer without copying it, so rgb must live until the picture is saved. The
    // rows are packed, 2400 x 3 = 7200 bytes each, and that length is passed along.
    QImage image(rgb.data(), width, height, width * 3, QImage::Format_RGB888);
    s.Folder = Scratch() / "real";
    std::filesystem::create_directories(s.Folder);
    s.Picture = (s.Folder / "orion.png").string();
    image.save(QString::fromStdString(s.Picture));
    return s;
  }();
  return sky;
}

// The sky (radians) that a .wcs gives at a grid of 7 x 5 points over the frame, read by
// WCSLIB; empty when it cannot be read.
std::vector<std::pair<double, double>> SkyOfGrid(const std::string& header, int width, int height) {
  std::vector<std::pair<double, double>> sky;
  int rejected = 0, count = 0;
  wcsprm* wcs = nullptr;
  // WCSLIB wants the number of 80-character cards including END. With END at byte 800 that is 800
  // / 80 + 1 = 11.
  const int cards = int(header.find("END" + std::string(77, ' ')) / 80) + 1;
  // wcsset completes the structure that wcspih has read, so it runs second, and not at all when
  // the reading failed.
  if (wcspih(const_cast<char*>(header.data()), cards, WCSHDR_all, 0, &rejected, &count, &wcs) != 0 || wcsset(wcs) != 0) {
    return sky;
  }
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 4; ++j) {
      // The grid includes the frame's edges: for a width of 2400, i = 0 gives FITS pixel 1 and i =
      // 6 gives 2400. Distortion is usually worst there, so an error at the border shows.
      double pixel[2] = {(width - 1) * i / 6.0 + 1, (height - 1) * j / 4.0 + 1}, image[2], phi, theta, world[2];
      int stat[1];
      if (wcsp2s(wcs, 1, 2, pixel, image, &phi, &theta, world, stat) != 0) {
        sky.clear();
        break;
      }
      sky.push_back({world[0] * Degree, world[1] * Degree});
    }
  wcsvfree(&count, &wcs);
  return sky;
}

double WcsRmsAgainstTruth(const std::string& header, const Camera& truth) {
  const std::vector<std::pair<double, double>> sky = SkyOfGrid(header, truth.Width, truth.Height);
  // With no points to compare, this huge value makes the caller's limit fail.
  if (sky.empty()) return 1e9;
  double sum = 0.0;
  // The loops run in the same order as in SkyOfGrid, so k picks the matching point. SkyAt takes
  // pixels counted from 0, so the 1 added there is left out here.
  for (int i = 0, k = 0; i <= 6; ++i)
    for (int j = 0; j <= 4; ++j, ++k) {
      double tr = 0, td = 0;
      SkyAt(truth, (truth.Width - 1) * i / 6.0, (truth.Height - 1) * j / 4.0, tr, td);
      sum += std::pow(solve::SkyDistance(tr, td, sky[k].first, sky[k].second) / Arcsecond, 2);
    }
  return std::sqrt(sum / double(sky.size()));
}

class RealSkyBlind : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies can use the picture without
    // asking again.
    if (!TheRealSky().Skip.empty()) GTEST_SKIP() << "blind solving not tested: " << TheRealSky().Skip;
  }
};

TEST_F(RealSkyBlind, SolvesWithoutNearAsWithIt) {
  const RealSky& sky = TheRealSky();
  const std::filesystem::path blindOut = sky.Folder / "blind", nearOut = sky.Folder / "near";
  std::filesystem::create_directories(blindOut);
  std::filesystem::create_directories(nearOut);
  // No place is given, and that is what sends this request through solve-field.
  SolveRequest blind;
  blind.picture = sky.Picture;
  blind.outputDir = blindOut.string();
  blind.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunSolve(blind, out, err), SolveSolved) << err.str();
  const QJsonObject b = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
  EXPECT_EQ(b["found_by"].toString(), "solve-field");
  EXPECT_GE(b["solve_field_matches"].toInt(), 10);
  EXPECT_EQ(b["epoch"].toDouble(), 2000.0);
  EXPECT_TRUE(b["epoch_from"].isNull());
  const std::string blindWcs = ReadText(blindOut / "orion.wcs");
  const double rms = WcsRmsAgainstTruth(blindWcs, sky.Truth);
  std::printf("blind --solve of a 2400x1600 real-sky field at 22\"/pixel, 0.5 %% pincushion: %d stars identified, "
              "the .wcs %.3f\" rms over the frame\n", b["stars_identified"].toInt(), rms);
  // One arc second is less than a twentieth of a pixel at 22" per pixel, so the distortion of the
  // picture has to be fitted as well as its place.
  EXPECT_LT(rms, 1.0);

  // The same picture with --near at the place and scale solve-field found gives the
  // same solution: the same stars, the same .wcs.
  SolveRequest near = blind;
  near.outputDir = nearOut.string();
  // The request takes right ascension in hours, and the report gives degrees: 84 degrees become
  // 5.6 hours.
  near.nearRaHours = b["centre_ra_deg"].toDouble() / 15.0;
  near.nearDecDeg = b["centre_dec_deg"].toDouble();
  near.nearRadiusDeg = BlindNearRadiusDegrees;
  // Ten per cent either way: a scale of 22 gives the range 19.8 to 24.2.
  near.scaleLow = b["scale_arcsec_per_pixel"].toDouble() * 0.9;
  near.scaleHigh = b["scale_arcsec_per_pixel"].toDouble() * 1.1;
  std::ostringstream nearOutText, nearErr;
  ASSERT_EQ(RunSolve(near, nearOutText, nearErr), SolveSolved) << nearErr.str();
  const QJsonObject n = QJsonDocument::fromJson(QByteArray::fromStdString(nearOutText.str())).object();
  EXPECT_EQ(n["found_by"].toString(), "near");
  // The centre handed over as hours and degrees differs from solve-field's in the last
  // bits, which the fit carries on: equal to far below a thousandth of an arc second.
  const QJsonArray nearStars = n["stars"].toArray(), blindStars = b["stars"].toArray();
  // The sizes must agree before the stars are compared by index. They must also come in the same
  // order, since no search by name is made.
  ASSERT_EQ(nearStars.size(), blindStars.size());
  for (int i = 0; i < nearStars.size(); ++i) {
    const QJsonObject p = nearStars[i].toObject(), q = blindStars[i].toObject();
    EXPECT_EQ(p["name"], q["name"]) << i;
    EXPECT_EQ(p["x"], q["x"]) << i;
    EXPECT_EQ(p["y"], q["y"]) << i;
    EXPECT_EQ(p["rejected"], q["rejected"]) << i;
    EXPECT_NEAR(p["residual_arcsec"].toDouble(), q["residual_arcsec"].toDouble(), 1e-6) << i;
  }
  const auto nearSky = SkyOfGrid(ReadText(nearOut / "orion.wcs"), sky.Truth.Width, sky.Truth.Height);
  const auto blindSky = SkyOfGrid(blindWcs, sky.Truth.Width, sky.Truth.Height);
  // 7 x 5 points make 35. Two empty grids would have equal sizes too and pass the loop below
  // without a single comparison.
  ASSERT_EQ(nearSky.size(), 35u);
  ASSERT_EQ(blindSky.size(), 35u);
  for (std::size_t k = 0; k < nearSky.size(); ++k) {
    EXPECT_LT(solve::SkyDistance(nearSky[k].first, nearSky[k].second, blindSky[k].first, blindSky[k].second) / Arcsecond,
              1e-6);
  }
}

TEST_F(RealSkyBlind, TextSaysHowTheFieldWasFound) {
  const RealSky& sky = TheRealSky();
  const std::filesystem::path outFolder = sky.Folder / "text";
  std::filesystem::create_directories(outFolder);
  SolveRequest r;
  r.picture = sky.Picture;
  r.outputDir = outFolder.string();
  // The range of 15 to 30 encloses the picture's 22 and still names no place, so the field has to
  // be found blind.
  r.scaleLow = 15.0;
  r.scaleHigh = 30.0;
  std::ostringstream out, err;
  ASSERT_EQ(RunSolve(r, out, err), SolveSolved) << err.str();
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Solved " + sky.Picture);
  const std::string foundBy = "  found by: solve-field (";
  // The number of matches after the bracket depends on the installed index files, so the words
  // before and after it are compared and the number is left open.
  EXPECT_EQ(lines[5].substr(0, foundBy.size()), foundBy) << lines[5];
  EXPECT_NE(lines[5].find(" of 300 stars matched its index), then identified against the catalogue"), std::string::npos)
      << lines[5];
  EXPECT_EQ(lines[6], "  epoch 2000.0: the picture has no date");
}

TEST_F(RealSkyBlind, TooFewStarsAreNotSolvedAndSaySo) {
  // Four stars: too few for any of solve-field's quads to be verified.
  const RealSky& sky = TheRealSky();
  QImage sparse(sky.Truth.Width, sky.Truth.Height, QImage::Format_RGB888);
  sparse.fill(Qt::black);
  const Camera& c = sky.Truth;
  const std::vector<std::pair<double, double>> bright = {{0.1, 0.2}, {0.7, 0.3}, {0.4, 0.8}, {0.9, 0.9}};
  for (const auto& [fx, fy] : bright) {
    // The margin of 10 pixels keeps each spot of 5 x 5 inside the picture: 0.1 across gives
    // int(0.1 * 2380) + 10 = 248.
    const int x0 = int(fx * (c.Width - 20)) + 10, y0 = int(fy * (c.Height - 20)) + 10;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        // Each step away from the middle halves the light: 200, then 100, 50 and 25, down to 12 at
        // the corners. This gives the detection a peak with a falling edge instead of a single
        // bright pixel.
        const int v = 200 >> (std::abs(dx) + std::abs(dy));
        sparse.setPixel(x0 + dx, y0 + dy, qRgb(v, v, v));
      }
  }
  const std::string picture = (sky.Folder / "four-stars.png").string();
  ASSERT_TRUE(sparse.save(QString::fromStdString(picture)));
  const std::filesystem::path outFolder = sky.Folder / "sparse";
  std::filesystem::create_directories(outFolder);
  SolveRequest r;
  r.picture = picture;
  r.outputDir = outFolder.string();
  std::ostringstream out, err;
  EXPECT_EQ(RunSolve(r, out, err), SolveNotSolved);
  EXPECT_EQ(out.str(), "");
  // The start of the message is compared. It joins the program's own count of stars to the
  // solver's reason, with the limit of 10 s and the range of 1 to 200 that apply when the request
  // sets neither.
  EXPECT_EQ(err.str().rfind("platefit: not solved: 4 stars detected; solve-field found no field for the 4 brightest stars "
                            "within its CPU limit of 10 s at 1 to 200\"/pixel", 0), 0u) << err.str();
  // A picture that is not solved must leave no output file behind that could be taken for a
  // result.
  EXPECT_TRUE(std::filesystem::is_empty(outFolder));
}

}  // namespace
