/*
 * Finds the position and scale of a star field without a first guess of where it lies, by handing
 * the detected stars to the external program solve-field and reading back its files.
 * FindBlindSolver comes first and says whether the program and its index files are there;
 * SolveBlind then writes the star list, runs the program under a time limit and lets
 * ReadBlindSolution turn the output into a solution. Pixel positions count from 0 in memory and
 * from 1 in the files, and the two file functions do the shift. Failures come back as a sentence
 * in Problem, and the files of a run exist only until SolveBlind returns.
 */
#include "solve/BlindSolve.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fitsio.h>
#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>

#include "astro/Constants.hpp"

// POSIX leaves this declaration to the program. It is passed on so that the solver runs with the
// same environment as platefit.
extern char** environ;

namespace solve {

namespace {

constexpr double Degree = RadiansPerDegree;

// A folder of our own under the temporary folder, removed with everything in it.
class PrivateFolder {
 public:
  // mkdtemp replaces the six X in place, so the pattern must be a writable string, and creates the
  // folder for this user only. If it fails, path_ stays empty, which is the sign SolveBlind tests
  // for.
  PrivateFolder() {
    std::error_code code;
    std::string pattern = (std::filesystem::temp_directory_path(code) / "platefit-blind-XXXXXX").string();
    if (code) pattern = "/tmp/platefit-blind-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // Uses the error-code form because an exception leaving a destructor would end the program.
  // Whatever is needed from the folder must have been read before this runs.
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code code;
    std::filesystem::remove_all(path_, code);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The test for a regular file is needed because a folder may also carry the execute permission.
// stat follows links, so a link to a program counts.
bool IsExecutableFile(const std::filesystem::path& p) {
  struct stat s {};
  return ::stat(p.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

std::string Number(double v) {
  std::ostringstream text;
  text.precision(10);
  text << v;
  return text.str();
}

// Skips blank lines, so the result is the last line with something in it. It is empty if the file
// cannot be opened or holds only blanks.
std::string LastLine(const std::string& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  }
  return last;
}

// Exactly one ending applies: not started, with Problem set; killed at the limit; exited with
// Status; or ended by a signal, when Exited is false and Status is -1.
struct Run {
  bool Started = false;
  bool Exited = false;   // of itself, with Status
  int Status = 0;
  bool Killed = false;   // by the wall-clock limit
  std::string Problem;   // when not started
};

// Runs program with arguments, its standard output and error into log, standard input
// from /dev/null and no other file of ours open, in a process group of its own that is
// killed as a whole at the limit.
Run RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& log,
               std::chrono::seconds limit) {
  Run run;
  std::vector<char*> argv;
  // The array holds pointers into program and arguments, which outlive the call, and needs the
  // closing null pointer. The casts only satisfy the C signature; posix_spawn does not change the
  // strings.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The actions are carried out in the order they are added. Output is opened as 1 before it is
  // duplicated to 2, so both share one file position and do not overwrite each other in the log.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // None of this program's other open files reach it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Group 0 means a new group whose id is the child's own process id. That is what lets the kill
  // below address -child.
  posix_spawnattr_setpgroup(&attributes, 0);
  // An ignored signal stays ignored across exec. Resetting these two keeps platefit's own settings
  // from changing how the solver handles broken pipes or waits for its children.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The group and the signal set take effect only if their flags are given here.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  // Takes the path as it is, without a search, and returns the error number itself instead of
  // setting errno.
  const int error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    run.Problem = "cannot start " + program + ": " + std::strerror(error);
    return run;
  }
  run.Started = true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The child is left unreaped (WNOWAIT) until its group has been ended, so that the
  // group's id cannot have passed to another process.
  while (true) {
    siginfo_t info{};
    // With WNOHANG a child still running gives 0 and leaves the process id at 0, so the id is what
    // tells the two cases apart.
    const int waited = ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT);
    if (waited == 0 && info.si_pid == child) break;
    if (waited < 0 && errno != EINTR) break;
    // Tested after the wait, so a child that has already ended counts as finished even if the
    // limit has just passed.
    if (std::chrono::steady_clock::now() >= deadline) {
      run.Killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Whatever it started in its group (the solving engine) ends with it.
  ::kill(-child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!run.Killed) {
    run.Exited = WIFEXITED(status);
    run.Status = run.Exited ? WEXITSTATUS(status) : -1;
  }
  return run;
}

}  // namespace

// The first match in the order of the search path wins. If only the index files are missing,
// Program stays filled in and Problem tells what is lacking.
BlindSolver FindBlindSolver(const std::string& searchPath, const std::string& configFile) {
  BlindSolver solver;
  std::size_t from = 0;
  // With "/a:/b", length 5, from takes the values 0 and 3, then 6, which ends the loop. The
  // equality lets a trailing colon yield one last empty entry, which is skipped.
  while (from <= searchPath.size()) {
    const std::size_t to = std::min(searchPath.find(':', from), searchPath.size());
    const std::string folder = searchPath.substr(from, to - from);
    // An empty entry is the current folder; a program found there is not taken.
    if (!folder.empty() && folder.front() == '/') {
      const std::filesystem::path candidate = std::filesystem::path(folder) / BlindSolverProgram;
      if (IsExecutableFile(candidate)) {
        solver.Program = candidate.string();
        break;
      }
    }
    from = to + 1;
  }
  if (solver.Program.empty()) {
    solver.Problem = std::string(BlindSolverProgram) + " is not installed (install the Debian packages " +
                     BlindSolverPackages + ")";
    return solver;
  }
  std::ifstream config(configFile);
  std::string line;
  while (std::getline(config, line)) {
    std::istringstream words(line);
    std::string key, folder;
    if (!(words >> key >> folder) || key != "add_path") continue;
    std::error_code code;
    // With the error code a folder that does not exist gives an empty range, so one outdated line
    // in the configuration does not spoil the others.
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
      const std::string name = entry.path().filename().string();
      // The name must begin with "index-", while ".fits" may stand anywhere in it, so a further
      // ending after it is accepted.
      if (name.rfind("index-", 0) == 0 && name.find(".fits") != std::string::npos) {
        solver.IndexFiles.push_back(entry.path().string());
      }
    }
  }
  if (solver.IndexFiles.empty()) {
    solver.Problem = std::string(BlindSolverProgram) + " has no index files (install the Debian package astrometry-data-tycho2-10-19)";
  }
  return solver;
}

std::string WriteXyList(const std::string& path, const std::vector<DetectedStar>& stars, std::size_t maximum) {
  // Takes the stars from the front, so the caller must have them sorted with the brightest first.
  const std::size_t count = std::min(stars.size(), maximum);
  std::vector<double> x(count), y(count), flux(count);
  for (std::size_t i = 0; i < count; ++i) {
    // FITS puts the centre of the first pixel at 1, so a star at 0.0 is written as 1.0.
    x[i] = stars[i].X + 1.0;
    y[i] = stars[i].Y + 1.0;
    flux[i] = stars[i].Flux;
  }
  fitsfile* file = nullptr;
  // CFITSIO calls do nothing once status holds an error, so the chain can run through and be
  // tested once at the end.
  int status = 0;
  const std::string name = "!" + path;  // '!': a file already there is replaced
  fits_create_file(&file, name.c_str(), &status);
  char* types[] = {const_cast<char*>("X"), const_cast<char*>("Y"), const_cast<char*>("FLUX")};
  char* forms[] = {const_cast<char*>("1D"), const_cast<char*>("1D"), const_cast<char*>("1D")};
  fits_create_tbl(file, BINARY_TBL, 0, 3, types, forms, nullptr, "SOURCES", &status);
  if (count > 0) {
    fits_write_col(file, TDOUBLE, 1, 1, 1, LONGLONG(count), x.data(), &status);
    fits_write_col(file, TDOUBLE, 2, 1, 1, LONGLONG(count), y.data(), &status);
    fits_write_col(file, TDOUBLE, 3, 1, 1, LONGLONG(count), flux.data(), &status);
  }
  // Closing writes out what is still buffered and can fail by itself. Its own variable keeps an
  // earlier error, which is reported first.
  int closing = 0;
  if (file != nullptr) fits_close_file(file, &closing);
  if (status != 0 || closing != 0) {
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status != 0 ? status : closing, text);
    return "cannot write the star list: " + std::string(text);
  }
  return "";
}

BlindSolution ReadBlindSolution(const std::string& wcsPath, const std::string& corrPath, int width, int height) {
  BlindSolution s;
  fitsfile* file = nullptr;
  int status = 0;
  char* header = nullptr;
  int cards = 0;
  fits_open_file(&file, wcsPath.c_str(), READONLY, &status);
  fits_hdr2str(file, 1, nullptr, 0, &header, &cards, &status);
  if (file != nullptr) {
    int closing = 0;
    fits_close_file(file, &closing);
  }
  if (status != 0 || header == nullptr) {
    if (header != nullptr) fits_free_memory(header, &status);
    s.Problem = "solve-field's .wcs cannot be read";
    return s;
  }
  int rejected = 0, count = 0;
  wcsprm* wcs = nullptr;
  const int parsed = wcspih(header, cards, WCSHDR_all, 0, &rejected, &count, &wcs);
  int freeing = 0;
  fits_free_memory(header, &freeing);
  // wcsset has to succeed before the structure is used. wcspih allocates it, so each way out from
  // here frees it with wcsvfree.
  if (parsed != 0 || count < 1 || wcsset(wcs) != 0) {
    if (wcs != nullptr) wcsvfree(&count, &wcs);
    s.Problem = "solve-field's .wcs holds no usable WCS";
    return s;
  }
  // The middle of the frame counted from 1: a width of 100 gives 50.5, halfway between pixels 50
  // and 51.
  double pixel[2] = {(width + 1) / 2.0, (height + 1) / 2.0}, image[2], phi = 0, theta = 0, world[2];
  int stat[1] = {0};
  const bool mapped = wcsp2s(wcs, 1, 2, pixel, image, &phi, &theta, world, stat) == 0;
  // The scale from the linear part: the CD matrix (or PC times CDELT) as WCSLIB holds it.
  const double* pc = wcs->pc;
  // Must be computed before wcsvfree, since pc points into the structure. A mirrored picture gives
  // a negative value, hence the absolute value later.
  const double det = (pc[0] * pc[3] - pc[1] * pc[2]) * wcs->cdelt[0] * wcs->cdelt[1];
  wcsvfree(&count, &wcs);
  if (!mapped || !(std::abs(det) > 0.0)) {
    s.Problem = "solve-field's .wcs does not map the frame's centre";
    return s;
  }
  s.CentreRa = world[0] * Degree;
  s.CentreDec = world[1] * Degree;
  // The determinant is the area of a pixel in square degrees, and its root the mean side. An area
  // of 2.5e-7 gives 0.0005 degrees, or 1.8 arcseconds per pixel.
  s.Scale = std::sqrt(std::abs(det)) * 3600.0;

  fitsfile* table = nullptr;
  status = 0;
  fits_open_table(&table, corrPath.c_str(), READONLY, &status);
  long rows = 0;
  fits_get_num_rows(table, &rows, &status);
  int columns[4] = {};
  const char* names[4] = {"field_x", "field_y", "index_ra", "index_dec"};
  for (int i = 0; i < 4; ++i) fits_get_colnum(table, CASEINSEN, const_cast<char*>(names[i]), &columns[i], &status);
  std::vector<double> values[4];
  for (int i = 0; i < 4 && status == 0 && rows > 0; ++i) {
    values[i].resize(std::size_t(rows));
    fits_read_col(table, TDOUBLE, columns[i], 1, 1, rows, nullptr, values[i].data(), nullptr, &status);
  }
  if (table != nullptr) {
    int closing = 0;
    fits_close_file(table, &closing);
  }
  if (status != 0) {
    s.Problem = "solve-field's .corr cannot be read";
    return s;
  }
  for (long i = 0; i < rows; ++i) {
    // Back to pixels counted from 0 and to radians, the reverse of the shift in WriteXyList.
    s.Matches.push_back({values[0][i] - 1.0, values[1][i] - 1.0, values[2][i] * Degree, values[3][i] * Degree});
  }
  s.Solved = true;
  return s;
}

BlindSolution SolveBlind(const BlindSolver& solver, const std::vector<DetectedStar>& stars,
                         const BlindRequest& request) {
  BlindSolution s;
  if (!solver.Ok()) {
    s.Problem = solver.Problem;
    return s;
  }
  // Lives until the function returns, so the star list, log and results are removed on each way
  // out.
  const PrivateFolder folder;
  if (folder.Path().empty()) {
    s.Problem = "cannot make a temporary folder for solve-field";
    return s;
  }
  const std::string xyList = folder.Path() + "/field.xyls";
  if (const std::string problem = WriteXyList(xyList, stars, request.MaximumStars); !problem.empty()) {
    s.Problem = problem;
    return s;
  }
  s.StarsGiven = int(std::min(stars.size(), request.MaximumStars));
  // The size has to be given because a star list carries no picture. The column names must match
  // those WriteXyList creates, and the outputs not read here are turned off with "none".
  const std::vector<std::string> arguments = {
      "--overwrite", "--no-plots", "--tweak-order", "3", "--crpix-center",
      "--width", std::to_string(request.Width), "--height", std::to_string(request.Height),
      "--x-column", "X", "--y-column", "Y", "--sort-column", "FLUX",
      "--scale-units", "arcsecperpix", "--scale-low", Number(request.ScaleLow), "--scale-high", Number(request.ScaleHigh),
      "--cpulimit", std::to_string(request.CpuLimitSeconds),
      "--dir", folder.Path(), "--temp-dir", folder.Path(),
      "--new-fits", "none", "--index-xyls", "none", "--rdls", "none", "--match", "none",
      xyList};
  const std::string log = folder.Path() + "/solve-field.log";
  const Run run = RunProgram(solver.Program, arguments, log,
                             std::chrono::seconds(request.CpuLimitSeconds + request.WallClockMarginSeconds));
  if (!run.Started) {
    s.Problem = run.Problem;
    return s;
  }
  const std::string wcs = folder.Path() + "/field.wcs", corr = folder.Path() + "/field.corr";
  std::error_code code;
  if (run.Killed) {
    s.Problem = "solve-field was stopped after " + std::to_string(request.CpuLimitSeconds + request.WallClockMarginSeconds) +
                " s without a result";
    return s;
  }
  if (!run.Exited || run.Status != 0) {
    const std::string last = LastLine(log);
    s.Problem = "solve-field failed" + (last.empty() ? std::string() : ": " + last);
    return s;
  }
  // An exit status of 0 does not yet mean success: a field that was not recognised shows only in
  // the missing .wcs file.
  if (!std::filesystem::exists(wcs, code)) {
    s.Problem = "solve-field found no field for the " + std::to_string(s.StarsGiven) + " brightest stars within its CPU limit of " +
                std::to_string(request.CpuLimitSeconds) + " s at " + Number(request.ScaleLow) + " to " +
                Number(request.ScaleHigh) + "\"/pixel";
    return s;
  }
  BlindSolution read = ReadBlindSolution(wcs, corr, request.Width, request.Height);
  // The reader makes a fresh solution that knows nothing of the list, so the number of stars is
  // carried over.
  read.StarsGiven = s.StarsGiven;
  return read;
}

}  // namespace solve
