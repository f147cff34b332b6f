// EvaluationDrawing: a finished measurement and its evaluation shown on the fitting
// screen: the dots on the centres, the triangle and the list of the three objects, the
// arcs of the angles at the two references, and the result block at the top left on a
// dark box of its own. Reads
// the measurement and its evaluation; computes nothing.
#pragma once

#include <vector>

#include "platefit/Evaluation.hpp"
#include "platefit/Measurement.hpp"
#include "platefit/PlaceUncertainty.hpp"
#include "platefit/PlateEvaluation.hpp"

// Radius of the angle arcs (screen pixels) and their step (degrees).
constexpr int AngleArcRadius = 100;
constexpr double AngleArcStepDegrees = 5.0;

void DrawEvaluation(const Measurement& m, const EvaluationState& e);
// The tangent-plane evaluation's lines below the result block, on dark boxes as the block
// is. When it found the Moon, its place is labelled as the measurement: a line after them
// with its uncertainty (sigma), one naming the .wcs file that goes with the results file
// (saying so when it could not be written: wcsWritten false), and above the result block
// a line saying that the block is the flat evaluation, for comparison.
constexpr int PlateEvaluationRow = 20;
constexpr int FlatLabelRow = 1;
void DrawPlateEvaluation(const Measurement& m, const PlateEvaluation& p, const MoonPlaceSigma& sigma = {},
                         bool wcsWritten = true);
// Those lines as drawn: row, colour, text.
std::vector<ResultLine> PlateEvaluationLines(const Measurement& m, const PlateEvaluation& p,
                                             const MoonPlaceSigma& sigma, bool wcsWritten = true);

// In place of the result block's line that names the results file (a solved evaluation
// only): the line saying that the file has not been written and that "w" writes it again.
void DrawResultsNotWritten(const Measurement& m, const EvaluationState& e);
