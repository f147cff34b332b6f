// SunToJupiterSeries: the series of the Sun, Mercury, Venus, Mars and Jupiter (Saturn to Pluto
// and the Moon are in SaturnToMoonSeries, the machinery both use in SeriesTerms). Coefficients:
// the published series of Montenbruck and Pfleger.
//
// Every series takes T, Julian centuries since J2000.0, and returns ecliptic
// longitude L and latitude B in radians and the distance R in AU, referred to the
// mean ecliptic and equinox of date. The Sun is geocentric, the planets are
// heliocentric. L comes from a truncating fractional part and may lie anywhere in
// (-2pi, 2pi): dates before J2000.0 can give a negative L, which the caller folds.
// No series keeps state or allocates.
#pragma once

#include <span>

#include "astro/SeriesTerms.hpp"

// ---- Series --------------------------------------------------------------------------
SeriesPosition SunSeries(double t);      // geocentric Sun; R = Earth-Sun distance
SeriesPosition MercurySeries(double t);  // heliocentric
SeriesPosition VenusSeries(double t);
SeriesPosition MarsSeries(double t);
SeriesPosition JupiterSeries(double t);

// ---- The term tables, for inspection -------------------------------------------------
// Blocks in the order the series applies them. Body numbers as in BodyNumber:
// 1 Mercury, 2 Venus, 3 Sun, 4 Mars, 5 Jupiter, 6 Saturn, 7 Uranus, 8 Neptune; other
// numbers give no blocks.
std::span<const PlanetTermBlock> PlanetTermBlocks(int body);
