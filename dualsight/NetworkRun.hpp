// NetworkRun: dualsight on any number of platefit results files: several stations at any
// instants, or one station's series through a night (--series). The files are checked
// against each other, each gives an observation (its station, its Moon place with the
// stars' aberration and the light time undone, and the place's uncertainty), the least
// squares give the distance; each camera clock is checked where the file's tangent-plane
// section allows it. One report (network_<yyyy-mm-dd>.txt, Windows code page, CR LF) with
// its console copy, and a picture of the stations on the Earth's disc as the Moon sees
// it with each one's residual (network_<yyyy-mm-dd>.svg).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "dualsight/Network.hpp"
#include "dualsight/Reports.hpp"
#include "dualsight/ResultsFiles.hpp"
#include "terminal/ConsoleTerminal.hpp"

// Observations more than this apart are refused: the ephemeris's motion carries the
// Moon's direction within a night, not across days.
constexpr double LongestIntervalHours = 24.0;
// A series must span this much: a shorter turn of the Earth determines no distance.
constexpr double ShortestSeriesHours = 2.0;
// A series whose distance comes out less certain than this fraction of itself is refused:
// it determines nothing.
constexpr double LargestSeriesSigma = 0.5;
// A file whose Moon stands farther than this from the ephemeris's Moon is of another object.
constexpr double FarthestFromMoonDegrees = 1.0;

struct NetworkOutcome {
  int Status = 0;  // RunStatus
  NetworkFit Fit;
  std::vector<std::string> ReportLines;  // the report (Windows code page), empty when refused
};

// The whole run on files already read (in the order given). Messages that stop the run
// go to errors.
NetworkOutcome RunNetwork(const std::vector<ResultsFile>& files, bool series, ReportFiles& reports,
                          Terminal& terminal, std::ostream& errors);

// The report's name: network_<yyyy-mm-dd>.txt of the first observation's date; ".svg" for the picture.
std::string NetworkReportName(const ResultsFile& first, const std::string& extension);

// The picture of the stations and their residuals (SVG, UTF-8).
std::string NetworkSvg(const std::vector<ResultsFile>& files, const std::vector<NetworkObservation>& observations,
                       const NetworkFit& fit);

// The observation a file gives; false (and the reason) when its place cannot be used.
bool ObservationOfFile(const ResultsFile& file, NetworkObservation& observation, std::string& problem);
