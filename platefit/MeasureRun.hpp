// MeasureRun: `platefit --measure`: every picture of the request measured (in parallel on
// the request's jobs), each written as it finishes: its results file and .wcs header in the
// output folder, a line (or with --json one JSON object) on standard output, its problems
// and warnings on standard error. One picture's failure does not stop the others.
#pragma once

#include <ostream>
#include <string>

#include "platefit/CommandMeasurement.hpp"
#include "platefit/MeasureRequest.hpp"
#include "terminal/SafeFile.hpp"

// What one picture's measurement came to, as --json writes it.
struct PictureReport {
  std::string Picture;          // as given
  bool Measured = false;
  std::string Problem;          // when not measured
  PictureOrigin Origin;
  CommandMeasurement Result;
  std::string ResultsFile, WcsFile;  // the files written (empty when not)
  std::string ResidualsFile;         // the plate from the stars' residuals, when written
  double FocalLengthMm = 0.0, FocalLength35mm = 0.0;  // from the tags; 0 when not written
  std::vector<std::string> Warnings;
};
// The JSON object of one picture's report, on one line without its newline.
std::string PictureReportJson(const PictureReport& report);

// Keeps the pictures' large buffers in the allocator's heap for the rest of the process
// instead of mapping and unmapping them for each picture: unmapping in a process with many
// threads stalls every core it runs on, and with one job per core the pictures then came
// out at 0.61 times the cores' speed instead of 0.76. The memory is not given back before
// the process ends; call once, before RunMeasure, in a process that measures and ends.
void KeepPictureBuffersInTheHeap();

// Exit statuses: 0 every picture measured and written; 1 a file could not be written (or
// a second picture would have written the results file of an earlier one: it is not
// written); 3 at least one picture could not be measured and nothing failed to be written.
// progress: a progress line on err while the pictures are measured.
int RunMeasure(const MeasureRequest& request, std::ostream& out, std::ostream& err, bool progress,
               const FileSystemCalls& calls = SystemFileCalls());
