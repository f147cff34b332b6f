#include "platefit/EvaluationDrawing.hpp"

#include "platefit/FittingScreen.hpp"
#include "window/Kern2Graf.hpp"
#include "window/KernGraf.hpp"

namespace {

std::int32_t ColourIndex(LineColour colour) {
  switch (colour) {
    case LineColour::LightRed:
      return LightRed;
    case LineColour::Yellow:
      return Yellow;
    case LineColour::White:
      break;
  }
  return White;
}

void DrawAngleArc(const Picture& pic, const Circle& at, const ArcDegrees& arc) {
  DrawEllipseArc(ScreenPosition(at.x, pic.OffsetX), ScreenPosition(at.y, pic.OffsetY),
                 AngleArcRadius, AngleArcRadius, arc.Start, arc.End, AngleArcStepDegrees, 0,
                 LightRed);
}

}  // namespace

void DrawEvaluation(const Measurement& m, const EvaluationState& e) {
  DrawMeasurementMarks(m);
  // With one centre for both references there are no directions to show.
  if (e.Outcome != EvaluationOutcome::SameCentres) {
    DrawAngleArc(m.Pic, m.At(Target::Ref1), e.Arc1);
    DrawAngleArc(m.Pic, m.At(Target::Ref2), e.Arc2);
  }
  SetTextAlign(0, 0);
  for (const ResultLine& line :
       ResultLines(e, m.Refs[0].Name, m.Refs[1].Name, m.Lang, m.ResultFileName)) {
    DrawTextAt(0, line.Row * Graf.CharHeight, line.Text, ColourIndex(line.Colour));
  }
}
