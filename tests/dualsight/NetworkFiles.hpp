// The true sky of the network tests, benchmark and examples: the Moon's places as a
// photograph measures them against the stars, computed from the library's ephemeris (at
// TT from ERFA's leap seconds), the light time by evaluating the Moon earlier, and ERFA's
// aberration of the stars; and results files holding them, in memory and as text.
#pragma once

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "astro/Spherical.hpp"
#include "dualsight/Methods.hpp"
#include "dualsight/ResultsFiles.hpp"
#include "examples/platefit/SkyProjection.hpp"

namespace network_files {

inline std::string Num(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

inline std::string Right(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

constexpr double Deg = RadiansPerDegree;
const CalendarDate Night{3, 5, 2009};

struct Site {
  const char* Name;
  double LatDeg, LonDeg;
};
const Site Kiel{"Kiel", 54.325, 10.133}, Windhoek{"Windhoek", -22.570, 17.084},
    Tromso{"Tromso", 69.650, 18.956}, Quito{"Quito", -0.180, -78.468}, Perth{"Perth", -31.950, 115.860},
    Cairo{"Cairo", 30.044, 31.236}, Dakar{"Dakar", 14.716, -17.467};

inline double Clock(double hours) { return std::trunc(hours) + (hours - std::trunc(hours)) * 0.6; }

inline double TtMinusUt(double hours) {
  double dat = 0.0;
  const double days = std::floor(hours / 24.0);
  if (eraDat(Night.Year, Night.Month, Night.Day + static_cast<int>(days), hours / 24.0 - days, &dat) != 0) return NAN;
  return dat + 32.184;
}

// The Moon from the Earth's centre, Earth radii, at the TT of UT hours of the night.
// The nearest time a results file can state (hh.mm to hundredths of a minute, 0.6 s).
inline double Representable(double hours) {
  const double clock = std::round(Clock(hours) * 10000.0) / 10000.0;
  return HhMmToHours(clock);
}

inline Vector TrueMoon(double utHours) {
  const double tt = utHours + TtMinusUt(utHours) / 3600.0;
  const BodyPositionResult p = BodyPosition(Night, PolarCoords{1, 0, 0}, Body::Moon, Clock(tt), 0.0);
  return PolarToVector(PolarCoords{p.EquatorialPolar.Radius / std::sin(SolarParallax), p.EquatorialPolar.Longitude,
                                   p.EquatorialPolar.Latitude});
}

inline Vector TrueStation(const Site& s, double utHours) {
  double rhoSin = 0.0, rhoCos = 0.0;
  ObserverGeocentric(s.LatDeg * Deg, 0.0, rhoSin, rhoCos);
  const double theta = LocalSiderealTime(Night, Clock(utHours + 1.0), s.LonDeg * Deg);
  return MakeVector(rhoCos * std::cos(theta), rhoCos * std::sin(theta), rhoSin);
}

inline Vector Unit(Vector v) {
  Normalize(v);
  return v;
}

// The place a photograph gives against the stars: the Moon where its light left it,
// less the aberration the stars show.
inline Vector Photographed(const Site& s, double utHours) {
  const Vector station = TrueStation(s, utHours);
  const double tau = VectorDifference(TrueMoon(utHours), station).Length * EarthEquatorialRadiusKm / 299792.458;
  const Vector p = Unit(VectorDifference(TrueMoon(utHours - tau / 3600.0), station));
  double pv[2][3], pvb[2][3];
  const double tt = JulianDateUT(Night, utHours) - ERFA_DJM0 + TtMinusUt(utHours) / 86400.0;
  eraEpv00(ERFA_DJM0, tt, pv, pvb);
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = pvb[1][i] * ERFA_AULT / 86400.0;
  const double bm1 = std::sqrt(1.0 - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  double natural[3] = {p.X, p.Y, p.Z}, apparent[3];
  eraAb(natural, v, std::sqrt(pv[0][0] * pv[0][0] + pv[0][1] * pv[0][1] + pv[0][2] * pv[0][2]), bm1, apparent);
  return Unit(MakeVector(2 * p.X - apparent[0], 2 * p.Y - apparent[1], 2 * p.Z - apparent[2]));
}

// Offsets east and north on the sky (radians).
inline Vector Moved(const Vector& d, double east, double north) {
  Vector e = Unit(MakeVector(-d.Y, d.X, 0.0));
  const Vector n = CrossProduct(d, e);
  return Unit(MakeVector(d.X + east * e.X + north * n.X, d.Y + east * e.Y + north * n.Y,
                         d.Z + east * e.Z + north * n.Z));
}

// A results file as dualsight reads it, with the Moon at the given place and the centres of
// a gnomonic picture at 80 pixels per degree (45"/pixel) through Regulus and Saturn; the
// references' centres exact (sigma 0), the Moon's with moonSigma pixels.
inline ResultsFile FileOf(const Site& s, double utHours, const Vector& moon, double moonSigma = 0.02,
                   bool section = true, double fileHours = -1.0) {
  ResultsFile f;
  f.Name = std::string(s.Name) + ".txt";
  f.ObserverName = "Test";
  f.LocationName = s.Name;
  f.Latitude = TypedAngle{std::to_string(s.LatDeg), s.LatDeg * Deg};
  f.Longitude = TypedAngle{std::to_string(s.LonDeg), s.LonDeg * Deg};
  f.Day = Night.Day, f.Month = Night.Month, f.Year = Night.Year;
  f.UTHours = fileHours >= 0.0 ? fileHours : utHours;
  // The file's time as platefit writes it: hh.mm with the minutes to hundredths (0.6 s).
  f.TimeText = Num("%.4f", Clock(f.UTHours));
  f.UTHours = HhMmToHours(std::stod(f.TimeText));
  f.RefName = {"Saturn", "Regulus"};
  f.RefAlpha = {TypedAngle{"", 166.9832 * Deg}, TypedAngle{"", 152.1025 * Deg}};
  f.RefDelta = {TypedAngle{"", 7.9741 * Deg}, TypedAngle{"", 11.9632 * Deg}};
  f.MoonName = "Moon";
  const PolarCoords place = VectorToPolar(moon);
  f.MoonAlpha = TypedAngle{HoursText(place.Longitude), place.Longitude};
  f.MoonDelta = TypedAngle{DegreesText(place.Latitude), place.Latitude};
  PlateModel plate;
  plate.CentreRa = 160.0 * Deg;
  plate.CentreDec = 8.0 * Deg;
  plate.CentreX = 1200;
  plate.CentreY = 800;
  plate.PixelsPerRadian = 80.0 / Deg;
  const PicturePoint p[3] = {ProjectToPicture(plate, f.RefAlpha[0].Value, f.RefDelta[0].Value),
                             ProjectToPicture(plate, f.RefAlpha[1].Value, f.RefDelta[1].Value),
                             ProjectToPicture(plate, place.Longitude, place.Latitude)};
  for (int i = 0; i < 3; ++i) f.Centres[i] = MeasuredCentre{p[i].X, p[i].Y, i == 2 ? moonSigma : 0.0};
  f.HasSection = section;
  return f;
}



// The results file's text as platefit writes it (Windows code page, CR LF) for a file
// made by FileOf: the centres in whole pixels, then the tangent-plane section with them to
// hundredths and the Moon's sigma, the standard air, and the Moon's place as the last line.
inline std::string FileText(const ResultsFile& f, const std::string& observer = "Test") {
  const std::string deg = "\xB0";
  const std::string names[3] = {f.RefName[0], f.RefName[1], f.MoonName};
  const auto place = [&](const std::string& name, double ra, double dec) {
    return Right(name + " :", 40) + " alpha = " + HoursText(ra) + ", delta = " + DegreesText(dec);
  };
  std::vector<std::string> lines = {
      "Observer                 : " + observer,
      "Location                 : " + f.LocationName,
      "Position of the location : geogr. latitude  = " + Num("%7.3f", f.Latitude.Value / Deg) + deg,
      "                           geogr. longitude = " + Num("%8.3f", f.Longitude.Value / Deg) + deg,
      "Time of Observation      : " + Num("%02.0f", f.Month) + "/" + Num("%02.0f", f.Day) + "/" +
          std::to_string(f.Year) + ", " + f.TimeText + " UT",
      "",
      " Bezugsobjekte:"};
  for (int i = 0; i < 2; ++i) {
    lines.push_back(" " + Right(f.RefName[i], 10) + ": alpha =" + Num("%9.4f", f.RefAlpha[i].Value / Deg) + deg +
                    ", delta =" + Num("%8.4f", f.RefDelta[i].Value / Deg) + deg);
  }
  lines.insert(lines.end(), {"", "Pixel positions:", "================"});
  for (int i = 0; i < 3; ++i) {
    lines.push_back(names[i]);
    lines.push_back("x = " + Num("%4.0f", std::round(f.Centres[i].X)) + ", y = " + Num("%4.0f", std::round(f.Centres[i].Y)));
  }
  const double apart = AngularDistance(f.RefAlpha[0].Value, f.RefDelta[0].Value, f.RefAlpha[1].Value, f.RefDelta[1].Value);
  lines.insert(lines.end(), {"", " Evaluation:", " ==========="});
  lines.push_back(Right("Angular distance " + names[0] + "/" + names[1] + " =", 40) + Num("%5.2f", apart / Deg) + deg);
  lines.push_back(Right("Scale of the picture =", 40) + "  0.75'/pixel");
  for (int i = 0; i < 2; ++i) {
    const double d = AngularDistance(f.RefAlpha[i].Value, f.RefDelta[i].Value, f.MoonAlpha.Value, f.MoonDelta.Value);
    lines.push_back(Right("Angular distance " + names[i] + "/" + names[2] + " =", 40) + Num("%5.2f", d / Deg) + deg);
  }
  lines.push_back("");
  for (int i = 0; i < 2; ++i) lines.push_back(place(names[i], f.RefAlpha[i].Value, f.RefDelta[i].Value));
  lines.push_back(place(names[2], f.MoonAlpha.Value, f.MoonDelta.Value));
  if (f.HasSection) {
    lines.insert(lines.end(), {"", " Tangent-plane evaluation:", " " + std::string(25, '=')});
    for (int i = 0; i < 3; ++i) {
      std::string line = Right(names[i] + " :", 40) + " x = " + Num("%9.2f", f.Centres[i].X) + ", y = " +
                         Num("%9.2f", f.Centres[i].Y);
      line += ", sigma = " + Num("%5.2f", f.Centres[i].Sigma);
      lines.push_back(line);
    }
    lines.push_back(Right("Scale of the picture =", 40) + Num("%9.3f", 45.0) + "\"/pixel");
    lines.push_back(Right("Rotation of the picture =", 40) + Num("%9.3f", 0.0) + deg);
    lines.push_back(Right("Difference to the evaluation above =", 40) + Num("%9.1f", 0.0) + "\"");
    lines.push_back(Right("Air pressure =", 40) + "  1013.25 hPa");
    lines.push_back(Right("Air temperature =", 40) + "     10.0 " + deg + "C");
    for (int i = 0; i < 3; ++i) lines.push_back(Right("Refraction " + names[i] + " =", 40) + "      0.0\"");
    lines.push_back(place(names[2], f.MoonAlpha.Value, f.MoonDelta.Value));
  }
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace network_files
