/*
 * Solves a picture's plate from the command line: finds its stars, identifies them against the
 * catalogue, fits the plate and writes a .wcs header and a drawing of the residuals. The field to
 * search comes from the request's coordinates or, without them, from the blind solver; after that
 * both ways share the same search and fit. Each stage needs the one before it, and a stage that
 * fails puts its reason on err and ends the run with a return code. The report, as text or JSON,
 * goes to out only after both files are written.
 */
#include "platefit/SolveCommand.hpp"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "astro/Constants.hpp"
#include "picture/PictureTags.hpp"
#include "picture/PictureValues.hpp"
#include "solve/BlindSolve.hpp"
#include "solve/Catalogue.hpp"
#include "solve/FieldSearch.hpp"
#include "solve/Identification.hpp"
#include "solve/PlateSolution.hpp"
#include "solve/ResidualsPicture.hpp"
#include "solve/SolutionHeader.hpp"
#include "solve/StarList.hpp"
#include "solve/TangentFit.hpp"
#include "terminal/SafeFile.hpp"

namespace {

constexpr double Degree = std::numbers::pi / 180.0;
constexpr double UnixEpochJulianDate = 2440587.5;  // 1970 January 1, 0 h

// Fixed(2.5, 2) gives "2.50"; snprintf cuts a text longer than 47 characters to fit the buffer.
std::string Fixed(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Returns the first problem found, or an empty text when the request can be run. The coordinates
// are dereferenced only after the checks that both are there.
std::string ArgumentProblem(const SolveRequest& r, const solve::BlindSolver& blind) {
  if (r.picture.empty()) return "--solve needs a picture file";
  if (r.nearRaHours.has_value() != r.nearDecDeg.has_value() || (!r.nearRaHours && !blind.Ok())) {
    std::string text = "--solve needs --near RA_HOURS,DEC_DEG[,RADIUS_DEG]: the field's centre within a few degrees";
    if (!r.nearRaHours) text += " (without it: blind solving, but " + blind.Problem + ")";
    return text;
  }
  if (!r.nearRaHours) return "";
  // The ranges are tested as "not inside", so a NaN, which fails every comparison, is refused too.
  // 24 h itself is refused, while both poles are allowed.
  if (!(*r.nearRaHours >= 0.0 && *r.nearRaHours < 24.0)) return "--near: the right ascension must be 0 to 24 hours";
  if (!(*r.nearDecDeg >= -90.0 && *r.nearDecDeg <= 90.0)) return "--near: the declination must be -90 to 90 degrees";
  if (r.nearRadiusDeg && !(*r.nearRadiusDeg > 0.0 && *r.nearRadiusDeg <= 30.0)) {
    return "--near: the radius must be more than 0 and at most 30 degrees";
  }
  if (r.scaleLow.has_value() != r.scaleHigh.has_value()) return "--scale needs LOW..HIGH";
  // Equal ends are allowed and ask for a single scale.
  if (r.scaleLow && !(*r.scaleLow > 0.0 && *r.scaleHigh >= *r.scaleLow && *r.scaleHigh <= 10000.0)) {
    return "--scale: LOW..HIGH must be arc seconds per pixel with 0 < LOW <= HIGH";
  }
  return "";
}

std::string BaseName(const std::string& path) {
  // Drops the folder and the last extension: "shots/m42.fits" gives "m42", so the results land in
  // the output folder and not beside the picture.
  return std::filesystem::path(path).stem().string();
}

// The picture's epoch (Julian year) for the catalogue's proper motions: its own time,
// where its tags have one (a camera's zone-less time is off by hours at most: nothing
// for the stars' motions).
struct PictureEpoch {
  // Stays at 2000.0 when the tags have no time.
  double Year = 2000.0;
  std::string Source;  // the tags that gave it; empty: the picture has no date
};

PictureEpoch EpochOf(const std::string& picturePath) {
  PictureEpoch e;
  const PictureTags tags = ReadPictureTags(picturePath);
  if (!tags.Time.Known) return e;
  // Milliseconds since 1970 become days and are added to that day's Julian date: 43,200,000 ms is
  // half a day and gives 2440588.0.
  e.Year = solve::JulianYear(UnixEpochJulianDate + double(tags.Time.Milliseconds) / (SecondsPerDay * 1000.0));
  e.Source = tags.Time.Source;
  return e;
}

std::string EpochLine(const PictureEpoch& e) {
  // Goes by the source and not by the year, because a dated picture could also come out at 2000.0.
  if (e.Source.empty()) return "  epoch 2000.0: the picture has no date\n";
  return "  epoch: " + Fixed(e.Year, 2) + " (the picture's time, " + e.Source + ")\n";
}

}  // namespace

// Returns SolveWrongArguments for a bad request, folder or unreadable picture, SolveNotSolved for
// any failure from the catalogue on, and SolveSolved at the end.
int RunSolve(const SolveRequest& request, std::ostream& out, std::ostream& err) {
  const char* searchPath = std::getenv("PATH");
  // With coordinates no search for the blind solver is made; the default one is then never asked
  // whether it is usable. The null test matters because getenv returns null when PATH is not set.
  const solve::BlindSolver blind =
      request.nearRaHours ? solve::BlindSolver{} : solve::FindBlindSolver(searchPath != nullptr ? searchPath : "");
  if (const std::string problem = ArgumentProblem(request, blind); !problem.empty()) {
    err << "platefit: " << problem << "\n";
    return SolveWrongArguments;
  }
  const std::filesystem::path folder = request.outputDir.empty() ? std::filesystem::path(".") : std::filesystem::path(request.outputDir);
  std::error_code code;
  // The error_code form does not throw: a folder that is missing or cannot be examined gives false
  // and ends here, before the picture is read.
  if (!std::filesystem::is_directory(folder, code)) {
    err << "platefit: --output: " << folder.string() << " is not a folder\n";
    return SolveWrongArguments;
  }
  const FullGreyPicture picture = ReadFullGreyPicture(request.picture);
  if (!picture.Ok) {
    err << "platefit: cannot read the picture " << request.picture << ": " << picture.Problem << "\n";
    return SolveWrongArguments;
  }
  const std::string catalogueFile = solve::FindCatalogueFile();
  if (catalogueFile.empty()) {
    err << "platefit: not solved: no star catalogue is installed (install the Debian package "
        << solve::CataloguePackage << ")\n";
    return SolveNotSolved;
  }
  const solve::CatalogueLoad catalogue = solve::LoadCatalogue(catalogueFile);
  if (!catalogue.Ok()) {
    err << "platefit: not solved: " << catalogue.Problem << "\n";
    return SolveNotSolved;
  }

  solve::DetectionOptions detection;
  // Only eight-bit values have a known ceiling, 255; for other pictures the option keeps its
  // default.
  if (picture.EightBit) detection.SaturationLevel = 255.0;
  const solve::StarList stars = solve::DetectStars(picture.Grey.data(), picture.Width, picture.Height, detection);
  if (!stars.Ok()) {
    err << "platefit: not solved: " << stars.Problem << "\n";
    return SolveNotSolved;
  }

  solve::FieldSearchRequest search;
  search.Width = picture.Width;
  search.Height = picture.Height;
  search.ScaleLow = request.scaleLow.value_or(LowestSearchedScale);
  search.ScaleHigh = request.scaleHigh.value_or(HighestSearchedScale);
  solve::BlindSolution blindSolution;
  if (request.nearRaHours) {
    // Hours to degrees to radians: 6 h is 90 degrees, about 1.5708.
    search.NearRa = *request.nearRaHours * 15.0 * Degree;
    search.NearDec = *request.nearDecDeg * Degree;
    search.NearRadius = request.nearRadiusDeg.value_or(DefaultNearRadiusDegrees) * Degree;
  } else {
    // The blind solver finds the field; this program's own identification and fit
    // against its catalogue then give the solution as with --near.
    solve::BlindRequest b;
    b.Width = picture.Width;
    b.Height = picture.Height;
    b.ScaleLow = search.ScaleLow;
    b.ScaleHigh = search.ScaleHigh;
    blindSolution = solve::SolveBlind(blind, stars.Stars, b);
    if (!blindSolution.Solved) {
      err << "platefit: not solved: " << stars.Stars.size() << " stars detected; " << blindSolution.Problem << "\n";
      return SolveNotSolved;
    }
    search.NearRa = blindSolution.CentreRa;
    search.NearDec = blindSolution.CentreDec;
    search.NearRadius = BlindNearRadiusDegrees * Degree;
    // The blind solver's scale replaces the requested range by a narrow one, the same fraction
    // below and above it.
    search.ScaleLow = blindSolution.Scale * (1.0 - BlindScaleMargin);
    search.ScaleHigh = blindSolution.Scale * (1.0 + BlindScaleMargin);
  }
  const PictureEpoch epoch = EpochOf(request.picture);
  search.Epoch = epoch.Year;
  const solve::FieldSearchResult found = solve::SearchField(stars.Stars, catalogue.Stars, search);
  // Both names refer into found, which has to live as long as they are used. The matches and the
  // references come from the same search and go into the fit together.
  const solve::Identification& id = found.Id;
  const std::vector<solve::ReferenceStar>& refs = found.References;
  if (!id.Solved) {
    err << "platefit: not solved: " << stars.Stars.size() << " stars detected; ";
    // After a blind solve the message also says where the field was placed, so that a wrong place
    // can be told from a failed identification.
    if (!request.nearRaHours) {
      err << "solve-field placed the field at RA " << Fixed(blindSolution.CentreRa / Degree / 15.0, 4) << " h, Dec "
          << Fixed(blindSolution.CentreDec / Degree, 3) << " deg, " << Fixed(blindSolution.Scale, 3)
          << "\"/pixel, but there ";
    }
    err << id.Reason << "\n";
    return SolveNotSolved;
  }
  const solve::PlateFit fit =
      solve::FitPlate(stars.Stars, refs, id.Matches, picture.Width, picture.Height, id.CentreRa, id.CentreDec);
  if (!fit.Ok) {
    err << "platefit: not solved: " << fit.Problem << "\n";
    return SolveNotSolved;
  }
  const solve::PlateSolution& s = fit.Solution;
  std::string problem;
  const std::string header = solve::SolutionWcsText(s, std::nullopt, problem);
  // An empty header is the sign of failure, with the reason in problem. It is tested before
  // anything is written, so a failure up to here leaves no files.
  if (header.empty()) {
    err << "platefit: not solved: " << problem << "\n";
    return SolveNotSolved;
  }
  const std::string base = BaseName(request.picture);
  const std::string wcsPath = (folder / (base + ".wcs")).string();
  const std::string svgPath = (folder / (base + ".residuals.svg")).string();
  // The header is written first. If the drawing then fails, the run ends as not solved and the
  // header stays in the folder.
  for (const auto& [path, bytes] : {std::pair{wcsPath, header}, std::pair{svgPath, solve::ResidualsSvg(s)}}) {
    const SafeWriteResult written = WriteFileSafely(path, bytes);
    if (!written.Ok) {
      err << "platefit: " << written.Message << "\n";
      return SolveNotSolved;
    }
  }

  double centreRa = 0, centreDec = 0;
  // Pixel centres lie on whole numbers from 0, so the middle of a picture 4000 pixels wide is
  // 1999.5. The position is taken from the fitted solution, not from the identification's
  // estimate, and comes back in radians.
  solve::SolutionPixelToSky(s, (picture.Width - 1) / 2.0, (picture.Height - 1) / 2.0, centreRa, centreDec);
  // The size is made an int before the subtraction so that the count is signed: 10 fitted stars
  // with 8 used give 2 rejected.
  const int rejected = int(s.Stars.size()) - s.Used;
  // From natural to decimal logarithm: 23.03 / 2.3026 is about 10, odds of 10^10 to 1.
  const double log10Odds = id.LogOdds / std::log(10.0);
  if (request.json) {
    QJsonObject o;
    o["picture"] = QString::fromStdString(request.picture);
    o["solved"] = true;
    // The cast picks one of QJsonValue's number types; an unsigned size would be ambiguous between
    // them.
    o["stars_detected"] = int(stars.Stars.size());
    o["stars_identified"] = s.Used;
    o["stars_rejected"] = rejected;
    o["rms_residual_arcsec"] = s.RmsArcsec;
    o["sip_order"] = s.SipOrder;
    o["log10_odds"] = log10Odds;
    o["centre_ra_deg"] = centreRa / Degree;
    o["centre_dec_deg"] = centreDec / Degree;
    o["scale_arcsec_per_pixel"] = s.Scale;
    o["mirrored"] = id.Mirrored;
    o["found_by"] = request.nearRaHours ? "near" : "solve-field";
    // This key is present only after a blind solve, so a reader of the JSON must not count on it.
    if (!request.nearRaHours) o["solve_field_matches"] = int(blindSolution.Matches.size());
    o["epoch"] = epoch.Year;
    // A default QJsonValue is null, so the key stays in the output when the picture has no date.
    o["epoch_from"] = epoch.Source.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(epoch.Source));
    o["wcs"] = QString::fromStdString(wcsPath);
    o["residuals_svg"] = QString::fromStdString(svgPath);
    QJsonArray list;
    // Rejected stars are listed too, marked by their flag, so the list can be longer than
    // stars_identified.
    for (const solve::FittedStar& f : s.Stars) {
      QJsonObject star;
      star["name"] = QString::fromStdString(f.Name);
      star["magnitude"] = f.Magnitude;
      star["x"] = f.X;
      star["y"] = f.Y;
      star["residual_arcsec"] = f.ResidualArcsec;
      star["saturated"] = f.Saturated;
      star["rejected"] = f.Rejected;
      list.append(star);
    }
    o["stars"] = list;
    out << QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
    return SolveSolved;
  }
  out << "Solved " << request.picture << "\n";
  out << "  stars: " << s.Used << " identified of " << stars.Stars.size() << " detected, " << rejected
      << " rejected\n";
  out << "  centre: RA " << Fixed(centreRa / Degree / 15.0, 6) << " h, Dec " << Fixed(centreDec / Degree, 5)
      << " deg (J2000)\n";
  out << "  scale: " << Fixed(s.Scale, 4) << " arcsec/pixel" << (id.Mirrored ? ", mirrored" : "") << "\n";
  // The exponent is rounded to a whole number: 12.6 is shown as 10^13.
  out << "  fit: SIP order " << s.SipOrder << ", rms residual " << Fixed(s.RmsArcsec, 3)
      << " arcsec, odds 10^" << Fixed(log10Odds, 0) << " : 1 against chance\n";
  if (request.nearRaHours) {
    out << "  found by: --near\n";
  } else {
    out << "  found by: solve-field (" << blindSolution.Matches.size() << " of " << blindSolution.StarsGiven
        << " stars matched its index), then identified against the catalogue\n";
  }
  out << EpochLine(epoch);
  out << "  written: " << wcsPath << ", " << svgPath << "\n";
  // One line for each fitted star, the rejected ones included with the word in front.
  for (const solve::FittedStar& f : s.Stars) {
    out << "  " << (f.Rejected ? "rejected " : "") << f.Name << "  mag " << Fixed(f.Magnitude, 2) << "  pixel "
        << Fixed(f.X, 2) << ", " << Fixed(f.Y, 2) << "  residual " << Fixed(f.ResidualArcsec, 3) << "\"\n";
  }
  return SolveSolved;
}
