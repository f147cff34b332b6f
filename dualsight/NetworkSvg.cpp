// The network's picture: the Earth's disc as the Moon sees it at the common instant
// (north up, the stations where they stand then), each station's residual on the sky as
// an arrow (east to the left, as the sky is seen, on one scale written beside them).
#include <algorithm>
#include <cmath>

#include "astro/NumberText.hpp"
#include "dualsight/GeometrySvg.hpp"
#include "dualsight/NetworkRun.hpp"
#include "measure/ClockCheck.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

constexpr double Size = 600.0;
constexpr double EarthPixels = 220.0;  // the Earth's radius
constexpr double Centre = 300.0;
constexpr double LongestArrow = 80.0;  // pixels, the largest residual

std::string Number(double value) {
  if (std::fabs(value) < 0.05) value = 0.0;
  return FixedField(value, 0, 1);
}

}  // namespace

std::string NetworkSvg(const std::vector<ResultsFile>& files, const std::vector<NetworkObservation>& observations,
                       const NetworkFit& fit) {
  const Vector d = fit.Direction;
  Vector east = MakeVector(-d.Y, d.X, 0.0);
  Normalize(east);
  const Vector north = CrossProduct(d, east);
  double largest = 0.0;
  for (const ObservationResidual& r : fit.Residuals) largest = std::max(largest, std::hypot(r.EastArcsec, r.NorthArcsec));
  const double perArcsec = largest > 0.0 ? LongestArrow / largest : 1.0;
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"680\" viewBox=\"0 0 600 680\" "
      "font-family=\"sans-serif\" font-size=\"13\">\n"
      "<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"6\" "
      "markerHeight=\"6\" orient=\"auto-start-reverse\"><path d=\"M 0 0 L 10 5 L 0 10 z\" "
      "fill=\"context-stroke\"/></marker></defs>\n"
      "<rect width=\"600\" height=\"680\" fill=\"white\"/>\n"
      "<circle id=\"earth\" cx=\"300\" cy=\"300\" r=\"220\" fill=\"#dde8f4\" stroke=\"#345\"/>\n";
  bool onePlace = true;
  for (const ResultsFile& f : files) onePlace = onePlace && f.LocationName == files[0].LocationName;
  if (onePlace) {
    svg += "<text x=\"20\" y=\"40\">" + SvgEscaped(WinToDos(files[0].LocationName)) + ", " +
           std::to_string(files.size()) + " pictures in their order</text>\n";
  }
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const NetworkObservation& o = observations[i];
    const Vector p = StationPosition(o.Date, o.UtHours, o.Latitude, o.EastLongitude);
    // Seen from the Moon the Earth's east lies to the right of its north; the sky's east,
    // seen from the Earth, to the left.
    const double x = Centre + EarthPixels * DotProduct(p, east);
    const double y = Centre - EarthPixels * DotProduct(p, north);
    const bool front = DotProduct(p, d) >= 0.0;
    const ObservationResidual& r = fit.Residuals[i];
    const double ax = x - perArcsec * r.EastArcsec, ay = y - perArcsec * r.NorthArcsec;
    const std::string id = std::to_string(i + 1);
    const bool outlier = fit.Outlier == static_cast<int>(i);
    svg += "<circle id=\"station" + id + "\" cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"5\" fill=\"" +
           (front ? "#c22" : "none") + "\" stroke=\"#c22\"/>\n";
    svg += "<line id=\"residual" + id + "\" x1=\"" + Number(x) + "\" y1=\"" + Number(y) + "\" x2=\"" + Number(ax) +
           "\" y2=\"" + Number(ay) + "\" stroke=\"" + (outlier ? "#e80" : "#262") + "\" stroke-width=\"2\" marker-end=\"url(#head)\"/>\n";
    // One station's series: the numbers alone, the place once below.
    svg += "<text x=\"" + Number(x + 8) + "\" y=\"" + Number(y - 8) + "\">" + id +
           (onePlace ? "" : " " + SvgEscaped(WinToDos(files[i].LocationName))) + "</text>\n";
  }
  svg += "<text x=\"20\" y=\"550\">The Earth as the Moon sees it at the common instant, north up.</text>\n";
  svg += "<text x=\"20\" y=\"567\">Filled: the station faces the Moon.</text>\n";
  svg += "<text x=\"20\" y=\"584\">Arrows: each station's residual on the sky (east to the left), " +
         Number(LongestArrow) + " pixels = " + FixedField(largest, 0, 2) + "\".</text>\n";
  svg += "<text id=\"distance\" x=\"20\" y=\"610\">rMoon = " + FixedField(fit.Distance, 0, 3) + " \xC2\xB1 " +
         FixedField(fit.Sigma, 0, 3) + " rE = " + FixedField(fit.Distance * EarthEquatorialRadiusKm, 0, 0) +
         " \xC2\xB1 " + FixedField(fit.Sigma * EarthEquatorialRadiusKm, 0, 0) + " km</text>\n";
  if (fit.Outlier >= 0) {
    svg += "<text x=\"20\" y=\"630\" fill=\"#e80\">Outlier: " + std::to_string(fit.Outlier + 1) + " " +
           SvgEscaped(WinToDos(files[fit.Outlier].LocationName)) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}
