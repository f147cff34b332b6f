// Identification: which detected star is which catalogue star.
// Triangles of the brightest detected stars and of the brightest reference stars are
// compared by their shape (the two shorter sides over the longest: unchanged by scale,
// rotation and mirroring); a pair of similar triangles whose scale lies in the allowed
// range and whose frame centre lies in the allowed area gives a candidate placing of
// the field, which is verified against all stars: each reference star predicted on the
// frame, brightest first, found or not found near its place, weighed as the odds of a
// true placing against chance. A candidate whose odds pass a first bar is refined with
// a polynomial fit, matched again with a tight radius and accepted only when the odds
// from the stars other than its own triangle pass the final bar (10^9 : 1) with at
// least five stars matched. Otherwise there is no solution, never a guess.
//
// The Moon's anchor (its predicted place at the time and site, and its detected
// centre) may take part as one more vertex on both sides: it fixes where the field is,
// so that a field of a few stars solves; it is never counted as a matched star.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "solve/Catalogue.hpp"
#include "solve/StarList.hpp"

namespace solve {

// A catalogue star at the date of the picture.
struct ReferenceStar {
  double Ra = 0.0, Dec = 0.0;  // radians
  double Magnitude = 0.0;
  std::string Name;
};

// The catalogue's stars within radius of (ra, dec) and not fainter than magnitudeLimit,
// brought to julianYear by their proper motions, brightest first.
std::vector<ReferenceStar> ReferenceStarsNear(const Catalogue& catalogue, double ra, double dec,
                                              double radius, double magnitudeLimit, double julianYear);

struct MoonAnchor {
  double X = 0.0, Y = 0.0;      // the detected centre, pixels
  double Ra = 0.0, Dec = 0.0;   // the predicted place, radians
  double TolerancePixels = 5.0; // how far the detected centre may be from the true one
};

struct IdentificationRequest {
  int Width = 0, Height = 0;                 // the frame, pixels
  double NearRa = 0.0, NearDec = 0.0;        // radians: near the sky at the frame's centre
  double NearRadius = 0.0;                   // radians: how far the centre may be from it
  double ScaleLow = 1.0, ScaleHigh = 200.0;  // arc seconds per pixel
  std::optional<MoonAnchor> Anchor;
  int MaximumCandidates = 40000;             // verified before giving up
};

struct StarMatch {
  int Detected = 0;   // index into the detected stars
  int Reference = 0;  // index into the reference stars
};

struct Identification {
  bool Solved = false;
  std::string Reason;             // why not, in words, when not solved
  std::vector<StarMatch> Matches;
  double LogOdds = 0.0;           // natural logarithm of the odds against chance
  double CentreRa = 0.0, CentreDec = 0.0;  // radians: the sky at the frame's centre
  double Scale = 0.0;             // arc seconds per pixel
  bool Mirrored = false;          // the picture is the sky seen in a mirror
  int Candidates = 0;             // placings verified
  int TriangleStars = 0;          // detected stars whose triangles were compared
};

// The natural logarithm of the odds an accepted solution must reach.
constexpr double AcceptedLogOdds = 20.72326583694641;  // ln(10^9)
constexpr int LeastMatchedStars = 5;

Identification Identify(const std::vector<DetectedStar>& stars, const std::vector<ReferenceStar>& references,
                        const IdentificationRequest& request);

}  // namespace solve
