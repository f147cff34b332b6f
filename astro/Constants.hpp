// Constants: the numbers both programs share, each once, with its unit in its name.
// Series that were published with their own rounding of one of these (2pi as
// 6.283185307 or 6.283185308, 206264.81 arc seconds per radian) keep that rounding
// beside their terms, where it belongs to the series.
#pragma once

// ---- Angles ------------------------------------------------------------------------
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 6.283185307179586;
constexpr double RadiansPerDegree = 0.017453292519943295;  // pi/180 as the programs write it
constexpr double RadiansPerArcsecond = 4.84813681109536e-6;   // RadiansPerDegree / 3600
constexpr double ArcsecondsPerRadian = 206264.80624709636;    // 1 / RadiansPerArcsecond
constexpr double ArcsecondsPerRevolution = 1296000.0;

// ---- Time --------------------------------------------------------------------------
constexpr double J2000JulianDate = 2451545.0;  // 2000 January 1, 12 h TT
constexpr double DaysPerJulianCentury = 36525.0;
constexpr double SecondsPerDay = 86400.0;
// Mean sidereal time at 0 h UT, in hours: SiderealHoursAtEpoch + SiderealHoursPerDay *
// (JD - SiderealEpochJulianDate); from there it runs SiderealPerSolar times the UT clock.
constexpr double SiderealEpochJulianDate = 2445700.5;  // 1984 January 0, 0 h UT
constexpr double SiderealHoursAtEpoch = 6.656306;
constexpr double SiderealHoursPerDay = 0.0657098242;
constexpr double SiderealPerSolar = 1.0027379093;

// ---- Earth -------------------------------------------------------------------------
constexpr double EarthFlattening = 1.0 / 298.257;
constexpr double EarthEquatorialRadiusKm = 6378.14;
constexpr double EarthRadiiPerAU = 23454.78;
// sqrt(2f - f^2) of EarthFlattening to eight places, as the two-observer methods take it.
constexpr double EarthEccentricityEightPlaces = 0.08181922;
constexpr double SolarParallax = 4.263451511677259e-5;  // 8.794 arc seconds, radians

// ---- Moon --------------------------------------------------------------------------
constexpr double MoonRadiusEarthRadii = 0.2725;  // the Moon's mean radius, 1737.4 km
// The nearest perigee of the centuries around ours (1912 January 4).
constexpr double MoonSmallestDistanceKm = 356375.0;
