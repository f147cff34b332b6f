/*
 * Evaluates series without a sine or cosine call per term: the fill functions build multiples of
 * two angles by repeated angle addition, and AddTerms combines their entries row by row into
 * SeriesSums. Tables must be filled before the rows that read them. ClosingLongitude then folds
 * the summed longitude to under one revolution.
 */
#include "astro/SeriesTerms.hpp"

#include <cmath>

#include "astro/Constants.hpp"

// ---- Machinery -------------------------------------------------------------------------

double Frac(double x) { return x - std::trunc(x); }

double SeriesAngle(double a, double b, double t) { return SeriesTwoPi * Frac(a + b * t); }

void FillOwnTable(MultipleTable& t, double phi, int lo, int hi) {
  t.Cos(0) = 1.0;
  t.Sin(0) = 0.0;
  t.Cos(1) = std::cos(phi);
  t.Sin(1) = std::sin(phi);
  for (int k = 1; k < hi; ++k)
    AddAngles(t.Cos(k), t.Sin(k), t.Cos(1), t.Sin(1), t.Cos(k + 1), t.Sin(k + 1));
  // Mirrors entries computed above, so -lo must not exceed hi.
  for (int j = 1; j <= -lo; ++j) {
    t.Cos(-j) = t.Cos(j);
    t.Sin(-j) = -t.Sin(j);
  }
}

void StartPerturberTable(MultipleTable& t) {
  t.Cos(0) = 1.0;
  t.Sin(0) = 0.0;
}

void FillPerturberTable(MultipleTable& t, double psi, int depth) {
  t.Cos(-1) = std::cos(psi);
  t.Sin(-1) = -std::sin(psi);
  for (int k = -1; k > -depth; --k)
    AddAngles(t.Cos(k), t.Sin(k), t.Cos(-1), t.Sin(-1), t.Cos(k - 1), t.Sin(k - 1));
}

void FillPerturberTablePlusOne(MultipleTable& t, double psi, int depth) {
  t.Cos(1) = std::cos(psi);
  t.Sin(1) = std::sin(psi);
  // Starts from entry 0, so StartPerturberTable must run first; on a zeroed table all lower
  // entries would stay 0.
  for (int k = 0; k > -depth; --k)
    AddAngles(t.Cos(k), t.Sin(k), t.Cos(1), -t.Sin(1), t.Cos(k - 1), t.Sin(k - 1));
}

void AddTerm(const PlanetTerm& row, const MultipleTable& own, const MultipleTable& pert,
             double t, SeriesSums& sums) {
  if (row.K == 0) {
    AddAngles(own.Cos(row.P), own.Sin(row.P), pert.Cos(row.Q), pert.Sin(row.Q), sums.U, sums.V);
  } else {
    // K is no exponent here: successive rows with K 0, 1, 2 give the pair times 1, T, T squared,
    // so row order matters.
    sums.U *= t;
    sums.V *= t;
  }
  sums.DL += row.Dlc * sums.U + row.Dls * sums.V;
  sums.DR += row.Drc * sums.U + row.Drs * sums.V;
  sums.DB += row.Dbc * sums.U + row.Dbs * sums.V;
}

void AddTerms(std::span<const PlanetTerm> rows, const MultipleTable& own,
              const MultipleTable& pert, double t, SeriesSums& sums) {
  for (const PlanetTerm& row : rows) AddTerm(row, own, pert, t, sums);
}

// ---- Closing formulas ------------------------------------------------------------------

double ClosingLongitude(double meanAnomaly, double l0, double secularAndDl) {
  // Dividing by SeriesTwoPi cancels the factor SeriesAngle applied; 0.9 + 0.3 revolutions leaves
  // 0.2.
  return TwoPi * Frac(meanAnomaly / SeriesTwoPi + l0 + secularAndDl / ArcsecondsPerRevolution);
}

double ArcsecToRadians(double arcsec) { return arcsec / 3600.0 * RadiansPerDegree; }
