/*
 * Runs the question-and-answer session on a terminal: it asks for two observations, has the
 * distance computed, writes a report and starts again until the answer is n. Each question pairs a
 * prompt with a rule that accepts the answer or gives the text of the refusal. One ParallaxInput
 * lives through all rounds and stores the typed texts beside the parsed values, so that earlier
 * answers can be offered again. The method is asked first, because it decides which questions
 * follow. A closed terminal leaves the questions by an exception that RunSession turns into an
 * exit status.
 */
#include "dualsight/Dialogue.hpp"

#include "astro/Spherical.hpp"
#include "dualsight/Methods.hpp"
#include "terminal/Prompts.hpp"

const char* const EarlierProjectTitle = "Lunar Distance by Parallax";

namespace {

// As long as the heading for method 1, "equatorial position of one of the reference objects:",
// which has 52 characters; the shorter headings of the other methods get the same line.
const std::string Rule52(52, '=');
const std::string AgainPrompt = "                           once more (y/n) ? ";
const std::string PixelPrompt = "                     ";
// Told after a report whose distance lies outside this range (the Moon's orbit spans
// 55.9 to 63.8 Earth radii).
constexpr double PlausibleDistanceLow = 55.0;
constexpr double PlausibleDistanceHigh = 65.0;
// The limits are spelled out in the words, so a change of the two constants above needs a change
// here.
const std::string CheckTheAnswers =
    "The distance lies outside 55 to 65 earth radii, where the moon's orbit runs; the answers "
    "should be checked.";

// ---- What a refused answer is told ---------------------------------------------------
// Written in the Windows code page like every text of the program, shown through WinToDos.
const char* const MethodRefusal = "Please answer 1, 2, 3 or 4.";
// The literal is split after \xB0 because a hex escape takes in every hex digit that follows:
// joined up, \xB030 would be read as one character too large for a char.
const char* const AngleForms =
    "Not an angle: type degrees as 12.5, 12d30m15s or 12\xB0" "30'15\", or hours as 5h30m.";
const char* const RightAscensionRange =
    "The right ascension must lie between 0h and 24h (0\xB0 and 360\xB0).";
const char* const DeclinationRange = "The declination must lie between -90\xB0 and +90\xB0.";
const char* const LatitudeRange = "The latitude must lie between -90\xB0 and +90\xB0.";
const char* const LongitudeRange = "The longitude must lie between -180\xB0 and +360\xB0.";
const char* const MoonAlphaRange =
    "The moon's longitude (right ascension) must lie between 0h and 24h (0\xB0 and 360\xB0).";
const char* const MoonDeltaRange =
    "The moon's latitude (declination) must lie between -90\xB0 and +90\xB0.";
const char* const DistanceUnreadable =
    "Please type the angle in degrees as a number, such as 15.18.";
const char* const DistanceRange =
    "The angular distance must lie between 0\xB0 and 180\xB0, both excluded.";
const char* const NameCharacters =
    "A name cannot hold control characters (such as NUL or tab); please type it again.";
// The limit is written out here while NameRule checks against LongestName, so the two must be
// changed together.
const char* const NameLength =
    "A name can be at most 100 bytes long (a letter such as \xFC takes two); please type it "
    "again.";
const char* const DayRange = "The day must be a whole number from 1 to 31.";
const char* const MonthRange = "The month must be a whole number from 1 to 12.";
// These years are typed out, but YearRule takes its limits from FirstCalendarYear and
// LastCalendarYear; keep them in step.
const char* const YearRange = "The year must be a whole number from -4712 to 9999.";
const char* const TimeRange =
    "The time must be h.mm with hours 0 to 23 and minutes 0 to 59, such as 20.30.";
const char* const PixelUnreadable = "A pixel position must be a whole number.";

// Refusals with characters such as \xB0 must pass through here before they are shown. Plain ASCII
// texts, such as those of DateRefusal, are written without it.
std::string Said(const char* text) { return WinToDos(text); }

// Builds a rule with two refusals: the general list of angle forms for an answer that cannot be
// read, and the given range text for an angle that reads well but lies outside the limits in
// degrees.
AngleRule AngleWithin(double lowDegrees, double highDegrees, const char* range) {
  return AngleRule{Said(AngleForms), DegreesWithin(lowDegrees, highDegrees, Said(range))};
}

// Unlike an angle, an integer gets the same text for both faults, so the range text must also make
// sense to someone who typed letters.
IntegerRule IntegerFrom(std::int32_t low, std::int32_t high, const char* range) {
  return IntegerRule{Said(range), IntegerWithin(low, high, Said(range))};
}

// The rule of each kind of question.
const AngleRule RightAscensionRule = AngleWithin(0.0, 360.0, RightAscensionRange);
const AngleRule DeclinationRule = AngleWithin(-90.0, 90.0, DeclinationRange);
const AngleRule LatitudeRule = AngleWithin(-90.0, 90.0, LatitudeRange);
const AngleRule LongitudeRule = AngleWithin(-180.0, 360.0, LongitudeRange);
const AngleRule MoonAlphaRule = AngleWithin(0.0, 360.0, MoonAlphaRange);
const AngleRule MoonDeltaRule = AngleWithin(-90.0, 90.0, MoonDeltaRange);
// Two reference objects at one place, or opposite, give the pictures no scale.
const RealRule DistanceRule{Said(DistanceUnreadable), [](double degrees) {
                              // An empty string means accepted. 15.18 passes, while 0 and 180 get
                              // the range text; a NaN would fail both comparisons and be refused
                              // as well.
                              return degrees > 0.0 && degrees < 180.0 ? std::string()
                                                                      : Said(DistanceRange);
                            }};
// Printable, and short enough that the report's name can hold both places.
const TextRule NameRule{[control = WithoutControlCharacters(Said(NameCharacters)),
                         length = AtMostBytes(LongestName, Said(NameLength))](
                            const std::string& name) {
  // The two checks are built once, when the rule is made, and kept in the lambda. Control
  // characters are looked for first, so a name with both faults is told of those and hears about
  // its length at the next try.
  const std::string refusal = control(name);
  return refusal.empty() ? length(name) : refusal;
}};
// Allows 31 in every month, because the month is not known yet when the day is asked; AskDate
// checks the three together.
const IntegerRule DayRule = IntegerFrom(1, 31, DayRange);
const IntegerRule MonthRule = IntegerFrom(1, 12, MonthRange);
const IntegerRule YearRule = IntegerFrom(FirstCalendarYear, LastCalendarYear, YearRange);
const RealRule TimeRule{Said(TimeRange),
                        [](double t) { return IsClockValue(t) ? std::string() : Said(TimeRange); }};
// No range check is given: the size of the pictures is not asked for, so there is no limit to hold
// a position against.
const IntegerRule PixelRule{Said(PixelUnreadable), {}};

// Why a date of valid day, month and year does not exist; empty when it does.
std::string DateRefusal(const CalendarDate& date) {
  if (DateExists(date)) return {};
  // Day and month have passed their own rules by now and October has 31 days, so a refused date in
  // this month can only lie in the gap. The sentence about the month's length would not explain
  // it.
  if (date.Year == 1582 && date.Month == 10) {
    return "October 5 to 14, 1582 were left out at the calendar reform; "
           "please give the date again.";
  }
  // For 31, 4, 2009 this gives "Month 4 of the year 2009 has 30 days; please give the date again."
  return "Month " + std::to_string(date.Month) + " of the year " + std::to_string(date.Year) +
         " has " + std::to_string(DaysInMonth(date.Month, date.Year)) +
         " days; please give the date again.";
}

// Reads x and then y of one object. The text keeps the answer for the next round, the pixel
// receives the number for the calculation.
void AskPixel(Terminal& terminal, const std::string& heading, PixelTexts& text,
              PixelPosition& pixel) {
  terminal.WriteLine(heading);
  ReadInteger(terminal, PixelPrompt + "x = ", text.X, pixel.X, PixelRule);
  ReadInteger(terminal, PixelPrompt + "y = ", text.Y, pixel.Y, PixelRule);
}

// Day, month and year, each in its range, until they name a day of the calendar. A date
// that does not exist rings, says why and asks all three again, the day offering the
// month's last day, which makes the date exist: Enter at all three goes on.
void AskDate(Terminal& terminal, ParallaxInput& input) {
  for (;;) {
    ReadInteger(terminal, "   Day: ", input.DayText, input.Date.Day, DayRule);
    ReadInteger(terminal, " Month: ", input.MonthText, input.Date.Month, MonthRule);
    ReadInteger(terminal, "  Year: ", input.YearText, input.Date.Year, YearRule);
    const std::string refusal = DateRefusal(input.Date);
    if (refusal.empty()) return;
    // The bell is sent as text without a line end, so the refusal starts on the same line.
    terminal.WriteText(std::string(1, Bell));
    terminal.WriteLine(refusal);
    // After 31, 4, 2009 the day now offers "30", while month and year still offer what was typed.
    // Only the text changes here; input.Date keeps the refused day until the day is read again.
    input.DayText = std::to_string(DaysInMonth(input.Date.Month, input.Date.Year));
  }
}

// Asks everything that belongs to one observer; k is 0 or 1 and is shown as 1 or 2. Method must be
// set before the call, since it chooses between pixel positions and finished coordinates. The
// fields of the branch not taken keep what an earlier round left in them, so later code has to go
// by Method to know which are current.
void AskObserver(Terminal& terminal, ParallaxInput& input, int k) {
  ObserverInput& o = input.Observers[k];
  terminal.WriteLine(" Observer " + std::to_string(k + 1) + ":");
  terminal.WriteLine(" ===========");
  ReadText(terminal, " Observer's name: ", o.ObserverName, NameRule);
  ReadText(terminal, "Name of location = ", o.LocationName, NameRule);
  terminal.WriteLine("geographical position:");
  ReadAngle(terminal, " latitude = ", o.LatitudeText, o.Latitude, LatitudeRule);
  // The first observer's prompt ends in two spaces and the second's in one; the question and its
  // rule are the same.
  ReadAngle(terminal,
            k == 0 ? " longitude (east of Greenwich: >0) =  "
                   : " longitude (east of Greenwich: >0) = ",
            o.LongitudeText, o.Longitude, LongitudeRule);
  terminal.WriteLine("");
  if (input.Method == 1 || input.Method == 4) {
    terminal.WriteLine("measured pixel positions");
    terminal.WriteLine("========================");
    AskPixel(terminal, " reference object 1:", o.PixelText[Reference1], o.Pixel[Reference1]);
    AskPixel(terminal, " reference object 2:", o.PixelText[Reference2], o.Pixel[Reference2]);
    AskPixel(terminal, " moon:", o.PixelText[Moon], o.Pixel[Moon]);
  } else {
    terminal.WriteLine(" measured topocentric coordinates of the moon:");
    terminal.WriteLine(" =============================================");
    ReadAngle(terminal, " longitude = ", o.MoonAlphaText, o.MoonAlpha, MoonAlphaRule);
    ReadAngle(terminal, "  latitude = ", o.MoonDeltaText, o.MoonDelta, MoonDeltaRule);
  }
  // Separates the first observer from the second; nothing follows the second one's block.
  if (k == 0) terminal.WriteLine("");
}

}  // namespace

void WriteIntroduction(Terminal& terminal) {
  // The elements are std::string rather than plain literals because one line is put together with
  // the project title at run time.
  const std::string lines[] = {
      "This program calculates the moon's geocentric distance from",
      "two simultaneously measured topocentric positions of the moon.",
      "",
      "The calculation can be done by one of the following four methods:",
      "Method 1: The parallactic displacement of the moon is calculated from the",
      "          pixel coordinates of two reference objects and of the moon in the ",
      "          pictures taken by the different observers. Additinally, the angular",
      "          distance between the reference objects and the equatorial coordinates",
      "          of one of them must be known.",
      "Method 2: The respective topocentric positions of the moon must be determined ",
      "          from the pictures in advance. Additionally, only the angular ",
      "          distance between the reference objects must be known.",
      "Method 3: The exact procedure. It takes use of the same input parameters as",
      std::string("          method 2. As in the VSK project \"") + EarlierProjectTitle + "\",",
      "          the distance to then moon is determined by calculating the ",
      "          intersection of the both lines of view.",
      "Method 4: Method 3 is completed by the calculation of the moon'positions",
      "          using the known positions of the reference objects and the pixel",
      "          coordinates of the three objects in the pictures of the different",
      "          observers.",
      "",
      "In Methods 1 and 2, the projected distance between the observers is calculated",
      "only approximetely.",
      "",
  };
  for (const std::string& line : lines) terminal.WriteLine(line);
}

// Fills the input for one round, starting with the introduction, which is therefore shown again
// before every new calculation. Date and time are asked once, for both observers, as the methods
// assume simultaneous pictures.
void AskObservations(Terminal& terminal, ParallaxInput& input) {
  WriteIntroduction(terminal);
  // The prompt shows the current choice in brackets, so in a second round it names the method of
  // the round before.
  ReadChoice(terminal,
             std::string("Which method should be used (1,2,3,4) ? (") + input.MethodChar + ") ",
             input.MethodChar, "1234", Said(MethodRefusal));
  // Turns the digit's character into its number, '3' into 3. This relies on ReadChoice leaving one
  // of the four characters of "1234" behind.
  input.Method = input.MethodChar - '0';
  terminal.WriteLine("");

  // Method 1 takes one reference position and the angle between the two objects; the others take
  // both positions. RefDistance is thus set here for method 1 only, and Ref2Alpha and Ref2Delta
  // for the others only.
  if (input.Method == 1) {
    terminal.WriteLine("equatorial position of one of the reference objects:");
    terminal.WriteLine(Rule52);
    ReadAngle(terminal, "     right ascension = ", input.Ref1AlphaText, input.Ref1Alpha,
              RightAscensionRule);
    ReadAngle(terminal, "         declination = ", input.Ref1DeltaText, input.Ref1Delta,
              DeclinationRule);
    // Takes the answer in degrees as typed; the input itself holds radians, so 15.18 is stored as
    // about 0.2649. The text stays in degrees to be offered again.
    double degrees = 0.0;
    ReadReal(terminal, "Angular distance between the reference objects in degrees",
             input.RefDistanceText, degrees, DistanceRule);
    input.RefDistance = degrees * RadiansPerDegree;
  } else {
    terminal.WriteLine("equatorial position of reference object 1:");
    terminal.WriteLine(Rule52);
    ReadAngle(terminal, "     right ascension = ", input.Ref1AlphaText, input.Ref1Alpha,
              RightAscensionRule);
    ReadAngle(terminal, "         declination = ", input.Ref1DeltaText, input.Ref1Delta,
              DeclinationRule);
    terminal.WriteLine("equatorial position of reference object 2:");
    terminal.WriteLine(Rule52);
    ReadAngle(terminal, "     right ascension = ", input.Ref2AlphaText, input.Ref2Alpha,
              RightAscensionRule);
    ReadAngle(terminal, "         declination = ", input.Ref2DeltaText, input.Ref2Delta,
              DeclinationRule);
  }

  terminal.WriteLine(" Date:");
  AskDate(terminal, input);
  // Holds hours and minutes in clock form, where 20.30 means 20 h 30 min. It must be converted
  // before any arithmetic: that time is 20.5 hours, not 20.3.
  double clock = 0.0;
  ReadReal(terminal, " observation time (h.min UT) = ", input.TimeText, clock, TimeRule);
  input.UTHours = HhMmToHours(clock);
  terminal.WriteLine("");

  AskObserver(terminal, input, 0);
  AskObserver(terminal, input, 1);
}

// Repeats question, calculation and report until the user stops or the input ends, and returns the
// exit status. Messages for the user go to the terminal; the end of the input is reported on the
// errors stream.
int RunSession(Terminal& terminal, ReportFiles& files, std::ostream& errors) {
  // Declared outside the loop so that the answers of one round are still there as offers in the
  // next.
  ParallaxInput input;
  ParallaxResult result;
  // Once set it stays set: a later report that is written does not make up for one that was lost.
  bool reportLost = false;
  try {
    do {
      AskObservations(terminal, input);
      const MethodOutcome outcome = RunMethod(input, result);
      // A failed calculation does not end the session or change the exit status. The user is told
      // why and may correct the answers in the next round.
      if (!outcome.Ok) {
        terminal.WriteLine(outcome.Message);
        terminal.WriteLine("No report is written for this calculation.");
        terminal.WriteLine("");
      } else {
        // Method 1 has its own report, while methods 2, 3 and 4 share the other, although method 4
        // also starts from pixel positions.
        const ReportOutcome report = input.Method == 1
                                         ? WritePixelReport(input, result, files, terminal)
                                         : WritePositionReport(input, result, files, terminal);
        reportLost = reportLost || !report.Written;
        // Written as "not inside" rather than "below or above" so that a NaN, for which every
        // comparison is false, also brings the hint. The report has already been attempted by
        // then; the hint does not hold it back.
        if (!(result.MoonDistance >= PlausibleDistanceLow &&
              result.MoonDistance <= PlausibleDistanceHigh)) {
          terminal.WriteLine(CheckTheAnswers);
        }
      }
      terminal.ReadChar(AgainPrompt, input.AgainChar);
    } while (input.AgainChar != 'n');
  } catch (const TerminalClosed& closed) {
    // Reached from whichever question found the terminal closed, however deep in the calls. The
    // round under way is dropped, but reports of earlier rounds stay written.
    errors << "dualsight: " << closed.what() << '\n';
    // A lost report outranks the ended input, as it outranks a normal end below, so the caller
    // learns of it either way.
    return reportLost ? ExitReportNotWritten : ExitInputEnded;
  }
  return reportLost ? ExitReportNotWritten : ExitFinished;
}
