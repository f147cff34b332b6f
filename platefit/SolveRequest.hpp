// SolveRequest: what `platefit --solve PICTURE` asks for, as its command line gives it.
#pragma once

#include <optional>
#include <string>

struct SolveRequest {
  std::string picture;
  std::optional<double> nearRaHours, nearDecDeg, nearRadiusDeg;
  std::optional<double> scaleLow, scaleHigh;
  std::string outputDir;
  bool json = false;
};
