/*
 * Holds the wordings in both languages as UTF-8 literals, converts them to the Windows code page
 * on first use and from then on hands out references to the converted copies. Single texts go from
 * TextRows through BuildTable into a table that TxtIn indexes by name and language; the
 * introduction goes through ToCodePage and the three help blocks through HelpIn. The converted
 * copies are constant function-local statics, so there is no set-up call to make, nothing changes
 * after the first use, and a returned reference stays good until the program's statics are
 * destroyed. Changing a text means editing its literal here; a new single text also needs its name
 * in the enumeration.
 */
#include "platefit/Texts.hpp"

#include <array>

#include "terminal/ConsoleTerminal.hpp"

namespace {

// The texts are written here in UTF-8 for legibility and turned into the Windows code
// page once; DosToWin maps every character of these texts to one byte.
std::string Cp(const std::string& utf8) { return DosToWin(utf8); }

// One entry of the source list, before conversion. The wordings are std::string and not plain
// pointers because an entry may be put together at run time, as TxtHintDone is with its trailing
// blanks.
struct TextRow {
  // Decides the slot in the table, so the order of the entries is free. It follows the enumeration
  // only to make the list easy to read.
  TextName Name;
  // Goes to column 0 of the table and English to column 1. Both are UTF-8 at this point and must
  // not be shown before Cp has converted them.
  std::string German;
  std::string English;
};

// Returns the list by value; BuildTable is its one user here and drops it once the converted
// copies exist. Blanks at the ends of a text are part of it, because callers join the pieces with
// names and numbers. The date refusal, for instance, is built from four pieces around three
// numbers: "Month " 2 " of the year " 2023 " has " 28 " days; please give the date again."
// Removing such a blank runs a word into a number. German and English may divide a sentence
// differently between head and tail, as TxtDerivedHead and TxtDerivedTail do, so both have to be
// edited as a pair.
std::vector<TextRow> TextRows() {
  // In these raw literals quotes and backslashes need no escape, but a closing parenthesis
  // directly followed by a quote ends the text, so a wording that contains this pair needs a raw
  // literal with its own delimiter. TxtHintDone is filled up with blanks to the same length in
  // both languages: 42 characters and 86 blanks in German, 36 and 92 in English, 128 each. Whoever
  // rewords it has to change the number of blanks too, or the two widths drift apart.
  return {
    {TxtTitle1, R"(Positionsmessung auf Mondfotos mit zwei Bezugsobjekten)",
     R"(Position measurement on photos of the moon with two reference objects)"},
    {TxtTitle2, R"(durch Anpassung von Kreisen)",
     R"(by adjustment with circles)"},
    {TxtLanguagePrompt, R"(english/german (e/g))",
     R"(english/german (e/g))"},
    {TxtHintLinePrompt, R"(Brauchen Sie unter dem Bild eine Zeile mit Bedienungshinweisen (j/n) ?)",
     R"(Do you need a line with operation hints below the picture (y/n) ?)"},
    {TxtObserverPrompt, R"(Name des Beobachters)",
     R"(Observer's name)"},
    {TxtLocationPrompt, R"(Name des Beobachtungsortes)",
     R"(Name of location)"},
    {TxtLatitudePrompt, R"(geogr. Breite des Beobachtungsortes in Grad)",
     R"(geogr. latitude of the location in degrees)"},
    {TxtLongitudePrompt, R"(geogr. Länge des Beobachtungsortes in Grad (>0: östl. von Greenwich))",
     R"(geogr. longitude of the location in degrees (>0: east of Greenwich))"},
    {TxtDayPrompt, R"(Tag)",
     R"(Day)"},
    {TxtMonthPrompt, R"(Monat)",
     R"(Month)"},
    {TxtYearPrompt, R"(Jahr)",
     R"(Year)"},
    {TxtTimePrompt, R"(Uhrzeit (UT in hh.mm))",
     R"(Time (UT in hh.mm))"},
    {TxtRef1KindPrompt, R"(Bezugsobjekt 1: Planet oder Stern (p/s) ?)",
     R"(Reference object 1: planet or star (p/s) ?)"},
    {TxtRef2KindPrompt, R"(Bezugsobjekt 2: Planet oder Stern (p/s) ?)",
     R"(Reference object 2: planet or star (p/s) ?)"},
    {TxtPlanetNamePrompt, R"(Name des Planeten?)",
     R"(Name of the planet?)"},
    {TxtStarNamePrompt, R"(Name des Sterns?)",
     R"(Name of the star?)"},
    {TxtRaPrompt, R"(Rektaszension von )",
     R"(Right ascension of )"},
    {TxtDecPrompt, R"(Deklination von )",
     R"(Declination of )"},
    {TxtPicturePrompt, R"(Name des Bildes (mit Extension))",
     R"(Name of the picture (incl. extension))"},
    {TxtSizePrompt, R"(Größe (1(groß),2,4,8 (sehr klein)))",
     R"(Size (1(large),2,4,8(very small)))"},
    {TxtOffsetXPrompt, R"(hor. Pixelposition des Bildes)",
     R"(hor. pixel position of the picture)"},
    {TxtOffsetYPrompt, R"(vert. Pixelposition des Bildes)",
     R"(vert. pixel position of the picture)"},
    {TxtHintAdjust, R"( Anpassung des Kreises an )",
     R"( Adjustment of the circle to )"},
    {TxtMoon, R"(Mond)",
     R"(moon)"},
    {TxtHintKeys, R"( mit Cursor- und Bild-Tasten, "Return": Bestätigung, "Esc": Abbruch)",
     R"( with cursor and page keys, "Return": confirmation, "Esc": break)"},
    {TxtHintDone, R"( "s": Bildspeicherung, "Esc": neue Eingabe)" + std::string(86, ' '),
     R"( "s": save picture, "Esc": new input)" + std::string(92, ' ')},
    {TxtHelpKey, R"( F1: Hilfe)",
     R"( F1: Help)"},
    {TxtReadoutX, R"( xM = )",
     R"( xM = )"},
    {TxtReadoutY, R"( yM = )",
     R"( yM = )"},
    {TxtReadoutR, R"(  r = )",
     R"(  r = )"},
    {TxtListMoon, R"(Mond)",
     R"(Moon)"},
    {TxtListX, R"( xKm = )",
     R"( xKm = )"},
    {TxtListY, R"( yKm = )",
     R"( yKm = )"},
    {TxtScaleLabel, R"(==> Maßstab =)",
     R"(==> scale =)"},
    {TxtPixel, R"(Pixel)",
     R"(pixel)"},
    {TxtSameCentres, R"( Die Kreise der beiden Bezugsobjekte haben denselben Mittelpunkt: der Maßstab ist nicht bestimmt.)",
     R"( The circles of the two reference objects have the same centre: the scale is undefined.)"},
    {TxtCirclesMiss, R"( Die Kreise um die beiden Bezugsobjekte schneiden sich nicht (liegen die drei Mittelpunkte auf einer Geraden?).)",
     R"( The circles around the two reference objects do not meet (are the three centres on one straight line?).)"},
    {TxtNoIntersection, R"( Für diese Lage der Bezugsobjekte lässt sich der Schnittpunkt nicht berechnen.)",
     R"( The intersection cannot be computed for this placement of the reference objects.)"},
    {TxtNoMoonPosition, R"( Es gibt keine Mondposition und keine Ergebnisdatei; "Esc": neue Eingabe.)",
     R"( There is no position of the moon and no results file; "Esc": new input.)"},
    {TxtDerivedHead, R"( aus den Positionen von )",
     R"( position of the moon, derived from the positions of )"},
    {TxtAnd, R"( und )",
     R"( and )"},
    {TxtDerivedTail, R"( abgeleitete Mondposition:)",
     R"(:)"},
    {TxtAlphaMoon, R"( aMond =)",
     R"( aMoon =)"},
    {TxtDeltaMoon, R"( dMond =)",
     R"( dMoon =)"},
    {TxtSavedHead, R"(Die Ergebnisse wurden in der Datei ")",
     R"(The results have been saved in ")"},
    {TxtSavedTail, R"(.txt" abgespeichert.)",
     R"(.txt".)"},
    {TxtMoonName, R"(Mond)",
     R"(Moon)"},
    {TxtCannotCreateResults, R"(Fehler beim Anlegen der Ergebnisdatei)",
     R"(Cannot create the results file)"},
    {TxtCannotWriteResults, R"(Fehler beim Schreiben der Ergebnisdatei)",
     R"(Cannot write the results file)"},
    {TxtFileNotWrittenHead, R"(Die Datei ")",
     R"(The file ")"},
    {TxtFileNotWrittenTail, R"(" konnte nicht geschrieben werden: )",
     R"(" could not be written: )"},
    {TxtLanguageRefusal, R"(Please answer e (english) or g (german). / Bitte e oder g eingeben.)",
     R"(Please answer e (english) or g (german). / Bitte e oder g eingeben.)"},
    {TxtYesNoRefusal, R"(Bitte j (ja) oder n (nein) eingeben.)",
     R"(Please answer y (yes) or n (no).)"},
    {TxtKindRefusal, R"(Bitte p (Planet) oder s (Stern) eingeben.)",
     R"(Please answer p (planet) or s (star).)"},
    {TxtAngleForms, R"(Kein Winkel: Grad als 12.5, 12d30m15s oder 12°30'15", Stunden als 5h30m eingeben.)",
     R"(Not an angle: type degrees as 12.5, 12d30m15s or 12°30'15", or hours as 5h30m.)"},
    {TxtLatitudeRange, R"(Die Breite muss zwischen -90° und +90° liegen.)",
     R"(The latitude must lie between -90° and +90°.)"},
    {TxtLongitudeRange, R"(Die Länge muss zwischen -180° und +360° liegen.)",
     R"(The longitude must lie between -180° and +360°.)"},
    {TxtRaRange, R"(Die Rektaszension muss zwischen 0h und 24h (0° und 360°) liegen.)",
     R"(The right ascension must lie between 0h and 24h (0° and 360°).)"},
    {TxtDecRange, R"(Die Deklination muss zwischen -90° und +90° liegen.)",
     R"(The declination must lie between -90° and +90°.)"},
    {TxtDayRange, R"(Der Tag muss eine ganze Zahl von 1 bis 31 sein.)",
     R"(The day must be a whole number from 1 to 31.)"},
    {TxtMonthRange, R"(Der Monat muss eine ganze Zahl von 1 bis 12 sein.)",
     R"(The month must be a whole number from 1 to 12.)"},
    {TxtYearRange, R"(Das Jahr muss eine ganze Zahl von -4712 bis 9999 sein.)",
     R"(The year must be a whole number from -4712 to 9999.)"},
    {TxtTimeRange, R"(Die Uhrzeit muss hh.mm sein, Stunden 0 bis 23 und Minuten 0 bis 59, etwa 20.30.)",
     R"(The time must be hh.mm with hours 0 to 23 and minutes 0 to 59, such as 20.30.)"},
    {TxtDateMonth, R"(Der Monat )",
     R"(Month )"},
    {TxtDateOfYear, R"( des Jahres )",
     R"( of the year )"},
    {TxtDateHas, R"( hat )",
     R"( has )"},
    {TxtDateDays, R"( Tage; bitte das Datum neu eingeben.)",
     R"( days; please give the date again.)"},
    {TxtDateReform, R"(Den 5. bis 14. Oktober 1582 gab es wegen der Kalenderreform nicht; bitte das Datum neu eingeben.)",
     R"(October 5 to 14, 1582 were left out at the calendar reform; please give the date again.)"},
    {TxtPlanetUnknown, R"(Unbekannter Planet; bekannt sind Merkur, Venus, Sonne, Mars, Jupiter, Saturn, Uranus, Neptun und Pluto (auch englisch).)",
     R"(Unknown planet; known are Mercury, Venus, Sun, Mars, Jupiter, Saturn, Uranus, Neptune and Pluto (German names too).)"},
    {TxtNameLength, R"(Ein Name darf höchstens 100 Bytes lang sein (ein Buchstabe wie ü zählt zwei); bitte noch einmal eingeben.)",
     R"(A name can be at most 100 bytes long (a letter such as ü takes two); please type it again.)"},
    {TxtSizeRange, R"(Die Größe muss 1, 2, 4 oder 8 sein.)",
     R"(The size must be 1, 2, 4 or 8.)"},
    {TxtPixelUnreadable, R"(Die Pixelposition muss eine ganze Zahl sein.)",
     R"(A pixel position must be a whole number.)"},
    {TxtPictureMissing, R"(Diese Datei gibt es nicht.)",
     R"(there is no such file.)"},
    {TxtPictureFolder, R"(Das ist ein Ordner, kein Bild.)",
     R"(that is a folder, not a picture.)"},
    {TxtPictureSpecial, R"(Das ist keine gewöhnliche Datei.)",
     R"(that is not an ordinary file.)"},
    {TxtPictureUnreadable, R"(Kein Bild, das das Programm lesen kann (JPEG, BMP, PNG, TIFF, FITS oder Kamera-Rohdaten): )",
     R"(not a picture this program can read (JPEG, BMP, PNG, TIFF, FITS or camera raw): )"},
    {TxtPictureUnreached, R"(Die Datei ist nicht erreichbar: )",
     R"(the file cannot be reached: )"},
    {TxtPaused, R"( Pause: weiter mit einer beliebigen Taste )",
     R"( Paused: any key goes on )"},
    {TxtScreenSavedHead, R"(Das Bild wurde in der Datei ")",
     R"(The screen has been saved in ")"},
    {TxtScreenSavedTail, R"(" gespeichert.)",
     R"(".)"},
    {TxtPlaneHead, R"( Auswertung in der Tangentialebene:)",
     R"( Tangent-plane evaluation:)"},
    {TxtPlaneRule, R"( ==================================)",
     R"( =========================)"},
    {TxtPlaneScale, R"( Maßstab =)",
     R"( Scale =)"},
    {TxtPlaneRotation, R"( Drehung =)",
     R"( Rotation =)"},
    {TxtPlaneDifference, R"( Unterschied zur Auswertung oben =)",
     R"( Difference to the evaluation above =)"},
    {TxtPlaneUnsolved, R"( Keine Lösung in der Tangentialebene: )",
     R"( No tangent-plane solution: )"},
    {TxtCentreNotFound, R"( Kein Objekt zentriert: )",
     R"( No object centred: )"},
    {TxtResultsNotWritten, R"(Die Ergebnisdatei wurde nicht geschrieben; "w" schreibt sie erneut.)",
     R"(The results file has not been written; "w" writes it again.)"},
    {TxtPictureFiles, R"(Bilder)",
     R"(Pictures)"},
    {TxtHintMoreKeys, R"("c": Kreis aufs Objekt, "m": Lupe, Maus: Klick, Rad, Ziehen, Doppelklick)",
     R"("c": circle onto the object, "m": magnifier, mouse: click, wheel, drag, double click)"},
    {TxtFormatsRead, R"(Das Programm liest Bilder im JPEG-, BMP-, PNG-, TIFF- und FITS-Format sowie Kamera-Rohdaten (DNG, CR2, NEF, ...).)",
     R"(The program reads pictures in the JPEG, BMP, PNG, TIFF and FITS formats and camera raw files (DNG, CR2, NEF, ...).)"},
    {TxtFlatLabel, R"( Auswertung mit einem Maßstab über das Bild, zum Vergleich:)",
     R"( Evaluation with one scale across the picture, for comparison:)"},
    {TxtPlaneMeasured, R"( ==> Messergebnis: die Mondposition der Tangentialebene, ±)",
     R"( ==> The measurement: the tangent-plane place of the moon, ±)"},
    {TxtPlaneSigmaTail, R"(" (1 Sigma))",
     R"(" (1 sigma))"},
    {TxtPlaneWcsHead, R"( Plattenlösung (FITS-WCS) mit der Ergebnisdatei: ")",
     R"( Plate solution (FITS WCS) with the results file: ")"},
    {TxtPlaneWcsTail, R"(.wcs")",
     R"(.wcs")"},
    {TxtPlaneWcsUnwritten, R"( (nicht geschrieben; "w" schreibt sie erneut))",
     R"( (not written; "w" writes it again))"},
    {TxtStarsHead, R"( Sterne: )",
     R"( Stars: )"},
    {TxtStarsOf, R"( von )",
     R"( of )"},
    {TxtStarsRms, R"( erkannten bestimmt, mittlere Abweichung )",
     R"( detected identified, rms residual )"},
    {TxtStarsOrder, R"(", SIP-Ordnung )",
     R"(", SIP order )"},
    {TxtStarsMagnified, R"(, Abweichungen vergrößert x)",
     R"(, residuals magnified x)"},
    {TxtStarsTooFewHead, R"( Keine Sternlösung: nur )",
     R"( No star solution: only )"},
    {TxtStarsTooFewTail, R"( Sterne erkannt, mindestens 5 nötig)",
     R"( stars detected, at least 5 are needed)"},
    {TxtStarsUnmatchedHead, R"( Keine Sternlösung: )",
     R"( No star solution: )"},
    {TxtStarsUnmatchedTail, R"( Sterne erkannt, keine im Katalog bestimmt, wo der Mond das Feld hinlegt: Zeit, Ort, Brennweite?)",
     R"( stars detected, not identified where the Moon puts the field: check the time, site, focal length)"},
    {TxtStarsNoCatalogue, R"( Keine Sternlösung: kein Sternkatalog; er kommt mit dem Paket )",
     R"( No star solution: no star catalogue; it comes with the package )"},
    {TxtStarsUnreadable, R"( Keine Sternlösung: der Sternkatalog ist nicht lesbar: )",
     R"( No star solution: the star catalogue cannot be read: )"},
    {TxtStarsNoPicture, R"( Keine Sternlösung: die Werte des Bildes sind nicht mehr lesbar)",
     R"( No star solution: the picture's values cannot be read again)"},
    {TxtStarsNoMoon, R"( Keine Sternlösung: kein Mond gefunden; erst den Mondkreis bestätigen)",
     R"( No star solution: no Moon found; confirm the Moon's circle first)"},
  };
}

// Each element is one line on the screen, broken by hand, since nothing here wraps a long line. An
// empty element stands for a blank line and has to stay in the list to keep the paragraphs apart.
// The key list is lined up with blanks, which works only in a font where all characters have the
// same width.
std::vector<std::string> GermanIntroduction() {
  return {
    R"(Das Programm ermöglicht es, die Positionen des Mondes und zweier Bezugsobjekte (Planeten/Sterne) auszumessen. Dazu können)",
    R"(auf dem Bildschirm Kreise an die entsprechende Objekte angepasst werden. Das Bild muss im unkomprimierten Windows-Bitmap-Format)",
    R"((.BMP) oder im jpg-Format vorliegen.)",
    R"()",
    R"(Bedienung:                     - Cursortasten:    Verschieben des Kreises,)",
    R"(                               - Bildtasten:      Veränderung der Kreisgröße,)",
    R"(                               - "+"/"-":         Veränderung der Schrittweite,)",
    R"(                               - "l"/"r"/"u"/"d": Verschieben des Bildes,)",
    R"(                               - Eingabetaste:    Übernahme des Ergebnisses (und Auswertung der Messung),)",
    R"(                               - "Esc":           Abbruch der Bildauswertung,)",
    R"(                               - "F1":            Bedienungshinweise.)",
    R"()",
    R"(Das Programm berechnet die Koordinaten von Planeten selbstständig. Es kennt außerdem die Koordinaten der hellsten)",
    R"(Bezugssterne (Aldebaran, Castor, Pollux, Regulus und Antares). Die Position anderer Bezugssterne muss eingegeben)",
    R"(werden. Mit Hilfe dieser Daten berechnet es die topozentrische Position des Mondes und speichert die Messergebnisse)",
    R"(in einer Datei.)",
  };
}

// Matches the German list line for line: 16 elements each, with the blank lines at the fourth and
// twelfth place. Keeping the two the same length means that whatever is placed below the
// introduction sits at the same height in either language.
std::vector<std::string> EnglishIntroduction() {
  return {
    R"(This program makes it possible to measure the position of the moon with respect to the reference objects.  Thereto,)",
    R"(circles can be adjusted to the respective objects on the picture. The picture file must be in the uncompressed)",
    R"(Windows bitmap format (.BMP) or in the jpg-format.)",
    R"()",
    R"(Operation:                     - Cursor keys:     shift of the circle,)",
    R"(                               - Page keys:       change of the radius of the circle,)",
    R"(                               - "+"/"-":         change of the step width,)",
    R"(                               - "l"/"r"/"u"/"d": shift of the picture,)",
    R"(                               - "Return":        confirmation of the result (and evaluation),)",
    R"(                               - "Esc":           break,)",
    R"(                               - "F1":            Hints for operation.)",
    R"()",
    R"(The ephemerides of the planets are calculated by the program. Additionally, the program knows the positions of the)",
    R"(brightest reference stars (Aldebaran, Castor, Pollux, Regulus and Antares). The positions of other reference stars must be)",
    R"(given. On the base of these data the program calculates the topocentric position of the moon and saves the measurements)",
    R"(into a result file.)",
  };
}

// A help line as it is written in the source. The members are plain pointers to literals, so the
// arrays below are constant data with no strings to construct at start-up; HelpIn makes the
// strings when the help is first asked for.
struct HelpRow {
  // Place on the screen, counted in text lines and shared by both languages. It alone sets the
  // position, not the order in the array. A skipped number leaves a blank line: the heading's
  // underline is in row 3 and the first key in row 5, so row 4 stays empty.
  int Row;
  const char* German;
  const char* English;
};

// The three help arrays share one screen and therefore one numbering: rows 2 to 19 here, 20 to 26
// for the pointer, 28 to 33 for the further keys. Row 20 follows straight after the last row here,
// so another key at the end would be drawn over the magnifier's line unless the later arrays are
// renumbered. The key names are padded on the left so that each colon falls on the tenth
// character: five blanks before "<-", six before "^", one before "Ctrl C".
const HelpRow HelpRows[] = {
    {2, R"(Bedienungshinweise)", R"(Hints for operation)"},
    {3, R"(==================)", R"(===================)"},
    {5, R"(     "<-": Kreis um eine Schrittweite nach links)", R"(     "<-": Circle one step to the left)"},
    {6, R"(     "->": Kreis um eine Schrittweite nach rechts)", R"(     "->": Circle one step to the right)"},
    {7, R"(      "^": Kreis um eine Schrittweite nach oben)", R"(      "^": Circle one step up)"},
    {8, R"(      "v": Kreis um eine Schrittweite nach unten)", R"(      "v": Circle one step down)"},
    {9, R"(      "+": Verdopplung der Schrittweite)", R"(      "+": Doubling of the step width)"},
    {10, R"(      "-": Halbierung  der Schrittweite)", R"(      "-": Bisection of the step width)"},
    {11, R"(      "l": Verschiebung des Bildes nach links)", R"(      "l": Left shift of the picture)"},
    {12, R"(      "r": Verschiebung des Bildes nach rechts)", R"(      "r": Right shift of the picture)"},
    {13, R"(      "u": Verschiebung des Bildes nach oben)", R"(      "u": Up shift of the picture)"},
    {14, R"(      "d": Verschiebung des Bildes nach unten)", R"(      "d": Down shift of the picture)"},
    {15, R"(      "c": Kreis auf die Mitte des Objekts setzen)", R"(      "c": Circle centred on its object)"},
    {16, R"(      "s": Speicherung des Bildes)", R"(      "s": Saving of the picture)"},
    {17, R"(    "Esc": Rückkehr zur Eingabe)", R"(    "Esc": Back to data input)"},
    {18, R"( "Ctrl C": Abbruch des Programms)", R"( "Ctrl C": Break of the program)"},
    {19, R"(      "w": Erneutes Schreiben der Ergebnisdatei)", R"(      "w": Writing of the results file again)"},
};

// Below the keys' help, in its columns.
const HelpRow PointerHelpRows[] = {
    {20, R"(      "m": Lupe ein/aus)", R"(      "m": Magnifier on/off)"},
    {22, R"( Maus:)", R"( Mouse:)"},
    {23, R"(   Klick links:  Kreismitte an diese Stelle)", R"(   left click:   centre of the circle to this point)"},
    {24, R"(   Rad:          Radius um 1 je Raste)", R"(   wheel:        radius by 1 per notch)"},
    {25, R"(   Ziehen mit rechter Taste oder Umschalt+links: Bild verschieben)",
         R"(   drag, right button or Shift+left: shift of the picture)"},
    {26, R"(   Doppelklick:  Bestätigung wie "Return")", R"(   double click: confirmation as "Return")"},
};

// Below the pointer's help, in its columns.
const HelpRow MoreKeysHelpRows[] = {
    {28, R"( Weitere Tasten:)", R"( More keys:)"},
    {29, R"(   Bild auf:     Radius um 1 größer)", R"(   Page Up:      radius larger by 1)"},
    {30, R"(   Bild ab:      Radius um 1 kleiner)", R"(   Page Down:    radius smaller by 1)"},
    {31, R"(   Eingabetaste: Kreis bestätigen (nach dem dritten: Auswertung))",
         R"(   Return:       confirmation of the circle (after the third: evaluation))"},
    {32, R"(   "p":          Pause, weiter mit einer beliebigen Taste)", R"(   "p":          pause, any key goes on)"},
    {33, R"(   F1:           diese Hilfe)", R"(   F1:           this help)"},
};

// Takes the list by value and converts it in place, so the caller's temporary is moved in and the
// same storage is moved out again without copying the lines. The number of lines does not change,
// and blank ones keep their place.
std::vector<std::string> ToCodePage(std::vector<std::string> lines) {
  // Must run exactly once per text. A second pass would read bytes of the code page as if they
  // were UTF-8, so the functions that supply the lists return them unconverted.
  for (std::string& line : lines) line = Cp(line);
  return lines;
}

// Takes the array by reference and not as a pointer, so that N is deduced from the argument and
// the loop knows the array's length. Rows added to a help array are picked up without a count to
// maintain, and one function serves the three arrays although their sizes differ.
template <std::size_t N>
std::vector<HelpLine> HelpIn(const HelpRow (&rows)[N], Language language) {
  std::vector<HelpLine> lines;
  // Keeps the order of the array and copies each row number unchanged, so the gaps between the
  // numbers reach the caller, who has to place a line by its Row and not by its index in the list.
  for (const HelpRow& row : rows) {
    // German is tested for and everything else gets English, the same rule as in TxtIn and the
    // functions below. A third language would therefore show English until each of these places is
    // extended.
    lines.push_back(HelpLine{row.Row, Cp(language == Language::German ? row.German : row.English)});
  }
  return lines;
}

using Table = std::array<std::array<std::string, 2>, TextNameCount>;

// Turns the list of entries into an array with one slot per name, so that a lookup is plain
// indexing and not a search. The array's size comes from TextNameCount, which has to stay the last
// name of the enumeration: names inserted before it enlarge the table by themselves.
Table BuildTable() {
  // The strings start out empty. A name without an entry in TextRows therefore compiles and shows
  // as an empty text, with no message, so each new name needs its entry added at the same time.
  Table table;
  for (const TextRow& row : TextRows()) {
    // The unscoped enumeration converts to the index, and the columns, 0 for German and 1 for
    // English, must agree with the choice in TxtIn. If a name were listed twice, the later entry
    // would replace the earlier one. Conversion shortens a text with umlauts: "Länge" has six
    // bytes in UTF-8 and five afterwards, so that from here on the length in bytes is the number
    // of characters, which callers can use for placing text.
    table[row.Name][0] = Cp(row.German);
    table[row.Name][1] = Cp(row.English);
  }
  return table;
}

}  // namespace

// The first call converts the whole table in both languages, and later calls only index it. C++
// guarantees that a local static is initialised once even if several threads arrive together. The
// name must be one of the real texts: TextNameCount is one past the end, and the array's
// operator[] does not check its index.
const std::string& TxtIn(TextName name, Language language) {
  static const Table table = BuildTable();
  // Gives a reference into the table, so nothing is copied and the text may be kept by reference.
  // For example TxtDayPrompt is the ninth name, index 8, and with German the result is
  // table[8][0], "Tag".
  return table[name][language == Language::German ? 0 : 1];
}

// Both languages are converted on the first call, whichever one is asked for, so a later change of
// language finds its lines ready and references to the other list stay valid.
const std::vector<std::string>& IntroductionLines(Language language) {
  static const std::vector<std::string> german = ToCodePage(GermanIntroduction());
  static const std::vector<std::string> english = ToCodePage(EnglishIntroduction());
  // Both operands are constant vectors of the same type, so the conditional yields the chosen
  // object itself. Were the types to differ, it would make a temporary, and the returned reference
  // would dangle.
  return language == Language::German ? german : english;
}

// The first and uppermost block of the help, with the heading and the keys that work on the circle
// and the picture. A caller that wants the complete help has to take this list and the two below
// together, since none of them contains the others' lines.
const std::vector<HelpLine>& HelpLines(Language language) {
  static const std::vector<HelpLine> german = HelpIn(HelpRows, Language::German);
  static const std::vector<HelpLine> english = HelpIn(HelpRows, Language::English);
  return language == Language::German ? german : english;
}

// Built apart from HelpLines with its own pair of statics, but in the same row numbering. The rows
// can be drawn as they are, with no offset added, and in either order relative to the other
// blocks.
const std::vector<HelpLine>& PointerHelpLines(Language language) {
  static const std::vector<HelpLine> german = HelpIn(PointerHelpRows, Language::German);
  static const std::vector<HelpLine> english = HelpIn(PointerHelpRows, Language::English);
  return language == Language::German ? german : english;
}

// Ends at row 33, the lowest row of the three blocks. A window that is to show the whole help
// needs room for at least 33 text lines, because a row number gives the bottom edge of its line.
const std::vector<HelpLine>& MoreKeysHelpLines(Language language) {
  static const std::vector<HelpLine> german = HelpIn(MoreKeysHelpRows, Language::German);
  static const std::vector<HelpLine> english = HelpIn(MoreKeysHelpRows, Language::English);
  return language == Language::German ? german : english;
}
