/*
 * Takes the program from its launch to the start of the circle fitting. ProgramEntry creates the
 * windows and binds MainInput and MeasureTask before the message loop runs. The first MainInput
 * calls Setup for language and defaults; later passes keep the observer and the references and ask
 * again for date, time and picture. Answers are kept in Program, many both as text and as value,
 * so the text can serve as the next default. Observer, date and time come before the references
 * because planet positions are computed from them.
 */
#include "platefit/Workflow.hpp"

#include <filesystem>
#include <system_error>

#include "platefit/Fitting.hpp"
#include "platefit/Program.hpp"
#include "platefit/Texts.hpp"
#include "window/Eingabe.hpp"
#include "window/FensterGraf.hpp"
#include "window/KernGraf.hpp"
#include "window/ModulGraf.hpp"

WorkflowState Workflow;

// On Linux the link /proc/self/exe names the running file. Where it cannot be read, StartPath is
// completed with the current folder: "./platefit" started in /opt/pf gives "/opt/pf/./platefit".
// The error_code overloads report a file system error without throwing.
std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  return std::filesystem::absolute(Workflow.StartPath, error).string();
}

int ProgramEntry(int argc, char** argv) {
  // With argc 0 there is no program name in argv, and StartPath stays empty.
  if (argc > 0) Workflow.StartPath = argv[0];
  CreateWindows(argc, argv);
  InitTerminal("Courier", 10, 0);
  Fenster.MainProc = MainInput;
  Fenster.TaskProc = MeasureTask;
  return RunMessageLoop();
}

void Setup() {
  // The program's texts are Windows-code-page text; the file system speaks UTF-8.
  const std::string path = DosToWin(ExecutablePath());
  // The cut is behind the last slash: "/opt/pf/platefit" gives the folder "/opt/pf/" and the name
  // "platefit". Without a slash, rfind returns npos, npos + 1 wraps to 0, and the folder is empty
  // while the name is the whole path.
  Program.ProgramDir = path.substr(0, path.rfind('/') + 1);
  Program.ProgramName =
      Graf.ProgramName.empty() ? path.substr(path.rfind('/') + 1) : Graf.ProgramName;
  SetTexts();
  InitPalette();
  Program.ScaleText = "2";
  Program.ResultFileName = "results";
  Program.OffsetXText = "0";
  Program.OffsetYText = "0";
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  SetTextBackground(Black);
  // No language has been chosen yet: the title is English.
  SetFont("Courier", 16, 1);
  SetTextAlign(1, 0);
  SetFontSize(16);
  DrawTextAt(MaxX() / 2, Graf.CharHeight + 10, TxtIn(TxtTitle1, English), White);
  DrawTextAt(MaxX() / 2, 2 * Graf.CharHeight + 10, TxtIn(TxtTitle2, English), White);

  char ch = 'g';
  ReadChar("english/german (e/g)", ch);
  // Only g or G selects German; every other answer means English. This must be settled before
  // ShowIntroduction and the next question, which depend on the language.
  Program.Language = (ch == 'G' || ch == 'g') ? German : English;
  ShowIntroduction();
  ch = 'j';
  ReadChar(Program.Language == German
               ? "Brauchen Sie unter dem Bild eine Zeile mit Bedienungshinweisen (j/n) ?"
               : "Do you need a line with operation hints below the picture (y/n) ?",
           ch);
  // Only n or N turns the line off, so the preset 'j' means yes under the English prompt too.
  Program.HintLineOn = !(ch == 'N' || ch == 'n');

  Program.Circles[1] = Circle{250, 500, 15};
  Program.Circles[3].r = 0;
  Program.Circles[2].r = 0;
  Program.SaveCounter = 1;
  Program.ObserverName.clear();
  Program.LocationName.clear();
  Program.LatitudeText.clear();
  Program.LongitudeText.clear();
  Program.DayText = "3";
  Program.MonthText = "5";
  Program.YearText = "2009";
  Program.TimeText = "20.00";
  Program.RefKind1 = 'p';
  Program.RefKind2 = 's';
  Program.RefName1 = "Saturn";
  Program.RefName2 = "Regulus";
  Program.RaText1 = "166.9832";
  Program.DecText1 = "7.9741";
  Program.RaText2 = "152.1025";
  Program.DecText2 = "11.9632";
  // AskReference searches this table by name, so it must be filled before the first reference is
  // asked for.
  Program.StarTable = BuiltInStars();
  // With both flags false, the first pass asks for the observer and the two references; each flag
  // turns true once its answers are complete.
  Program.ObserverKnown = false;
  Program.RefsKnown = false;
  Program.Circles[1].x = 100;
  Program.Circles[1].y = 100;
  // MainInput reads this flag to decide whether Setup is still due. Once it is true, a later pass
  // does not reset the user's answers to the defaults.
  Fenster.InputDone = true;
}

namespace {

void AskObserver() {
  ReadText(Txt(TxtObserverPrompt), Program.ObserverName);
  ReadText(Txt(TxtLocationPrompt), Program.LocationName);
  bool ok = false;
  // Repeated until ok is true, because ObserverKnown then keeps these coordinates for all later
  // passes.
  do {
    ReadAngle(Txt(TxtLatitudePrompt), Program.LatitudeText, Program.ObserverPolar.Latitude, ok);
  } while (!ok);
  do {
    ReadAngle(Txt(TxtLongitudePrompt), Program.LongitudeText, Program.ObserverPolar.Longitude,
              ok);
  } while (!ok);
  Program.ObserverPolar.Radius = 1.0;
  Program.ObserverKnown = true;
}

void AskDateAndTime() {
  ReadInteger(Txt(TxtDayPrompt), Program.DayText, Program.ObsDate.Day);
  // The padded text is stored back, since it goes into the results file name and is the default of
  // the next pass.
  Program.DayText = PadDayOrMonth(Program.DayText);
  ReadInteger(Txt(TxtMonthPrompt), Program.MonthText, Program.ObsDate.Month);
  Program.MonthText = PadDayOrMonth(Program.MonthText);
  ReadInteger(Txt(TxtYearPrompt), Program.YearText, Program.ObsDate.Year);
  ReadReal(Txt(TxtTimePrompt), Program.TimeText, Program.TimeUT);
}

// One reference object as a set of C++ references into Program, so that the same code can serve
// both objects. Nothing is copied: writing to a member changes Program itself, even through a
// const Reference.
struct Reference {
  TextName KindPrompt;
  char& Kind;
  bool& IsPlanet;
  std::string& Name;
  std::string& RaText;
  std::string& DecText;
  PolarCoords& Position;
};

// Any n other than 1 selects the second object.
Reference ReferenceObject(int n) {
  ProgramState& p = Program;
  if (n == 1) {
    return Reference{TxtRef1KindPrompt, p.RefKind1, p.RefIsPlanet1, p.RefName1,
                     p.RaText1,         p.DecText1, p.RefPos1};
  }
  return Reference{TxtRef2KindPrompt, p.RefKind2, p.RefIsPlanet2, p.RefName2,
                   p.RaText2,         p.DecText2, p.RefPos2};
}

// Turns the answers into a position in one of three ways: computed for a planet, looked up for a
// star in the table, typed in for any other star. Date, time and observer must already be set for
// the planet case.
void AskReference(const Reference& ref) {
  do {
    ReadChar(Txt(ref.KindPrompt), ref.Kind);
  } while (ref.Kind != 'P' && ref.Kind != 'S' && ref.Kind != 'p' && ref.Kind != 's');
  ref.IsPlanet = ref.Kind == 'P' || ref.Kind == 'p';
  const std::string prompt =
      Program.Language == German ? std::string("Name des ") + (ref.IsPlanet ? "Planeten?" : "Sterns?")
                                 : std::string("Name of the ") + (ref.IsPlanet ? "planet?" : "star?");
  ReadText(prompt, ref.Name);
  if (ref.IsPlanet) {
    ref.Position =
        PlanetPosition(ref.Name, Program.ObsDate, Program.ObserverPolar, Program.TimeUT);
    return;
  }
  // A null result means that the name is not in the table; the coordinates are then asked for
  // below.
  if (const StarEntry* star = FindStar(Program.StarTable, ref.Name)) {
    ref.Position = star->Position;
    return;
  }
  bool ok = false;
  do {
    // Right ascension is kept in Longitude and declination in Latitude, the same fields that hold
    // the observer's place.
    ReadAngle("Rektaszension von " + ref.Name, ref.RaText, ref.Position.Longitude, ok);
  } while (!ok);
  do {
    ReadAngle("Deklination von " + ref.Name, ref.DecText, ref.Position.Latitude, ok);
  } while (!ok);
  ref.Position.Radius = 1.0;
}

// A planet moves between two pictures: its place is taken for the pass being measured.
void UpdatePlanetReferences() {
  for (int n = 1; n <= 2; ++n) {
    const Reference ref = ReferenceObject(n);
    if (ref.IsPlanet) {
      ref.Position =
          PlanetPosition(ref.Name, Program.ObsDate, Program.ObserverPolar, Program.TimeUT);
    }
  }
}

void AskPicture() {
  do {
    ReadText(Txt(TxtPicturePrompt), Program.PictureName);
  } while (!FileExists(Program.PictureName));
  Program.PicturePath = Program.PictureName;
  Program.PictureIsJpeg = IsJpegName(Program.PictureName);
  if (Program.PictureIsJpeg) {
    // Only a JPEG is asked for a scale; any other picture gets 1, which leaves the offsets below
    // undivided.
    do {
      ReadInteger(Txt(TxtSizePrompt), Program.ScaleText, Program.PictureScale);
    } while (!IsPictureScale(Program.PictureScale));
  } else {
    Program.PictureScale = 1;
  }
  ReadInteger(Txt(TxtOffsetXPrompt), Program.OffsetXText, Program.PictureOffsetX);
  // The typed offset counts pixels of the unscaled picture and is brought to the scaled one by
  // integer division: 301 at scale 2 becomes 150. OffsetXText keeps the 301, so the next pass does
  // not offer an already divided number. The scale must therefore be known before the offsets are
  // read.
  Program.PictureOffsetX /= Program.PictureScale;
  ReadInteger(Txt(TxtOffsetYPrompt), Program.OffsetYText, Program.PictureOffsetY);
  Program.PictureOffsetY /= Program.PictureScale;
}

}  // namespace

void MainInput() {
  // While a dialog of the program is open, the ticks that arrive must not start another input.
  if (!MainWindowActive() || Workflow.InputRunning) return;
  // Set before the first dialog opens, so that a tick arriving during Setup or any later question
  // returns at the test above.
  Workflow.InputRunning = true;
  Fitting.EscPending = true;
  if (!Fenster.InputDone) Setup();
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  ShowIntroduction();
  if (!Program.ObserverKnown) AskObserver();
  AskDateAndTime();
  // Built after AskDateAndTime, so each pass names its results by its own date and time.
  Program.ResultFileName =
      BuildResultFileName(Program.LocationName, Program.ObserverName, Program.DayText,
                          Program.MonthText, Program.YearText, Program.TimeText);
  if (!Program.RefsKnown) {
    AskReference(ReferenceObject(1));
    AskReference(ReferenceObject(2));
    Program.RefsKnown = true;
  } else {
    // The names and kinds are kept, but the date or time may have changed, so planets are computed
    // again while star positions stay.
    UpdatePlanetReferences();
  }
  // A picture that exists but cannot be shown: the error was shown, ask again.
  do {
    AskPicture();
  } while (!StartFitting());
  Fenster.InputDone = true;
  Fitting.EscPending = false;
  Fitting.Paused = false;
  // Cleared last: until here a further call of MainInput has no effect.
  Workflow.InputRunning = false;
}
