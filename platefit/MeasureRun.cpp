/*
 * Measures a list of pictures on several threads and writes their files and reports from the
 * calling thread. RunMeasure first settles time, site and results name for each picture in turn,
 * then lets the workers run Measure, each on a Job of its own. Finished indices come back through
 * a queue, and the calling thread writes the files, messages and output lines in the order the
 * pictures finish, not the order they were given. A Job whose Problem is already set skips the
 * measuring but still passes through the queue, since the loop expects one entry per picture.
 */
#include "platefit/MeasureRun.hpp"

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "astro/CivilTime.hpp"
#include "astro/Constants.hpp"
#include "platefit/MeasuredPicture.hpp"
#include "solve/Catalogue.hpp"
#include "solve/ResidualsPicture.hpp"
#include "platefit/Program.hpp"
#include "platefit/Texts.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
// The measurement's texts are in the Windows code page.
QString CodePage(const std::string& text) { return Utf8(WinToDos(text)); }

double Degrees(double radians) { return radians / RadiansPerDegree; }

QJsonArray Strings(const std::vector<std::string>& lines) {
  QJsonArray array;
  for (const std::string& line : lines) array.append(Utf8(line));
  return array;
}

std::string FileIn(const std::string& folder, const std::string& name) {
  // An empty folder leaves the bare name, which means the current folder; "out" and "out/" both
  // give "out/name".
  return folder.empty() ? name : (folder.back() == '/' ? folder + name : folder + "/" + name);
}

}  // namespace

// Builds one object per picture, also for one that failed. Most values that are not known leave
// their key out, but resultsFile and wcsFile are written as null.
std::string PictureReportJson(const PictureReport& r) {
  QJsonObject o;
  o["picture"] = Utf8(r.Picture);
  o["measured"] = r.Measured;
  if (!r.Problem.empty()) o["error"] = Utf8(r.Problem);
  if (r.Origin.Ok) {
    o["time"] = Utf8(IsoUtcText(r.Origin.TimeUtc));
    o["timeSource"] = Utf8(r.Origin.TimeSource);
    QJsonObject site;
    site["latitude"] = r.Origin.Site.LatitudeDeg;
    site["longitude"] = r.Origin.Site.LongitudeDeg;
    if (r.Origin.Site.HasHeight) site["height"] = r.Origin.Site.HeightM;
    o["site"] = site;
    o["siteSource"] = Utf8(r.Origin.SiteSource);
  }
  const Measurement& m = r.Result.M;
  // The third object: the Moon, or the planet --object names.
  const QString thirdName = m.ObjectName.empty() ? QString("Moon") : CodePage(m.ObjectName);
  o["object"] = thirdName;
  QJsonArray objects;
  const char* roles[TargetCount] = {"reference1", "reference2", "moon"};
  for (std::size_t i = 0; i < TargetCount; ++i) {
    const SubPixelCentre& c = m.Centres[i];
    // Objects without a known centre are left out, so a reader should go by "role" and not by
    // position in the array.
    if (!c.Known) continue;
    QJsonObject object;
    object["role"] = roles[i];
    object["name"] = i < 2 ? CodePage(m.Refs[i].Name) : thirdName;
    object["x"] = c.X;
    object["y"] = c.Y;
    object["sigma"] = c.Sigma;
    // The circle is kept in pixels of the shown picture; Scale brings its radius to the full-size
    // pixels of x and y.
    object["radius"] = double(m.Circles[i].r) * m.Pic.Scale;
    if (i < 2) {
      object["ra"] = Degrees(m.Refs[i].Position.Longitude);
      object["dec"] = Degrees(m.Refs[i].Position.Latitude);
    }
    objects.append(object);
  }
  if (!objects.isEmpty()) o["objects"] = objects;
  if (r.Measured) {
    QJsonObject moon;
    const PlateEvaluation& p = r.Result.Plate;
    if (p.MoonFound) {
      moon["ra"] = Degrees(p.MoonRa);
      moon["dec"] = Degrees(p.MoonDec);
      const SubPixelCentre& c = m.CentreOf(Target::Moon);
      // Pixels times arc seconds per pixel: a sigma of 0.2 at a scale of 3 gives 0.6 arc seconds.
      if (c.Known) moon["uncertaintyArcsec"] = c.Sigma * p.ObservedPlate.Solution.Scale;
    }
    moon["flatRa"] = Degrees(r.Result.Flat.MoonRA);
    moon["flatDec"] = Degrees(r.Result.Flat.MoonDec);
    o["moon"] = moon;
    // Whether there is a clock line at all decides whether the object gets a "clock" entry.
    if (const std::optional<std::string> line = ClockSectionLine(m, p)) {
      const ClockReading reading = PictureClock(m, p);
      QJsonObject clock;
      clock["seconds"] = reading.ErrorSeconds;
      clock["sigmaSeconds"] = reading.SigmaSeconds;
      // The line is indented for the results file; the blanks in front are dropped here.
      clock["text"] = CodePage(line->substr(line->find_first_not_of(' ')));
      o["clock"] = clock;
    }
  }
  if (r.Measured && r.Result.Plate.Stars) {
    const StarSolution& stars = *r.Result.Plate.Stars;
    const solve::PlateSolution& s = stars.Observed;
    QJsonObject plate;
    plate["starsDetected"] = stars.Detected;
    plate["starsIdentified"] = s.Used;
    // s.Stars holds the rejected stars as well: 42 in the list with 39 used makes 3 rejected.
    plate["starsRejected"] = int(s.Stars.size()) - s.Used;
    plate["rmsResidualArcsec"] = s.RmsArcsec;
    plate["sipOrder"] = s.SipOrder;
    plate["log10Odds"] = stars.Log10Odds;
    plate["scaleArcsecPerPixel"] = s.Scale;
    plate["mirrored"] = stars.Mirrored;
    QJsonArray list;
    for (const solve::FittedStar& f : s.Stars) {
      QJsonObject star;
      star["name"] = Utf8(f.Name);
      star["magnitude"] = f.Magnitude;
      star["x"] = f.X;
      star["y"] = f.Y;
      star["residualArcsec"] = f.ResidualArcsec;
      star["saturated"] = f.Saturated;
      star["rejected"] = f.Rejected;
      list.append(star);
    }
    plate["stars"] = list;
    o["starPlate"] = plate;
  }
  // A focal length of 0 stands for one that is not known.
  if (r.FocalLengthMm > 0.0) o["focalLength"] = r.FocalLengthMm;
  if (r.FocalLength35mm > 0.0) o["focalLength35mm"] = r.FocalLength35mm;
  o["resultsFile"] = r.ResultsFile.empty() ? QJsonValue() : QJsonValue(Utf8(r.ResultsFile));
  o["wcsFile"] = r.WcsFile.empty() ? QJsonValue() : QJsonValue(Utf8(r.WcsFile));
  if (!r.ResidualsFile.empty()) o["residualsFile"] = Utf8(r.ResidualsFile);
  o["warnings"] = Strings(r.Warnings);
  // Compact output has no line breaks, so each report stays on a single line of the output.
  const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
  return std::string(json.constData(), std::size_t(json.size()));
}

namespace {

// A picture to measure: its origin and the results file name it will take.
struct Job {
  std::size_t Index = 0;
  PictureReport Report;
  PictureTags Tags;
  std::string Name;  // results file name without ".txt" (code page); empty when not measured
  // Tells a name clash from a failed measurement: RunMeasure counts the first as unwritten and the
  // second as unmeasured, which lead to different exit codes.
  bool Collides = false;
};

// Runs on a worker thread. It changes nothing but its own job; request and catalogue are shared
// between the workers and only read, which is why neither needs a lock.
void Measure(const MeasureRequest& request, const solve::CatalogueLoad& catalogue, Job& job) {
  PictureReport& r = job.Report;
  const MeasuredPicture picture = LoadMeasuredPicture(r.Picture);
  if (!picture.Ok) {
    r.Problem = "the picture cannot be read: " + picture.Problem;
    return;
  }
  std::string problem;
  Measurement m = MeasurementFor(request, r.Picture, r.Origin, job.Tags, picture.Values.Width, picture.Values.Height,
                                 picture.SizeAsked, problem);
  if (!problem.empty()) {
    r.Problem = problem;
    return;
  }
  StarsForMeasuring stars;
  // Only a pointer is stored, so the catalogue must outlive the measuring; RunMeasure keeps it
  // until the threads are joined. Without usable stars the pointer is left unset and
  // CatalogueProblem carries the reason.
  if (catalogue.Ok() && !catalogue.Stars.Stars.empty()) stars.Catalogue = &catalogue.Stars;
  stars.CatalogueProblem = catalogue.Problem;
  if (request.Scale) {
    stars.Hint.Low = request.Scale->first;
    stars.Hint.High = request.Scale->second;
  }
  stars.Hint.FocalLength35mm = job.Tags.FocalLength35mm;
  r.Result = MeasureOnPicture(std::move(m), request, picture.Values, stars);
  r.Measured = r.Result.Measured;
  if (!r.Measured) r.Problem = r.Result.Problem;
  // Appended, so that the warnings about time and site stay in front.
  for (const std::string& w : r.Result.Warnings) r.Warnings.push_back(w);
}

// Gives for example "platefit: 4 of 10 pictures, last a.jpg, about 30 s left". The time is left
// out before the first picture is done, when there is nothing to estimate from, and after the
// last.
std::string ProgressLine(std::size_t done, std::size_t all, const std::string& current, double secondsLeft) {
  std::string line = "platefit: " + std::to_string(done) + " of " + std::to_string(all) + " pictures";
  if (!current.empty()) line += ", " + current;
  if (done > 0 && done < all) line += ", about " + std::to_string(long(secondsLeft + 0.5)) + " s left";
  return line;
}

}  // namespace

void KeepPictureBuffersInTheHeap() {
  // With no mmap blocks allowed, large buffers come from the heap, and the trim threshold below
  // keeps freed heap memory in the process. The next picture can then reuse those pages instead of
  // having them mapped and cleared anew. Both settings hold for the whole process.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

// Returns 2 when the output folder is unusable, 1 when something could not be written, 3 when a
// picture could not be measured, and otherwise 0.
int RunMeasure(const MeasureRequest& request, std::ostream& out, std::ostream& err, bool progress,
               const FileSystemCalls& calls) {
  // The error_code form does not throw; a folder that cannot be examined counts as no folder.
  if (std::error_code error; !request.OutputDir.empty() && !std::filesystem::is_directory(request.OutputDir, error)) {
    err << "platefit: option '--output': \"" << request.OutputDir << "\" is not a folder (platefit --help lists the options)\n";
    return 2;
  }
  // Sized once and not resized later, because the workers hold references into it.
  std::vector<Job> jobs(request.Pictures.size());
  std::map<std::string, std::size_t> names;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Job& job = jobs[i];
    job.Index = i;
    job.Report.Picture = request.Pictures[i];
    job.Tags = ReadPictureTags(request.Pictures[i]);
    job.Report.FocalLengthMm = job.Tags.FocalLengthMm;
    job.Report.FocalLength35mm = job.Tags.FocalLength35mm;
    job.Report.Origin = TimeAndSiteOf(request, job.Tags);
    if (!job.Report.Origin.Ok) {
      job.Report.Problem = job.Report.Origin.Problem;
      continue;
    }
    job.Report.Warnings = job.Report.Origin.Warnings;
    // A file that is no picture file is told as such when it is measured, and takes no name.
    if (std::error_code error; !std::filesystem::is_regular_file(request.Pictures[i], error)) continue;
    // The names are built before the threads start, so which picture keeps a shared name depends
    // on the order given and not on which finishes first.
    const ClockTexts clock = ClockTextsOf(job.Report.Origin.TimeUtc);
    job.Name = BuildResultFileName(DosToWin(request.Place), DosToWin(request.Observer), clock.Day, clock.Month,
                                   clock.Year, clock.Time);
    // The first picture with a name keeps it; a later one would overwrite its file.
    if (const auto [at, fresh] = names.emplace(job.Name, i); !fresh) {
      // The Problem set with this keeps the picture from being measured, even if the holder of the
      // name should fail later.
      job.Collides = true;
      job.Report.Problem = "its results file \"" + WinToDos(job.Name) + ".txt\" is the one of " +
                           request.Pictures[at->second] + " (the same place, observer and minute): not written";
    }
  }

  // The star catalogue, read once for all pictures; a planet in the Moon's place is
  // measured on its references alone.
  solve::CatalogueLoad catalogue;
  if (request.Object.empty()) catalogue = solve::LoadInstalledCatalogue();

  // Guards ready. A worker takes it after its last write to a job and the calling thread takes it
  // to fetch the index, so the finished report is fully visible there.
  std::mutex lock;
  std::condition_variable finished;
  std::deque<std::size_t> ready;
  std::atomic<std::size_t> next{0};
  std::vector<std::string> current(jobs.size());
  const auto work = [&] {
    // fetch_add hands each index to exactly one worker; a worker ends at the first index past the
    // list.
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      Job& job = jobs[i];
      if (job.Report.Problem.empty()) Measure(request, catalogue, job);
      std::lock_guard<std::mutex> hold(lock);
      ready.push_back(i);
      finished.notify_one();
    }
  };
  // hardware_concurrency may return 0 when the number is not known.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // No more threads than pictures: 3 pictures with Jobs 8 start 3 threads, and an empty list
  // starts none.
  const std::size_t workers =
      std::min<std::size_t>(jobs.size(), request.Jobs > 0 ? std::size_t(request.Jobs) : std::size_t(cores));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);

  bool unwritten = false, unmeasured = false;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t done = 0; done < jobs.size(); ++done) {
    std::size_t i;
    {
      std::unique_lock<std::mutex> hold(lock);
      // The condition covers a notification sent before this wait began, as well as a wake-up
      // without one.
      finished.wait(hold, [&] { return !ready.empty(); });
      i = ready.front();
      ready.pop_front();
    }
    PictureReport& r = jobs[i].Report;
    // A message line takes the progress line's place; the progress line follows it.
    if (progress) err << "\r\033[K";
    if (r.Measured) {
      const std::string txt = FileIn(request.OutputDir, WinToDos(r.Result.M.ResultFileName + ".txt"));
      const SafeWriteResult written = WriteFileSafely(txt, r.Result.ResultsBytes, calls);
      if (!written.Ok) {
        err << "platefit: " << r.Picture << ": the results file \"" << txt
            << "\" could not be written: " << written.Reason << "\n";
        unwritten = true;
      } else {
        // Set only after the write succeeded, so the JSON report and the text line name a file
        // only when it was written.
        r.ResultsFile = txt;
        // The .wcs and residuals files are tried only once the results file is in place. Each
        // failure is reported on its own and does not stop the other file.
        if (!r.Result.WcsText.empty()) {
          const std::string wcs = FileIn(request.OutputDir, WinToDos(r.Result.M.ResultFileName + ".wcs"));
          const SafeWriteResult header = WriteFileSafely(wcs, r.Result.WcsText, calls);
          if (header.Ok) {
            r.WcsFile = wcs;
          } else {
            err << "platefit: " << r.Picture << ": the file \"" << wcs << "\" could not be written: " << header.Reason
                << "\n";
            unwritten = true;
          }
        }
        if (r.Result.Plate.Stars) {
          const std::string svg = FileIn(request.OutputDir, WinToDos(r.Result.M.ResultFileName + ".residuals.svg"));
          const SafeWriteResult picture = WriteFileSafely(svg, solve::ResidualsSvg(r.Result.Plate.Stars->Observed), calls);
          if (picture.Ok) {
            r.ResidualsFile = svg;
          } else {
            err << "platefit: " << r.Picture << ": the file \"" << svg << "\" could not be written: " << picture.Reason
                << "\n";
            unwritten = true;
          }
        }
      }
    } else if (jobs[i].Collides) {
      err << "platefit: " << r.Picture << ": " << r.Problem << "\n";
      unwritten = true;
    } else {
      err << "platefit: " << r.Picture << ": " << r.Problem << "\n";
      unmeasured = true;
    }
    // Warnings are told for failed pictures too, and in JSON mode in addition to the report's own
    // list.
    for (const std::string& w : r.Warnings) err << "platefit: " << r.Picture << ": warning: " << w << "\n";
    if (request.Json) {
      // JSON gives a line for every picture; the text form below gives one only where a results
      // file was written.
      out << PictureReportJson(r) << "\n";
    } else if (!r.ResultsFile.empty()) {
      const PlateEvaluation& p = r.Result.Plate;
      out << r.Picture << ": " << r.ResultsFile;
      if (!r.WcsFile.empty()) out << ", " << r.WcsFile;
      if (!r.ResidualsFile.empty()) out << ", " << r.ResidualsFile;
      if (p.MoonFound)
        out << "; " << (r.Result.M.ObjectName.empty() ? std::string("Moon") : WinToDos(r.Result.M.ObjectName))
            << " alpha = " << HoursText(p.MoonRa) << ", delta = " << WinToDos(DegreesText(p.MoonDec));
      out << "\n";
    }
    // Lets a program reading the output have each picture's line as soon as it is done.
    out.flush();
    if (progress) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Assumes the remaining pictures take the average time so far: 20 s for 4 of 10 leaves 20 /
      // 4 * 6 = 30 s.
      const double left = elapsed / double(done + 1) * double(jobs.size() - done - 1);
      const std::string nextName = done + 1 < jobs.size() ? "last " + r.Picture : std::string();
      // Rewrites the same terminal line each time; only the last one ends with a line break, so
      // that later output starts on a fresh line.
      err << (progress ? "\r\033[K" : "") << ProgressLine(done + 1, jobs.size(), nextName, left) << (done + 1 == jobs.size() ? "\n" : "")
          << std::flush;
    }
  }
  // The threads use the queue, lock and jobs of this function, so they must have ended before it
  // returns.
  for (std::thread& t : threads) t.join();
  // Catches output that failed on the way, such as a full disk behind a redirected stream.
  if (!out) unwritten = true;
  // A failed write outranks a failed measurement when both happened.
  return unwritten ? 1 : unmeasured ? 3 : 0;
}
