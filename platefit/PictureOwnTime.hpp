// PictureOwnTime: the picture's own time and place (from its tags) against those typed or
// given: the one line each that says by how much they differ, where the time differs by
// more than a second or the place by more than 100 m.
#pragma once

#include <string>
#include <vector>

#include "picture/PictureTags.hpp"
#include "platefit/Measurement.hpp"

// A zone-less camera time is not the picture's time: it is left out.
PictureOwnTimeAndPlace OwnTimeAndPlaceOf(const PictureTags& tags);

// The UTC instant of the measurement's typed date and clock value (hh.mm), milliseconds.
std::int64_t TypedTimeUtc(const Measurement& m);

// The lines for the results file's appended section (English, as its other lines).
std::vector<std::string> OwnDifferenceSectionLines(const Measurement& m);
// The same for the screen, in the session's language (Windows code page).
std::vector<std::string> OwnDifferenceScreenLines(const Measurement& m);
