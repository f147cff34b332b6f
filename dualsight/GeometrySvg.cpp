/*
 * Draws the plane of the two lines of view as SVG text and returns it for the caller to save.
 * Observer positions and directions to the Moon become vectors in Earth radii, which are flattened
 * onto two axes, one pointing to the Moon and one across it. Two groups share one scale, one
 * around the Earth and one around the Moon, with the empty stretch between them cut out. Captions
 * are placed in screen pixels outside those groups. The Svg buffer is written in drawing order, so
 * later shapes cover earlier ones.
 */
#include "dualsight/GeometrySvg.hpp"

#include <cmath>

#include "astro/Spherical.hpp"
#include "astro/NumberText.hpp"
#include "dualsight/Methods.hpp"

namespace {

constexpr int Width = 1000;
constexpr int Height = 600;
// One scale serves both ends, so changing any of these lengths shifts the break. The near part
// ends at column 150 + 3.6 * 100 = 510 and the far part starts at 900 - 3.2 * 100 = 580, which
// leaves 70 pixels for the break marks.
constexpr double PixelsPerEarthRadius = 100.0;
constexpr double AxisY = 290.0;        // screen row of the long axis
constexpr double NearOriginX = 150.0;  // screen column of the Earth's centre
constexpr double NearEnd = 3.6;        // Earth radii shown beyond the Earth's centre
constexpr double FarShown = 3.2;       // Earth radii shown before the Moon
constexpr double MoonX = 900.0;        // screen column of the Moon's point

// A position in the drawing plane in Earth radii: U runs from the Earth's centre towards the Moon,
// W across it and upwards on the screen.
struct Point {
  double U = 0.0;
  double W = 0.0;
};

// The point p + t * e; t is a distance when e has unit length. ScaleVector changes its argument,
// so it works on a copy.
Vector Along(const Vector& p, const Vector& e, double t) {
  Vector step = e;
  ScaleVector(step, t);
  return VectorSum(p, step);
}

Vector Unit(Vector v) {
  Normalize(v);
  return v;
}

// Values that would round to zero are made exactly zero first: with 4 decimals, -0.00003 lies
// under the limit 0.00005 and prints without a sign.
std::string Number(double value, int decimals = 4) {
  if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;  // no "-0.0000"
  return FixedField(value, 0, decimals);
}

// Rounds to a whole number and puts a thin space (UTF-8) between groups of three digits: 377382
// becomes 377 382. Working from the right keeps the remaining insert positions valid although each
// separator is three bytes long. The sign is added last, or -123456 would get a separator right
// after the minus.
std::string Grouped(double value) {
  const long long n = std::llround(value);
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, "\xE2\x80\x89");
  return (n < 0 ? "-" : "") + digits;
}

// The plus-minus sign is written in UTF-8, as the picture's XML header declares, not in the
// Windows code page used for the console lines.
std::string Distance(double d, const DistanceUncertainty& u) {
  std::string text = Number(d, 3);
  if (u.Ok) text += " \xC2\xB1 " + Number(u.Sigma, 3);
  text += " rE = " + Grouped(d * EarthEquatorialRadiusKm);
  if (u.Ok) text += " \xC2\xB1 " + Grouped(u.Sigma * EarthEquatorialRadiusKm);
  return text + " km";
}

// Line and Circle take plane coordinates and belong inside a scaled group; Text takes screen
// pixels. Only Text escapes its content, so ids, styles and Raw strings must already be valid
// markup.
class Svg {
 public:
  void Line(Point a, Point b, const std::string& style) {
    out_ += "  <line x1=\"" + Number(a.U) + "\" y1=\"" + Number(a.W) + "\" x2=\"" + Number(b.U) +
            "\" y2=\"" + Number(b.W) + "\" " + style + "/>\n";
  }
  void Circle(const std::string& id, Point c, double r, const std::string& style) {
    out_ += "  <circle id=\"" + id + "\" cx=\"" + Number(c.U) + "\" cy=\"" + Number(c.W) +
            "\" r=\"" + Number(r) + "\" " + style + "/>\n";
  }
  void Text(double x, double y, const std::string& text, const std::string& style = "") {
    out_ += "<text x=\"" + Number(x, 1) + "\" y=\"" + Number(y, 1) + "\"" +
            (style.empty() ? "" : " " + style) + ">" + SvgEscaped(text) + "</text>\n";
  }
  void Raw(const std::string& text) { out_ += text; }
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
};

}  // namespace

// Text for XML character data and attribute values; control characters (not allowed in
// XML) become '?'.
std::string SvgEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // The cast matters where char is signed: without it the bytes of a UTF-8 sequence would be
        // negative and turn into '?'. Tab is kept, while a line break is replaced.
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? '?' : c;
    }
  }
  return out;
}


// Needs a successful method 3 result; the method 4 figures are read only when Method4Ok is set.
std::string GeometrySvg(const ParallaxInput& input, const GeometryFigures& figures) {
  Vector p[2], e[2];
  for (int k = 0; k < 2; ++k) {
    const ObserverInput& o = input.Observers[k];
    p[k] = PolarToVector(ObserverPosition(input.Date, input.UTHours, o.Latitude, o.Longitude));
    e[k] = PolarToVector(PolarCoords{1.0, o.MoonAlpha, o.MoonDelta});
  }
  // The Moon's point on observer 1's line at the computed distance, and the point of
  // observer 2's line closest to it.
  const double d = figures.Method3.MoonDistance;
  // Solves |p + t * e| = d for t, with the larger root taken because the Moon lies forward along
  // the line. For p.p = 1, pe = 0.5 and d = 60, t = -0.5 + sqrt(3599.25), about 59.494. The max
  // keeps a negative value out of the root.
  const double pe = DotProduct(p[0], e[0]);
  const double t1 = -pe + std::sqrt(std::max(0.0, pe * pe - DotProduct(p[0], p[0]) + d * d));
  const Vector q1 = Along(p[0], e[0], t1);
  const Vector q2 = Along(p[1], e[1], DotProduct(VectorDifference(q1, p[1]), e[1]));

  // n is perpendicular to both lines, which requires that their directions differ. Removing q1's
  // part along n leaves the u axis, so the Moon's point always falls on W = 0.
  const Vector n = Unit(CrossProduct(e[0], e[1]));
  Vector inPlane = n;
  ScaleVector(inPlane, -DotProduct(q1, n));
  const Vector u = Unit(VectorSum(q1, inPlane));
  const Vector w = CrossProduct(n, u);
  // Flattening drops the part along n, so a plane that misses the Earth's centre is still drawn as
  // if seen straight from above.
  const auto flat = [&](const Vector& v) { return Point{DotProduct(v, u), DotProduct(v, w)}; };
  const Point moon = flat(q1);
  const Point observer[2] = {flat(p[0]), flat(p[1])};
  const Point approach[2] = {moon, flat(q2)};
  // Where line k passes the given u (each line of view lies in the plane).
  const auto lineAt = [&](int k, double at) {
    // From an observer at (0.6, 0.3) with direction (1, -0.005), U = 3.6 gives s = 3 and W =
    // 0.285. The direction must have a part along u, or the division fails.
    const Point dir{DotProduct(e[k], u), DotProduct(e[k], w)};
    const double s = (at - observer[k].U) / dir.U;
    return Point{at, observer[k].W + s * dir.W};
  };

  Svg svg;
  // The groups use this scale with a negative sign for rows, since SVG rows grow downwards: W =
  // 0.5 lands on row 290 - 50 = 240. Stroke widths scale too, so 0.02 is 2 pixels.
  const std::string scale = Number(PixelsPerEarthRadius, 1);
  svg.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(Width) +
          "\" height=\"" + std::to_string(Height) + "\" viewBox=\"0 0 " + std::to_string(Width) +
          " " + std::to_string(Height) + "\" font-family=\"sans-serif\" font-size=\"14\">\n");
  svg.Raw("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
  svg.Text(20, 30,
           "The moon's distance from two places, " + std::to_string(input.Date.Month) + "/" +
               std::to_string(input.Date.Day) + "/" + std::to_string(input.Date.Year) + ", " +
               input.TimeText + " UT: where the lines of view meet (method 3)",
           "font-size=\"16\" font-weight=\"bold\"");
  svg.Text(20, 52,
           "Seen from above the plane of the two lines of view; Earth and Moon to scale, the "
           "axis between them broken.",
           "fill=\"#555\"");

  // Near the Earth: the Earth, the observers, the baseline, the lines of view leaving.
  svg.Raw("<g id=\"near\" transform=\"translate(" + Number(NearOriginX, 1) + " " + Number(AxisY, 1) +
          ") scale(" + scale + " -" + scale + ")\" stroke-width=\"0.02\">\n");
  svg.Circle("earth", Point{0, 0}, 1.0, "fill=\"#cfe3f7\" stroke=\"#36c\"");
  svg.Line(Point{-1.2, 0}, Point{NearEnd, 0}, "stroke=\"#999\" stroke-dasharray=\"0.08 0.06\"");
  svg.Line(observer[0], observer[1], "stroke=\"#080\" stroke-width=\"0.03\"");
  const char* colours[2] = {"#c00", "#00c"};
  for (int k = 0; k < 2; ++k) {
    svg.Line(observer[k], lineAt(k, NearEnd), std::string("stroke=\"") + colours[k] + "\"");
  }
  // A separate loop after both lines, so that neither line covers an observer's dot.
  for (int k = 0; k < 2; ++k) {
    svg.Circle("observer" + std::to_string(k + 1), observer[k], 0.05,
               std::string("fill=\"") + colours[k] + "\" stroke=\"none\"");
  }
  svg.Raw("</g>\n");

  // Near the Moon, in the same units, shifted along the axis by the part left out.
  svg.Raw("<g id=\"far\" transform=\"translate(" + Number(MoonX, 1) + " " + Number(AxisY, 1) +
          ") scale(" + scale + " -" + scale + ") translate(" + Number(-moon.U) +
          " 0)\" stroke-width=\"0.02\">\n");
  // The group is shifted by -moon.U, which puts the Moon at column 900 whatever its distance; the
  // axis runs on 0.6 beyond it to column 960.
  svg.Line(Point{moon.U - FarShown, 0}, Point{moon.U + 0.6, 0},
           "stroke=\"#999\" stroke-dasharray=\"0.08 0.06\"");
  svg.Circle("moon", moon, MoonRadiusEarthRadii, "fill=\"#ddd\" stroke=\"#666\"");
  for (int k = 0; k < 2; ++k) {
    svg.Line(lineAt(k, moon.U - FarShown), approach[k], std::string("stroke=\"") + colours[k] + "\"");
  }
  // Shows just the part of the separation that lies in the plane; the part along n cannot be seen
  // here, and the caption gives LineGap as a number.
  svg.Line(approach[0], approach[1], "stroke=\"#000\" stroke-width=\"0.03\"");
  for (int k = 0; k < 2; ++k) {
    svg.Circle("approach" + std::to_string(k + 1), approach[k], 0.03, "fill=\"#000\"");
  }
  svg.Raw("</g>\n");

  // The break in the long axis, and its length.
  const double breakX = NearOriginX + NearEnd * PixelsPerEarthRadius + 25.0;
  for (const double x : {breakX, breakX + 12.0}) {
    svg.Raw("<line x1=\"" + Number(x - 6, 1) + "\" y1=\"" + Number(AxisY + 14, 1) + "\" x2=\"" +
            Number(x + 6, 1) + "\" y2=\"" + Number(AxisY - 14, 1) + "\" stroke=\"#000\"/>\n");
  }
  // What the two groups leave out: with the Moon at U = 59.2 it is 59.2 - 3.2 - 3.6 = 52.4.
  svg.Text(breakX - 60, AxisY + 130,
           "axis broken: " + Number(moon.U - FarShown - NearEnd, 1) + " rE not drawn",
           "fill=\"#555\"");
  svg.Raw("<line x1=\"" + Number(NearOriginX, 1) + "\" y1=\"" + Number(AxisY + 100, 1) + "\" x2=\"" +
          Number(MoonX, 1) + "\" y2=\"" + Number(AxisY + 100, 1) +
          "\" stroke=\"#000\" marker-start=\"url(#tip)\" marker-end=\"url(#tip)\"/>\n");
  // The arrow line above already refers to this marker; SVG finds it by id, so the order does not
  // matter.
  svg.Raw("<defs><marker id=\"tip\" viewBox=\"0 0 10 10\" refX=\"5\" refY=\"5\" markerWidth=\"8\" "
          "markerHeight=\"8\" orient=\"auto-start-reverse\"><path d=\"M0 0L10 5L0 10z\"/></marker></defs>\n");
  svg.Text(breakX - 60, AxisY + 92, "rMoon = " + Number(d, 3) + " rE");

  // Each observer's name beside its line of view, just clear of the Earth: the upper
  // line's above it, the lower line's below it.
  for (int k = 0; k < 2; ++k) {
    const ObserverInput& o = input.Observers[k];
    const double at = 1.15;
    // The row is worked out by hand because text inside the flipped groups would come out
    // mirrored. W = 0.4 gives row 250, and the label sits at 242 above the line or 268 below it.
    const double y = AxisY - lineAt(k, at).W * PixelsPerEarthRadius;
    svg.Text(NearOriginX + at * PixelsPerEarthRadius, y + (observer[k].W >= observer[1 - k].W ? -8 : 18),
             std::to_string(k + 1) + ": " + o.ObserverName + ", " + o.LocationName,
             std::string("fill=\"") + colours[k] + "\"");
  }
  svg.Text(MoonX - 40, AxisY - 45, "Moon");
  svg.Text(MoonX - 170, AxisY + 60,
           "lines of view pass " + Number(std::fabs(figures.Method3.LineGap), 3) + " rE apart",
           "fill=\"#555\"");

  // The straight line through the Earth between the observers, not the way along its surface.
  const double baseline = VectorDifference(p[1], p[0]).Length;
  double y = Height - 90;
  // Parallax is in radians; dividing gives degrees, and the factor 60 arc minutes.
  svg.Text(20, y, "parallactic displacement of the moon: " +
                      Number(figures.Method3.Parallax / RadiansPerDegree * 60.0, 2) + "'");
  // Each y += 20 moves down before the text is placed, so the rows fall at 510, 530, 550 and, with
  // method 4, 570.
  svg.Text(20, y += 20, "baseline between the observers: " + Number(baseline, 3) + " rE = " +
                            Grouped(baseline * EarthEquatorialRadiusKm) + " km");
  svg.Text(20, y += 20, "geocentric distance of the moon, method 3: " +
                            Distance(d, figures.Sigma3),
           "font-weight=\"bold\"");
  if (figures.Method4Ok) {
    svg.Text(20, y += 20, "method 4 (moon positions derived from the pixels): " +
                              Distance(figures.Method4.MoonDistance, figures.Sigma4));
  }
  svg.Raw("</svg>\n");
  return svg.Bytes();
}
