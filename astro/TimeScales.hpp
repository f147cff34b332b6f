// TimeScales: Terrestrial Time (TT) from the Universal Time the programs are given.
//
// The series are functions of TT; the Earth's rotation (sidereal time) goes by UT. The
// typed time is taken as UTC from 1960 January 1 to the end of UtcTableLastYear, and as
// UT1 before and after, where a clock's reading is not defined by the leap seconds known:
//   1960-01-01 .. UtcTableLastYear-12-31:  TT - UTC = (TAI - UTC) + 32.184 s, TAI - UTC
//       from ERFA's eraDat (the drifting offsets of 1960-1971, then whole leap seconds;
//       the last one known holds after the library's table ends);
//   other years:  TT - UT = Delta T from the polynomial expressions of F. Espenak and
//       J. Meeus, "Five Millennium Canon of Solar Eclipses: -1999 to +3000",
//       NASA/TP-2006-214141 (2006), evaluated at the decimal year y = year + (month - 0.5)/12
//       (before -500 and after 2150 their parabola -20 + 32 u^2, u = (y - 1820)/100).
//       Without their small correction for the Moon's tidal acceleration.
// Accuracy: the UTC years exactly as the table (a UT1 - UTC below 0.9 s is not applied);
// Delta T as published, uncertain by about 1 s around 1900, a minute around 1000, hours
// at -4000, and the more the further into the future. Where the two meet the value steps:
// by 0.4 s at 1960 January 1, by about 13 s at UtcTableLastYear + 1.
#pragma once

#include "astro/Spherical.hpp"
#include "astro/Vectors.hpp"

// The last year whose typed times count as UTC: the rule of 2022 (CGPM Resolution 4)
// changes the leap seconds by 2035, and what a clock will read after that is not known.
constexpr int UtcTableLastYear = 2035;
constexpr double TtMinusTaiSeconds = 32.184;

// Delta T = TT - UT1 in seconds from the published expressions, decimal year y.
double DeltaTExpressionSeconds(double decimalYear);

// TT - UT in seconds at a Julian date on the UT scale (days), by the rule above.
double TtMinusUtSeconds(double utJulianDate);

// The Julian date (days, UT) of a civil date and decimal UT hours (they may run past 24
// or below 0), in the calendar JulianDate counts (Julian before 1582 October 15).
double UtJulianDate(const CalendarDate& date, double utHours);

// The Julian date on the TT scale of a civil date and a UT clock value hh.mm, as the
// programs take the instant.
double TerrestrialJulianDate(const CalendarDate& date, double utClock);

// BodyPosition at the instant given as date and UT clock value hh.mm, with the series at
// TT and the sidereal time at UT.
BodyPositionResult BodyPositionAtTT(const CalendarDate& date, const PolarCoords& observer, Body body,
                                    double utClock, double height);
