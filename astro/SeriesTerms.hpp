// SeriesTerms: the machinery of the analytical perturbation series (SunToJupiterSeries and
// SaturnToMoonSeries): the row types of the term tables, the multiple-angle tables, the term step
// and the closing formulas. Angles in radians, T in Julian centuries since J2000.0.
#pragma once

#include <span>

struct SeriesPosition {
  double L = 0.0;  // ecliptic longitude, radians, in (-2pi, 2pi)
  double B = 0.0;  // ecliptic latitude, radians
  double R = 0.0;  // distance, AU
};

// One row of a planetary term table: argument p*M_own + q*M_perturber, power flag k
// (0: take the argument from the tables; 1, 2, 3: the previous row's pair times T),
// coefficients of cos and sin in DL (arcsec), DR (1e-6 or 1e-5 AU) and DB (arcsec).
struct PlanetTerm {
  int P, Q, K;
  double Dlc, Dls, Drc, Drs, Dbc, Dbs;
};

// Pluto's rows carry no power flag: each computes its own argument.
struct PlutoTerm {
  int P, Q;
  double Dlc, Dls, Drc, Drs, Dbc, Dbs;
};

// One solar-perturbation row of the Moon: multiples of l, l', F, D and the
// coefficients of sin in DLAM and DS, of cos in GAM1C and SINPI (arcsec).
struct MoonSolarTerm {
  int P, Q, R, S;
  double Cl, Cs, Cg, Cp;
};

// A block of rows that share one filling of the perturber table.
struct PlanetTermBlock {
  const char* Perturber;  // lower-case name of the perturbing body ("jupiter_saturn" for both)
  std::span<const PlanetTerm> Rows;
};
struct PlutoTermBlock {
  const char* Perturber;
  std::span<const PlutoTerm> Rows;
};

// ---- Machinery shared by the planetary series ---------------------------------------

// Cosine and sine of a + b from those of a and b.
inline void AddAngles(double c1, double s1, double c2, double s2, double& c, double& s) {
  c = c1 * c2 - s1 * s2;
  s = s1 * c2 + c1 * s2;
}

// The truncating fractional part x - trunc(x), in (-1, 1) with the sign of x.
double Frac(double x);

// 2pi as the planetary series write it inside their angles.
constexpr double SeriesTwoPi = 6.283185307;

// Angle 2pi*Frac(a + b*T) of the planetary series, radians (negative when a + b*T is).
double SeriesAngle(double a, double b, double t);

// Cosines and sines of the multiples k*phi, k from -12 to +19.
struct MultipleTable {
  static constexpr int Offset = 12;
  double C[32] = {};
  double S[32] = {};
  double& Cos(int k) { return C[k + Offset]; }
  double& Sin(int k) { return S[k + Offset]; }
  double Cos(int k) const { return C[k + Offset]; }
  double Sin(int k) const { return S[k + Offset]; }
};

// Own table of angle phi for indices lo..hi (lo <= 0 < hi); negative entries mirrored.
void FillOwnTable(MultipleTable& t, double phi, int lo, int hi);
// Entry 0 of the perturber table (1, 0), set once per evaluation.
void StartPerturberTable(MultipleTable& t);
// Perturber entries -1 down to -depth for angle psi; entry 0 is left as it is.
void FillPerturberTable(MultipleTable& t, double psi, int depth);
// The same, also holding entry +1 (cos psi, sin psi); entries +1 down to -depth.
void FillPerturberTablePlusOne(MultipleTable& t, double psi, int depth);

// Sums of one evaluation and the working pair (U, V) carried from row to row.
struct SeriesSums {
  double DL = 0.0;
  double DR = 0.0;
  double DB = 0.0;
  double U = 0.0;
  double V = 0.0;
};

// One row: a k = 0 row takes (U, V) from the tables, a k != 0 row multiplies the
// pair of the row before by T; then the sums take the row's coefficients.
void AddTerm(const PlanetTerm& row, const MultipleTable& own, const MultipleTable& pert,
             double t, SeriesSums& sums);
void AddTerms(std::span<const PlanetTerm> rows, const MultipleTable& own,
              const MultipleTable& pert, double t, SeriesSums& sums);

// Longitude of the closing formulas: mean anomaly in revolutions plus L0 plus the
// secular part and DL in arcseconds; the final 2pi at full precision.
double ClosingLongitude(double meanAnomaly, double l0, double secularAndDl);
// Arc seconds to radians the way the series' closing formulas divide them.
double ArcsecToRadians(double arcsec);
