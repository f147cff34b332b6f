/*
 * Looks for the field one scale octave at a time, from the finest scale upwards, and stops at the
 * first that Identify solves. For each octave it builds a fresh request and a fresh list of
 * reference stars, so the matches in the result index the lists of the last octave tried.
 */
#include "solve/FieldSearch.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "astro/Constants.hpp"

namespace solve {

namespace {
// Every star the catalogue has near the field takes part; the identification uses the
// brightest and the verification the rest.
constexpr double AllMagnitudes = 99.0;
}  // namespace

std::vector<std::pair<double, double>> ScaleOctaves(double low, double high) {
  std::vector<std::pair<double, double>> ranges;
  if (!(low > 0.0) || !(high >= low)) return ranges;
  // 1 to 200 gives 1-2, 2-4 and so on up to 128-200. The test for an empty list lets low == high
  // still yield one range.
  for (double from = low; from < high || ranges.empty(); from *= 2.0) {
    ranges.push_back({from, std::min(from * 2.0, high)});
    if (from * 2.0 >= high) break;
  }
  return ranges;
}

FieldSearchResult SearchField(const std::vector<DetectedStar>& stars, const Catalogue& catalogue,
                              const FieldSearchRequest& request) {
  FieldSearchResult result;
  const double halfDiagonal = 0.5 * std::hypot(request.Width, request.Height);
  for (const auto& [low, high] : ScaleOctaves(request.ScaleLow, request.ScaleHigh)) {
    IdentificationRequest q;
    q.Width = request.Width;
    q.Height = request.Height;
    q.NearRa = request.NearRa;
    q.NearDec = request.NearDec;
    q.NearRadius = request.NearRadius;
    q.ScaleLow = low;
    q.ScaleHigh = high;
    q.MaximumCandidates = request.MaximumCandidates;
    if (request.Anchor) {
      q.Anchor = *request.Anchor;
      // Dividing by the octave's low end gives the most pixels the angle can cover: 60 arc seconds
      // at 2 per pixel add 30.
      q.Anchor->TolerancePixels += request.AnchorToleranceArcsec / low;
    }
    const double reach = request.NearRadius + halfDiagonal * high / ArcsecondsPerRadian;
    result.References = ReferenceStarsNear(catalogue, request.NearRa, request.NearDec,
                                           std::min(reach, std::numbers::pi / 2), AllMagnitudes, request.Epoch);
    result.Catalogued = result.References;
    if (request.ToPicturePlace) {
      for (ReferenceStar& r : result.References) request.ToPicturePlace(r.Ra, r.Dec);
    }
    result.Id = Identify(stars, result.References, q);
    result.Candidates += result.Id.Candidates;
    if (result.Id.Solved) break;
  }
  // Identify gives a reason whenever it fails, so an empty one means that no octave was run.
  if (result.Id.Reason.empty() && !result.Id.Solved) result.Id.Reason = "the scale range is not valid";
  return result;
}

}  // namespace solve
