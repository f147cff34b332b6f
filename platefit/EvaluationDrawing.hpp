// EvaluationDrawing: a finished measurement and its evaluation shown on the fitting
// screen: the dots on the centres, the triangle and the list of the three objects, the
// arcs of the angles at the two references, and the result block at the top left on a
// dark box of its own. Reads
// the measurement and its evaluation; computes nothing.
#pragma once

#include "platefit/Evaluation.hpp"
#include "platefit/Measurement.hpp"
#include "platefit/PlateEvaluation.hpp"

// Radius of the angle arcs (screen pixels) and their step (degrees).
constexpr int AngleArcRadius = 100;
constexpr double AngleArcStepDegrees = 5.0;

void DrawEvaluation(const Measurement& m, const EvaluationState& e);
// The tangent-plane evaluation's lines below the result block.
constexpr int PlateEvaluationRow = 20;
void DrawPlateEvaluation(const Measurement& m, const PlateEvaluation& p);

// In place of the result block's line that names the results file (a solved evaluation
// only): the line saying that the file has not been written and that "w" writes it again.
void DrawResultsNotWritten(const Measurement& m, const EvaluationState& e);
