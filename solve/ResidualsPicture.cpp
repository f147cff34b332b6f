/*
 * Builds the SVG text in painting order: the frame, the bent grid, the star marks, then the scale
 * bar and caption, so later items lie over earlier ones. Three scales run through it: k turns
 * pixels into SVG units for places, bend enlarges the distortion shifts and arrow enlarges the
 * residuals. Both enlargements are derived from the solution itself, so small and large errors
 * fill a similar part of the drawing.
 */
#include "solve/ResidualsPicture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace solve {

namespace {

constexpr double DrawnWidth = 1000.0;  // SVG units across the frame
constexpr double Margin = 40.0;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Star names go into title elements, so markup characters become entities and control characters
// become spaces. The cast to unsigned char keeps UTF-8 bytes above 127 from counting as negative,
// and so as control characters, where char is signed.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += (static_cast<unsigned char>(c) < 32) ? ' ' : c;
    }
  }
  return out;
}

// Gives only the shift, not u plus the shift. The table is square with order + 1 entries a side,
// so at order 2 the u v term sits at index 1 * 3 + 1 = 4; entries with p + q above the order are
// never read.
double SipAt(const std::vector<double>& c, int order, double u, double v) {
  double sum = 0.0;
  for (int p = 0; p <= order; ++p)
    for (int q = 0; p + q <= order; ++q) sum += c[std::size_t(p) * (order + 1) + q] * std::pow(u, p) * std::pow(v, q);
  return sum;
}

// A round length for the scale bar near the wanted one.
double RoundLength(double wanted) {
  // The power of ten at or below the wanted length, which must be positive. Wanted 2.8 accepts 2
  // (at least 1.96), wanted 3 goes on to 5, and wanted 8 passes all three factors and gives 10.
  const double step = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double f : {1.0, 2.0, 5.0}) {
    if (f * step >= wanted * 0.7) return f * step;
  }
  return 10.0 * step;
}

}  // namespace

std::string ResidualsSvg(const PlateSolution& s) {
  // One factor serves both axes, so shapes keep their proportions: a 4000 by 3000 frame gets k =
  // 0.25 and is drawn 1000 by 750.
  const double k = DrawnWidth / std::max(1, s.Width);  // SVG units per pixel
  const double w = s.Width * k, h = s.Height * k;
  // Arrows: the rms residual drawn as 4 % of the frame's width.
  const double rms = std::max(s.RmsPixels, 1e-3);
  // The floor on rms keeps a perfect fit from dividing by zero. An rms of 0.5 pixels gives 80
  // units per pixel.
  const double arrow = 0.04 * DrawnWidth / rms;  // SVG units per pixel of residual
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The view starts one margin above and left of the frame, leaving two margins below it for the
  // captions and the bar.
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(w + 2 * Margin) + "\" height=\"" +
         Number(h + 3 * Margin) + "\" viewBox=\"" + Number(-Margin) + " " + Number(-Margin) + " " +
         Number(w + 2 * Margin) + " " + Number(h + 3 * Margin) + "\">\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + Number(w) + "\" height=\"" + Number(h) +
         "\" fill=\"white\" stroke=\"black\" stroke-width=\"1\"/>\n";
  // The distortion field: where the straight grid's points go under the SIP terms.
  if (s.SipOrder >= 2) {
    double largest = 0.0;
    const int nx = 12, ny = 8;
    auto shift = [&](double x, double y, double& dx, double& dy) {
      // The + 1 turns 0-based pixels into FITS pixels, in which CRPIX is given.
      const double u = x + 1.0 - s.CrPix1, v = y + 1.0 - s.CrPix2;
      dx = SipAt(s.A, s.SipOrder, u, v);
      dy = SipAt(s.B, s.SipOrder, u, v);
    };
    for (int i = 0; i <= nx; ++i)
      for (int j = 0; j <= ny; ++j) {
        double dx = 0, dy = 0;
        shift((s.Width - 1) * i / double(nx), (s.Height - 1) * j / double(ny), dx, dy);
        largest = std::max(largest, std::hypot(dx, dy));
      }
    // The largest shift at the grid's crossings is drawn 30 units long; when all shifts are zero
    // the grid stays straight.
    const double bend = largest > 0.0 ? 0.03 * DrawnWidth / largest : 0.0;
    auto line = [&](bool alongX, int index) {
      std::string points;
      const int n = 40;
      for (int t = 0; t <= n; ++t) {
        const double x = alongX ? (s.Width - 1) * t / double(n) : (s.Width - 1) * index / double(nx);
        const double y = alongX ? (s.Height - 1) * index / double(ny) : (s.Height - 1) * t / double(n);
        double dx = 0, dy = 0;
        shift(x, y, dx, dy);
        points += Number(x * k + dx * bend) + "," + Number(y * k + dy * bend) + " ";
      }
      svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"#9bb\" stroke-width=\"0.8\"/>\n";
    };
    for (int j = 0; j <= ny; ++j) line(true, j);
    for (int i = 0; i <= nx; ++i) line(false, i);
    // Dividing by k states the enlargement relative to the picture: k = 0.25 and bend = 10 read as
    // 40 times.
    svg += "<text x=\"0\" y=\"" + Number(h + 20) + "\" font-size=\"12\" fill=\"#577\">grid: SIP order " +
           std::to_string(s.SipOrder) + " distortion, largest " + Number(largest) + " px, drawn " +
           Number(bend / k) + " times</text>\n";
  }
  for (const FittedStar& f : s.Stars) {
    const double x = f.X * k, y = f.Y * k;
    if (f.Rejected) {
      const double r = 6.0;
      svg += "<path d=\"M" + Number(x - r) + "," + Number(y - r) + " L" + Number(x + r) + "," + Number(y + r) + " M" +
             Number(x - r) + "," + Number(y + r) + " L" + Number(x + r) + "," + Number(y - r) +
             "\" stroke=\"red\" stroke-width=\"1.5\"><title>" + Escaped(f.Name) + " rejected, " +
             Number(f.ResidualArcsec) + "\"</title></path>\n";
      continue;
    }
    svg += "<circle cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"2\" fill=\"black\"/>\n";
    // SVG's y axis runs downwards like the rows, so residuals need no sign change.
    svg += "<line x1=\"" + Number(x) + "\" y1=\"" + Number(y) + "\" x2=\"" + Number(x + f.ResidualX * arrow) +
           "\" y2=\"" + Number(y + f.ResidualY * arrow) + "\" stroke=\"blue\" stroke-width=\"1.2\"><title>" +
           Escaped(f.Name) + " " + Number(f.ResidualArcsec) + "\"</title></line>\n";
  }
  // The scale bar of the arrows, in arc seconds.
  const double barArcsec = RoundLength(2.0 * rms * s.Scale);
  // Arc seconds to pixels to arrow units, so the bar measures the arrows and not distances on the
  // frame.
  const double barLength = barArcsec / s.Scale * arrow;
  const double by = h + 2 * Margin - 10;
  svg += "<line x1=\"0\" y1=\"" + Number(by) + "\" x2=\"" + Number(barLength) + "\" y2=\"" + Number(by) +
         "\" stroke=\"blue\" stroke-width=\"2\"/>\n";
  svg += "<text x=\"" + Number(barLength + 8) + "\" y=\"" + Number(by + 4) + "\" font-size=\"12\">" +
         Number(barArcsec) + "\" residual; " + std::to_string(s.Used) + " stars kept, " +
         std::to_string(s.Stars.size() - s.Used) + " rejected (red), rms " + Number(s.RmsArcsec) + "\"</text>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace solve
