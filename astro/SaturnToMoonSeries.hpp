// SaturnToMoonSeries: the series of Saturn, Uranus, Neptune and Pluto (heliocentric) and of the
// Moon (geocentric), on the machinery of SeriesTerms. Coefficients: the published series
// of Montenbruck and Pfleger.
//
// Input T in Julian centuries since J2000.0; L, B in radians and R in AU, referred to
// the mean ecliptic and equinox of date. Saturn's, Uranus's and Neptune's L may be
// negative for dates before J2000.0 (the caller folds it); Pluto's and the Moon's L
// lie in [0, 2pi). No series keeps state or allocates.
#pragma once

#include <span>

#include "astro/SeriesTerms.hpp"

SeriesPosition SaturnSeries(double t);
SeriesPosition UranusSeries(double t);
SeriesPosition NeptuneSeries(double t);
SeriesPosition PlutoSeries(double t);  // rotated from the ecliptic and equinox of 1950.0
SeriesPosition MoonSeries(double t);   // geocentric; R in AU from the sine parallax

// Pluto's heliocentric position in the ecliptic and equinox of 1950.0, before its
// rotation to the date.
SeriesPosition PlutoSeries1950(double t);

// The Moon's own fractional part, in [0, 1) also for negative x.
double MoonFrac(double x);

// ---- The term tables, for inspection -------------------------------------------------
// Term blocks of Saturn (6), Uranus (7) and Neptune (8); others give none.
std::span<const PlanetTermBlock> OuterPlanetTermBlocks(int body);
std::span<const PlutoTermBlock> PlutoTermBlocks();
std::span<const MoonSolarTerm> MoonSolarTerms();
