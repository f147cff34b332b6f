// Dialogue: the questions of platefit's input, each asked with the window's input dialog
// and filling its part of a measurement. The offered answers are the measurement's texts.
// An impossible answer is refused: the reason, in the session's language, in the message
// box (after the bell for numbers, as the readers ring), then the question again offering
// the text it offered before.
#pragma once

#include <cstddef>
#include <string>

#include "platefit/Measurement.hpp"
#include "terminal/Language.hpp"

// Folder-and-name of the running executable; startPath (argv[0]) when the system does not
// tell it.
std::string ExecutablePath(const std::string& startPath);

// "english/german (e/g)", offering g: German for G or g, English for E or e; other
// answers are refused (an emptied field keeps the offer).
Language AskLanguage();
// The hint-line question, offering j in German and y in English: off for N or n, on for
// J, j, Y or y; other answers are refused.
bool AskHintLine(Language language);
// Observer's name, place, its latitude (-90..90 degrees) and longitude (-180..360).
void AskObserver(Measurement& m);
// Day, month, year (a day of the calendar, years -4712..9999) and time (UT, hh.mm with
// hours 0..23 and minutes 0..59).
void AskDateAndTime(Measurement& m);
// Reference object n (0 or 1): planet or star (p, s, P, S), its name (a planet by its
// German or English name), and for a star outside the built-in table its position (right
// ascension 0..24 h, declination -90..90 degrees); the position is resolved for the
// measurement's date.
void AskReference(Measurement& m, std::size_t n);
// A planet moves between two pictures: its place is taken for the pass being measured.
void UpdatePlanetReferences(Measurement& m);
// The picture's name (until the file is a JPEG or BMP whose headers read, or a PNG, TIFF,
// FITS or raw file by its content; the reason is told), its size, and its position.
void AskPicture(Measurement& m);
