// FieldSearch: where a picture's stars lie on the sky, from the catalogue around a
// place near the field. The scale range is searched an octave at a time (narrow ranges
// are quick and a wide one would let more false triangles through); the reference stars
// are those the frame can hold at that octave's largest scale, brought to the picture's
// epoch and, where the caller says so, to the places the camera sees (the air's lift).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "solve/Catalogue.hpp"
#include "solve/Identification.hpp"
#include "solve/StarList.hpp"

namespace solve {

struct FieldSearchRequest {
  int Width = 0, Height = 0;                 // the frame, pixels
  double NearRa = 0.0, NearDec = 0.0;        // radians
  double NearRadius = 0.0;                   // radians: how far the frame's centre may be from it
  double ScaleLow = 1.0, ScaleHigh = 200.0;  // arc seconds per pixel
  double Epoch = 2000.0;                     // Julian year of the picture, for the proper motions
  // The Moon's anchor; its tolerance is this many pixels plus this many arc seconds at
  // each octave's smallest scale (the ephemeris, the camera clock).
  std::optional<MoonAnchor> Anchor;
  double AnchorToleranceArcsec = 0.0;
  int MaximumCandidates = 40000;             // placings verified per octave before giving up
  // Moves a catalogue place (radians, in place) to where the picture shows it; none: as is.
  std::function<void(double& ra, double& dec)> ToPicturePlace;
};

struct FieldSearchResult {
  Identification Id;                     // of the octave that solved, else of the last tried
  std::vector<ReferenceStar> References; // that octave's; Id's matches index them
  std::vector<ReferenceStar> Catalogued; // the same stars at their catalogue places (before ToPicturePlace)
  int Candidates = 0;                    // placings verified over all octaves
};

// The octaves searched: [low, high] split at factors of two (one range when narrower).
std::vector<std::pair<double, double>> ScaleOctaves(double low, double high);

FieldSearchResult SearchField(const std::vector<DetectedStar>& stars, const Catalogue& catalogue,
                              const FieldSearchRequest& request);

}  // namespace solve
