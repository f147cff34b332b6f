#include "astro/TimeScales.hpp"

#include <erfa.h>

#include "astro/Constants.hpp"

namespace {

constexpr double FirstUtcJulianDate = 2436934.5;  // 1960 January 1, 0 h

// One span of the Delta T expressions: from FromYear (decimal) on, Delta T is the
// polynomial sum c[k] x^k with x = (y - Origin) / Unit.
struct DeltaTSpan {
  double FromYear;
  double Origin;
  double Unit;
  int Degree;
  double C[8];
};

// Espenak and Meeus (2006), in their order; 1/7129 and the like written as they print them.
const DeltaTSpan DeltaTSpans[] = {
    {-500.0,    0.0, 100.0, 6, {10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521}},
    { 500.0, 1000.0, 100.0, 6, {1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073}},
    {1600.0, 1600.0,   1.0, 3, {120.0, -0.9808, -0.01532, 1.0 / 7129.0}},
    {1700.0, 1700.0,   1.0, 4, {8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000.0}},
    {1800.0, 1800.0,   1.0, 7, {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272, -0.0000001699,
                                0.000000000875}},
    {1860.0, 1860.0,   1.0, 5, {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174.0}},
    {1900.0, 1900.0,   1.0, 4, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197}},
    {1920.0, 1920.0,   1.0, 3, {21.20, 0.84493, -0.076100, 0.0020936}},
    {1941.0, 1950.0,   1.0, 3, {29.07, 0.407, -1.0 / 233.0, 1.0 / 2547.0}},
    {1961.0, 1975.0,   1.0, 3, {45.45, 1.067, -1.0 / 260.0, -1.0 / 718.0}},
    {1986.0, 2000.0,   1.0, 5, {63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599}},
    {2005.0, 2000.0,   1.0, 2, {62.92, 0.32217, 0.005589}},
};
constexpr double LongTermFromYear = 2150.0;

// -20 + 32 u^2, u = (y - 1820) / 100: before -500 and after 2150.
double LongTermParabola(double y) {
  const double u = (y - 1820.0) / 100.0;
  return -20.0 + 32.0 * u * u;
}

double Polynomial(const DeltaTSpan& span, double y) {
  const double x = (y - span.Origin) / span.Unit;
  double sum = span.C[span.Degree];
  for (int k = span.Degree - 1; k >= 0; --k) sum = sum * x + span.C[k];
  return sum;
}

// The decimal year of a Julian date: year + (month - 0.5) / 12 of its Gregorian date.
double DecimalYear(double julianDate, int& year, int& month, int& day, double& fraction) {
  if (eraJd2cal(julianDate, 0.0, &year, &month, &day, &fraction) != 0) {
    // Before the library's first day (4800 BC): the year of the Julian year count.
    const double y = 2000.0 + (julianDate - J2000JulianDate) / 365.25;
    year = static_cast<int>(y);
    month = 1;
    day = 1;
    fraction = 0.0;
    return y;
  }
  return year + (month - 0.5) / 12.0;
}

}  // namespace

double DeltaTExpressionSeconds(double y) {
  if (y < DeltaTSpans[0].FromYear) return LongTermParabola(y);
  if (y >= LongTermFromYear) return LongTermParabola(y);
  if (y >= 2050.0) return LongTermParabola(y) - 0.5628 * (2150.0 - y);
  const DeltaTSpan* span = &DeltaTSpans[0];
  for (const DeltaTSpan& s : DeltaTSpans)
    if (y >= s.FromYear) span = &s;
  return Polynomial(*span, y);
}

double TtMinusUtSeconds(double utJulianDate) {
  int year = 0, month = 0, day = 0;
  double fraction = 0.0;
  const double y = DecimalYear(utJulianDate, year, month, day, fraction);
  if (utJulianDate >= FirstUtcJulianDate && year <= UtcTableLastYear) {
    double taiMinusUtc = 0.0;
    if (eraDat(year, month, day, fraction, &taiMinusUtc) >= 0) return taiMinusUtc + TtMinusTaiSeconds;
  }
  return DeltaTExpressionSeconds(y);
}

double UtJulianDate(const CalendarDate& date, double utHours) {
  return JulianDate(date, 1.0) + utHours / 24.0;
}

double TerrestrialJulianDate(const CalendarDate& date, double utClock) {
  const double ut = UtJulianDate(date, HhMmToHours(utClock));
  return ut + TtMinusUtSeconds(ut) / SecondsPerDay;
}

BodyPositionResult BodyPositionAtTT(const CalendarDate& date, const PolarCoords& observer, Body body,
                                    double utClock, double height) {
  const double ut = UtJulianDate(date, HhMmToHours(utClock));
  return BodyPositionAtTerrestrialTime(date, observer, body, utClock, height, TtMinusUtSeconds(ut));
}
