// MeasureChecks: the properties the fuzz targets of the measurement without the window
// hold every input to (as in Checks.hpp: an empty text when they held, else one line).
#pragma once

#include <string>

// The bytes' first byte chooses the reading of the rest: 0 an EXIF block or JPEG file
// (libexif), 1 a TIFF file's EXIF, 2 a FITS header's cards. Whatever the tags say: a time
// found reads back from its ISO text to the same millisecond and becomes the dialogue's
// texts of a day the calendar has and a clock value; a place found lies on the Earth
// (latitude -90..90, longitude -180..180, finite height); focal lengths are finite and
// not negative; the picture's time and place taken through the command's rules either
// give both or name why not.
std::string CheckPictureTags(const std::string& bytes);

// The bytes, split at NUL, as the texts of one picture's JSON report (picture, problem,
// warnings): the JSON is one line without a raw control character, reads back as an
// object, and its texts are the texts given (bytes that are no UTF-8 as the replacement
// character).
std::string CheckMeasureJson(const std::string& bytes);
