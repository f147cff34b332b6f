// Texts: every text platefit shows, in German and English, as constant data looked up by
// name and language; the start screen's introduction and the key help of the fitting.
// Every text is in the Windows Western code page (umlauts and the degree sign as single
// bytes). A few texts are the same in both languages: the language question and its
// refusal (no language is chosen yet), the readout labels and the file error messages.
#pragma once

#include <string>
#include <vector>

#include "terminal/Language.hpp"

enum TextName {
  TxtTitle1,
  TxtTitle2,
  TxtLanguagePrompt,
  TxtHintLinePrompt,
  TxtObserverPrompt,
  TxtLocationPrompt,
  TxtLatitudePrompt,
  TxtLongitudePrompt,
  TxtDayPrompt,
  TxtMonthPrompt,
  TxtYearPrompt,
  TxtTimePrompt,
  TxtRef1KindPrompt,
  TxtRef2KindPrompt,
  TxtPlanetNamePrompt,
  TxtStarNamePrompt,
  TxtRaPrompt,   // followed by the star's name
  TxtDecPrompt,  // followed by the star's name
  TxtPicturePrompt,
  TxtSizePrompt,
  TxtOffsetXPrompt,
  TxtOffsetYPrompt,
  TxtHintAdjust,
  TxtMoon,
  TxtHintKeys,
  TxtHintDone,
  TxtHelpKey,
  TxtReadoutX,
  TxtReadoutY,
  TxtReadoutR,
  TxtListMoon,   // the Moon's name in the right-margin list
  TxtListX,
  TxtListY,
  TxtScaleLabel,
  TxtPixel,
  TxtSameCentres,
  TxtCirclesMiss,
  TxtNoIntersection,
  TxtNoMoonPosition,
  TxtDerivedHead,  // the references' names follow, joined by TxtAnd
  TxtAnd,
  TxtDerivedTail,
  TxtAlphaMoon,
  TxtDeltaMoon,
  TxtSavedHead,  // the results file name follows, then TxtSavedTail
  TxtSavedTail,
  TxtMoonName,   // the Moon's name in the results file
  TxtCannotCreateResults,
  TxtCannotWriteResults,
  TxtFileNotWrittenHead,  // a file beside the results file: its name, TxtFileNotWrittenTail,
  TxtFileNotWrittenTail,  // the system's reason and "."
  // Why an answer is refused (shown in the message box before the question comes again).
  TxtLanguageRefusal,
  TxtYesNoRefusal,
  TxtKindRefusal,
  TxtAngleForms,
  TxtLatitudeRange,
  TxtLongitudeRange,
  TxtRaRange,
  TxtDecRange,
  TxtDayRange,
  TxtMonthRange,
  TxtYearRange,
  TxtTimeRange,
  TxtDateMonth,   // then the month, TxtDateOfYear, the year, TxtDateHas, the days, TxtDateDays
  TxtDateOfYear,
  TxtDateHas,
  TxtDateDays,
  TxtDateReform,
  TxtPlanetUnknown,
  TxtNameLength,
  TxtSizeRange,
  TxtPixelUnreadable,
  TxtPictureMissing,  // each picture reason follows the quoted name and ": "
  TxtPictureFolder,
  TxtPictureSpecial,
  TxtPictureUnreadable,  // the loader's reason follows
  TxtPictureUnreached,   // the system's reason follows, then "."
  // The fitting screen.
  TxtPaused,
  TxtScreenSavedHead,  // the screen picture's file name follows, then TxtScreenSavedTail
  TxtScreenSavedTail,
  TxtPlaneHead,        // the tangent-plane evaluation: heading on the screen and in the file
  TxtPlaneRule,        // its underline in the file
  TxtPlaneScale,       // screen rows of the tangent-plane evaluation
  TxtPlaneRotation,
  TxtPlaneDifference,
  TxtPlaneUnsolved,    // the reason follows
  TxtCentreNotFound,   // the centre key's hint line; the reason follows
  TxtResultsNotWritten,  // in place of the saved line when the results file failed
  TxtPictureFiles,  // the file dialog's name for the readable pictures
  TxtHintMoreKeys,  // beside the F1 hint while fitting: the centre key, the magnifier, the mouse
  TxtFormatsRead,   // the start screen's line below the introduction: the formats read
  // The result screen's labels: which Moon place is the measurement.
  TxtFlatLabel,         // above the result block
  TxtPlaneMeasured,     // after the tangent-plane rows; the uncertainty follows, then TxtPlaneSigmaTail
  TxtPlaneSigmaTail,
  TxtPlaneWcsHead,      // the .wcs file's name follows, then TxtPlaneWcsTail
  TxtPlaneWcsTail,
  TxtPlaneWcsUnwritten,  // after TxtPlaneWcsTail when the header could not be written
  // The hint line after "a", the plate from all stars. Solved: TxtStarsHead, the stars
  // identified, TxtStarsOf, the stars detected, TxtStarsRms, the rms residual ("),
  // TxtStarsOrder, the SIP order, TxtStarsMagnified, the residuals' magnification.
  TxtStarsHead,
  TxtStarsOf,
  TxtStarsRms,
  TxtStarsOrder,
  TxtStarsMagnified,
  // Not solved: TxtStarsTooFewHead, the stars detected, TxtStarsTooFewTail; or
  // TxtStarsUnmatchedHead, the stars detected, TxtStarsUnmatchedTail.
  TxtStarsTooFewHead,
  TxtStarsTooFewTail,
  TxtStarsUnmatchedHead,
  TxtStarsUnmatchedTail,
  TxtStarsNoCatalogue,    // the package's name follows
  TxtStarsUnreadable,     // the star file's name follows
  TxtStarsNoPicture,      // the picture's values could not be read again
  TxtStarsNoMoon,         // no Moon's circle confirmed and no bright disc found
  TextNameCount
};

// The text in the given language.
const std::string& TxtIn(TextName name, Language language);

// The lines of the start screen's introduction; an empty text for an empty line.
const std::vector<std::string>& IntroductionLines(Language language);

struct HelpLine {
  int Row;  // text bottom edge at Row x CharHeight
  std::string Text;
};
const std::vector<HelpLine>& HelpLines(Language language);
// The lines of the help for the magnifier key and the pointer, drawn with HelpLines.
const std::vector<HelpLine>& PointerHelpLines(Language language);
// The lines of the help for the keys the others do not name (Page Up/Down, Return, "p",
// F1), below the pointer's.
const std::vector<HelpLine>& MoreKeysHelpLines(Language language);
