#include "platefit/StarSolving.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "astro/Constants.hpp"
#include "astro/NumberText.hpp"
#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"
#include "measure/Refraction.hpp"
#include "platefit/PlateEvaluation.hpp"
#include "solve/FieldSearch.hpp"
#include "solve/StarList.hpp"
#include "solve/TangentFit.hpp"

namespace {

// The diagonal of a 35 mm frame, millimetres: a 35 mm equivalent focal length gives the
// angle the picture's diagonal spans.
constexpr double FullFrameDiagonalMm = 43.2666;
// How far the scale from the focal length may be off (a zoom's tag rounded, a crop).
constexpr double FocalScaleSlack = 0.25;
// The Moon's disc and its glare are masked out to this many radii, plus a margin.
constexpr double MaskRadii = 1.3;
constexpr double MaskMarginPixels = 20.0;
// How far the Moon's centre on the picture may be from where the solution puts its
// predicted place: the centre's error (pixels and a part of the radius) and the sky's:
// the ephemeris and a camera clock off by a minute or two.
constexpr double AnchorPixels = 3.0;
constexpr double AnchorRadii = 0.03;
constexpr double AnchorArcsec = 120.0;
// With the Moon's anchor a true placing is among the first few hundred verified; a
// picture whose stars are not in the catalogue is given up on after this many per octave.
constexpr int AnchoredCandidates = 2000;
// A detection this close to a planet's place on the plate is the planet, whatever star
// the catalogue has there: pixels, and arc seconds for the ephemeris.
constexpr double PlanetClearancePixels = 4.0;
constexpr double PlanetClearanceArcsec = 10.0;
// Of the matched stars, this many of the brightest are considered for references 1 and 2.
constexpr std::size_t ChosenAmong = 10;

double Folded(double angle) {
  angle = std::fmod(angle, 2.0 * std::numbers::pi);
  return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle;
}

// The plane of the Moon's limb fit through the solution with the air: pixels to the
// topocentric standard coordinates about the Moon (east, north), in pixels of the plate's
// scale; the disc's flattening by the air is undone point by point.
PlaneMapping TopocentricPlaneOfStars(const ObserverSky& sky, const solve::PlateSolution& observed, double x,
                                     double y) {
  double ra0 = 0, dec0 = 0;
  solve::SolutionPixelToSky(observed, x, y, ra0, dec0);
  const SkyPlace seenMoon{ra0, dec0};
  const TangentPoint from = MakeTangentPoint(seenMoon);
  const TangentPoint to = MakeTangentPoint(RemoveRefraction(sky, seenMoon).Place);
  const double unit = (observed.Scale > 0.0 ? observed.Scale : 1.0) / ArcsecondsPerRadian;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PlaneMapping mapping;
  mapping.ToPlane = [=](double px, double py) {
    double ra = 0, dec = 0, xi = 0, eta = 0;
    solve::SolutionPixelToSky(observed, px, py, ra, dec);
    if (!solve::ToStandard(ra0, dec0, ra, dec, xi, eta)) return PlanePoint{nan, nan};
    const StandardPoint t = TopocentricStandard(sky, from, to, StandardPoint{xi, eta});
    return PlanePoint{t.Xi / unit, t.Eta / unit};
  };
  mapping.ToPixel = [=](double u, double v) {
    const StandardPoint o = ObservedStandard(sky, to, from, StandardPoint{u * unit, v * unit});
    double ra = 0, dec = 0, px = nan, py = nan;
    solve::FromStandard(ra0, dec0, o.Xi, o.Eta, ra, dec);
    if (!solve::SolutionSkyToPixel(observed, ra, dec, px, py)) return PlanePoint{nan, nan};
    return PlanePoint{px, py};
  };
  return mapping;
}

// References 1 and 2: of the brightest well-measured stars that are not saturated (any
// when fewer than two are not), the pair farthest apart on the picture.
std::array<int, 2> ChooseReferences(const solve::PlateSolution& s) {
  std::vector<int> kept;
  for (int pass = 0; pass < 2 && kept.size() < 2; ++pass) {
    kept.clear();
    for (std::size_t i = 0; i < s.Stars.size(); ++i) {
      const solve::FittedStar& f = s.Stars[i];
      if (f.Rejected || (pass == 0 && f.Saturated)) continue;
      if (pass == 0 && s.RmsPixels > 0.0 && std::hypot(f.ResidualX, f.ResidualY) > 3.0 * s.RmsPixels) continue;
      kept.push_back(int(i));
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [&s](int a, int b) { return s.Stars[a].Magnitude < s.Stars[b].Magnitude; });
  if (kept.size() > ChosenAmong) kept.resize(ChosenAmong);
  std::array<int, 2> chosen{{-1, -1}};
  double farthest = -1.0;
  for (std::size_t i = 0; i < kept.size(); ++i)
    for (std::size_t j = i + 1; j < kept.size(); ++j) {
      const solve::FittedStar &a = s.Stars[kept[i]], &b = s.Stars[kept[j]];
      const double d = std::hypot(a.X - b.X, a.Y - b.Y);
      if (d > farthest) {
        farthest = d;
        chosen = {kept[i], kept[j]};
      }
    }
  return chosen;
}

// The matches without the detections that are planets: each planet's place for the
// instant, as the camera sees it, mapped through the plate.
std::vector<solve::StarMatch> WithoutPlanets(const Measurement& m, const ObserverSky& sky,
                                             const solve::PlateSolution& plate,
                                             const std::vector<solve::DetectedStar>& stars,
                                             const std::vector<solve::StarMatch>& matches) {
  std::vector<PlanePoint> planets;
  for (const Body body : {Body::Mercury, Body::Venus, Body::Mars, Body::Jupiter, Body::Saturn, Body::Uranus,
                          Body::Neptune}) {
    const PolarCoords place = BodyPositionAtTT(m.ObsDate, m.ObserverPolar, body, m.TimeUT, 0.0).TopocentricPolar;
    const SkyPlace seen = LiftToObserved(sky, SkyPlace{Folded(place.Longitude), place.Latitude}).Place;
    double x = 0, y = 0;
    if (solve::SolutionSkyToPixel(plate, seen.Ra, seen.Dec, x, y) && x > -50 && y > -50 && x < plate.Width + 50 &&
        y < plate.Height + 50)
      planets.push_back({x, y});
  }
  const double clearance = PlanetClearancePixels + PlanetClearanceArcsec / std::max(plate.Scale, 1e-6);
  std::vector<solve::StarMatch> kept;
  for (const solve::StarMatch& match : matches) {
    const solve::DetectedStar& d = stars[std::size_t(match.Detected)];
    const bool planet = std::any_of(planets.begin(), planets.end(), [&](const PlanePoint& p) {
      return std::hypot(d.X - p.X, d.Y - p.Y) < clearance + 2.0 * d.Size;
    });
    if (!planet) kept.push_back(match);
  }
  return kept;
}

std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

void SearchedScales(const ScaleHint& hint, int width, int height, double& low, double& high) {
  if (hint.Low > 0.0 && hint.High >= hint.Low) {
    low = hint.Low;
    high = hint.High;
    return;
  }
  const double diagonal = std::hypot(width, height);
  if (hint.FocalLength35mm > 0.0 && diagonal > 0.0) {
    const double span = 2.0 * std::atan(FullFrameDiagonalMm / (2.0 * hint.FocalLength35mm));
    const double scale = span * ArcsecondsPerRadian / diagonal;
    low = scale * (1.0 - FocalScaleSlack);
    high = scale * (1.0 + FocalScaleSlack);
    return;
  }
  low = 1.0;
  high = 200.0;
}

StarSolution SolveStarsOfPicture(const Measurement& m, const GreyWindow& grey, const PixelCircle& moon,
                                 const solve::Catalogue& catalogue, const ScaleHint& hint) {
  StarSolution out;
  const int width = grey.Width, height = grey.Height;
  if (grey.Left != 0 || grey.Top != 0 || width <= 0 || height <= 0 ||
      grey.Samples.size() != std::size_t(width) * std::size_t(height)) {
    out.Reason = "the picture's values are not the whole picture";
    return out;
  }
  solve::DetectionOptions detection;
  detection.SaturationLevel = grey.Saturation;
  if (moon.R > 0.0) detection.Masks.push_back({moon.X, moon.Y, MaskRadii * moon.R + MaskMarginPixels});
  const solve::StarList list = solve::DetectStars(grey.Samples.data(), width, height, detection);
  if (!list.Ok()) {
    out.Reason = "the stars could not be detected: " + list.Problem;
    return out;
  }
  out.Detected = int(list.Stars.size());
  out.HotPixels = list.HotPixels;

  // Where the Moon is for the picture's instant and site, as the camera sees it.
  const ObserverSky sky = SkyOfMeasurement(m);
  const PolarCoords place =
      BodyPositionAtTT(m.ObsDate, m.ObserverPolar, Body::Moon, m.TimeUT, 0.0).TopocentricPolar;
  const SkyPlace seenMoon = LiftToObserved(sky, SkyPlace{Folded(place.Longitude), place.Latitude}).Place;

  solve::FieldSearchRequest search;
  search.Width = width;
  search.Height = height;
  SearchedScales(hint, width, height, search.ScaleLow, search.ScaleHigh);
  search.NearRa = seenMoon.Ra;
  search.NearDec = seenMoon.Dec;
  // The frame's centre is as far from the Moon as the Moon's pixel is from the centre.
  const double fromCentre = std::hypot(moon.X - (width - 1) / 2.0, moon.Y - (height - 1) / 2.0);
  search.NearRadius = 1.1 * fromCentre * search.ScaleHigh / ArcsecondsPerRadian + 1e-4;
  search.Epoch = solve::JulianYear(TerrestrialJulianDate(m.ObsDate, m.TimeUT));
  search.Anchor = solve::MoonAnchor{moon.X, moon.Y, seenMoon.Ra, seenMoon.Dec, AnchorPixels + AnchorRadii * moon.R};
  search.AnchorToleranceArcsec = AnchorArcsec;
  search.MaximumCandidates = AnchoredCandidates;
  if (!sky.Air.Off()) {
    search.ToPicturePlace = [&sky](double& ra, double& dec) {
      const SkyPlace lifted = LiftToObserved(sky, SkyPlace{ra, dec}).Place;
      ra = lifted.Ra;
      dec = lifted.Dec;
    };
  }
  const solve::FieldSearchResult found = solve::SearchField(list.Stars, catalogue, search);
  if (!found.Id.Solved) {
    out.Reason = Count(list.Stars.size(), "star") + " detected; " + found.Id.Reason;
    return out;
  }
  solve::PlateFit observed = solve::FitPlate(list.Stars, found.References, found.Id.Matches, width, height,
                                             found.Id.CentreRa, found.Id.CentreDec);
  if (!observed.Ok) {
    out.Reason = Count(found.Id.Matches.size(), "star") + " identified; " + observed.Problem;
    return out;
  }
  // A planet on the picture is no star, even where the catalogue has a star.
  const std::vector<solve::StarMatch> matches =
      WithoutPlanets(m, sky, observed.Solution, list.Stars, found.Id.Matches);
  if (matches.size() != found.Id.Matches.size()) {
    observed = solve::FitPlate(list.Stars, found.References, matches, width, height, found.Id.CentreRa,
                               found.Id.CentreDec);
    if (!observed.Ok) {
      out.Reason = Count(matches.size(), "star") + " identified besides the planets; " + observed.Problem;
      return out;
    }
  }
  solve::PlateFit catalogued = observed;
  if (!sky.Air.Off()) {
    // The same stars at their catalogue places, for a header other tools overlay with
    // the catalogue.
    catalogued = solve::FitPlate(list.Stars, found.Catalogued, matches, width, height, found.Id.CentreRa, found.Id.CentreDec);
    if (!catalogued.Ok) {
      out.Reason = Count(found.Id.Matches.size(), "star") + " identified; " + catalogued.Problem;
      return out;
    }
  }
  out.Observed = observed.Solution;
  out.Catalogue = catalogued.Solution;
  out.Log10Odds = found.Id.LogOdds / std::log(10.0);
  out.Mirrored = found.Id.Mirrored;
  out.Chosen = ChooseReferences(out.Observed);
  if (out.Chosen[0] < 0) {
    out.Reason = Count(out.Observed.Stars.size(), "star") + " identified, but no two of them fit the plate well";
    return out;
  }
  out.Solved = true;
  return out;
}

CentreOutcome CentreMoonOnStars(const Measurement& m, const StarSolution& stars, const Circle& current,
                                const PictureWindowSource& source) {
  const double s = m.Pic.Scale;
  const double x = current.x * s, y = current.y * s;
  const ObserverSky sky = SkyOfMeasurement(m);
  const PlaneMapping plane = sky.Air.Off() ? solve::SolutionPlaneAbout(stars.Observed, x, y)
                                           : TopocentricPlaneOfStars(sky, stars.Observed, x, y);
  return CentreMoonInPlane(m, current, source, plane, MoonLitSide(m, solve::TangentPlateOf(stars.Observed)));
}

Measurement WithChosenReferences(Measurement m, const StarSolution& stars) {
  const double s = m.Pic.Scale;
  for (std::size_t i = 0; i < 2; ++i) {
    const int k = stars.Chosen[i];
    if (k < 0 || std::size_t(k) >= stars.Catalogue.Stars.size()) continue;
    const solve::FittedStar& star = stars.Catalogue.Stars[std::size_t(k)];
    Reference& ref = m.Refs[i];
    ref.Kind = 's';
    ref.IsPlanet = false;
    ref.Name = star.Name;
    ref.RaText = ShortestText(star.Ra / RadiansPerDegree);
    ref.DecText = ShortestText(star.Dec / RadiansPerDegree);
    ref.Position = PolarCoords{1.0, star.Ra, star.Dec};
    const Target t = static_cast<Target>(i);
    m.At(t) = Circle{static_cast<std::int32_t>(std::lround(star.X / s)), static_cast<std::int32_t>(std::lround(star.Y / s)),
                     CentredRadiusAtLeast};
    const solve::FittedStar& seen = stars.Observed.Stars[std::size_t(k)];
    m.CentreOf(t) = SubPixelCentre{true, seen.X, seen.Y, seen.Error};
  }
  return m;
}
