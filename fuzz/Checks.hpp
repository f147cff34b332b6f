// Checks: the properties that the fuzz targets and their replay tests hold every input to.
// Each check runs one input through the code under test and returns an empty text when
// every property held, else one line that names the property that broke. A crash, a
// hang or a sanitizer report is caught by the fuzzer or the sanitizer build around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/PictureFormat.hpp"

// ParseAngle: failure gives exactly 0; leading blanks, decimal commas and a leading "-"
// change the result the way the syntax says; an accepted angle is never NaN.
std::string CheckParseAngle(const std::string& text);
// TextToReal: an accepted text follows the number syntax and has the value strtod
// reads from it; a rejected text breaks the syntax at the reported position, or is a
// number too large for a double (then the position lies inside the text or one past it).
std::string CheckTextToReal(const std::string& text);
// TextToInteger: as TextToReal, against strtoll and strtoul; a rejected decimal that
// follows the syntax lies outside the 32-bit range.
std::string CheckTextToInteger(const std::string& text);

// A whole dualsight session answered by the bytes, one answer a line, through the real
// console terminal: it ends with status 0 right after an answer ending in "n", or with
// status 1 and one message line when the input ended, and with status 3 instead when a
// report file failed (file names containing "!" fail here); it asks at most one question
// more than there are lines; every pass that reaches "once more" ends in a complete
// report or in "No result" with its reason; every report gives a parallax of at most
// 2.1 degrees and a distance of at least 1.27 Earth radii (nearer, the Moon would touch
// the Earth), and exactly the reports with a distance outside 55 to 65 Earth radii are
// followed by the line that asks for a check; every report goes to the console, also
// when its file fails; no file name leaves the current folder.
std::string CheckDualsightSession(const std::string& answers);

// The bytes as a platefit results file: either refused with a message that names a line
// of it (or the one after its end), or read; then run with a fitting partner file in both
// orders: the status is 0, 1 or 2; a refused pair (2) writes nothing and says why; a good
// run (0) writes the two reports and the picture; no file name leaves the current folder.
std::string CheckResultsFile(const std::string& bytes);

// The bytes as a set of 2 to 6 results files run as the command line runs them (the
// first byte: --series, whether the reports or the pictures fail to be written, how many
// files; the files after it, split at NUL): a file refused names itself and one of its
// lines; the status is 0, 1, 2 or 3, and 3 exactly when a file failed; a refused set
// writes nothing and says why; every report written is whole, line for line its console
// copy, every picture a whole SVG document; every distance of a good run is finite and
// positive, and no residual is not a number; no file name leaves the current folder.
std::string CheckResultsSet(const std::string& bytes);

// Sets up what the picture checks need (the window system offscreen, a small surface).
void PreparePictureChecks();
// The bytes as a picture file, decoded in memory as platefit decodes the photograph (a
// JPEG at 1/1 and at one smaller scale, or a BMP): a load either succeeds with a picture
// of sensible size (at 1/s the JPEG sizes are those at 1/1 divided by s and rounded up)
// or fails with a problem. Differential: a JPEG that libjpeg alone decodes without an
// error or a warning (and whose arithmetic-coded data does not end early, which the loader
// refuses), or a plain BMP (uncompressed 24 or 32 bits, bottom-up or top-down) read by a
// small reader here, must load, with the same pixels.
std::string CheckPictureLoad(const std::string& bytes, bool jpeg);

// The bytes as a picture file in memory decoded as format (PNG or TIFF as the content
// says, FITS, camera raw) at sizes 1 and 4: either a picture within the limits whose grey
// values and opaque display fill their sizes, or one line of problem and no picture.
std::string CheckDecodedPicture(const std::string& bytes, PictureFormat format);
// The same, the bytes written to a file and loaded from it, as platefit loads the
// photograph; a picture that loads both from the file and from memory has the same grey
// values both ways.
std::string CheckDecodedPictureFile(const std::string& bytes, PictureFormat format);

// The bytes as the arguments of platefit and of dualsight, split at NUL: each program
// takes exactly what its documented forms allow (a model of them here), gives a refused
// command line its message, and answers --help and --version with their texts.
std::string CheckCommandLines(const std::string& bytes);

// The bytes as the plate solution's star catalogue text: every line that is not a comment
// or blank is a star or counted as skipped; each star lies on the sphere with finite
// motion and magnitude and a name, stays on it at other epochs, and is found at its own
// place.
std::string CheckStarCatalogue(const std::string& bytes);

// The bytes as a text, for the fuzzers' entry points.
inline std::string AsText(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}
