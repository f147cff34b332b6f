// Dialogue: the questions of platefit's input, each asked with the window's input dialog
// and filling its part of a measurement. The offered answers are the measurement's texts.
#pragma once

#include <cstddef>
#include <string>

#include "platefit/Measurement.hpp"
#include "terminal/Language.hpp"

// Folder-and-name of the running executable; startPath (argv[0]) when the system does not
// tell it.
std::string ExecutablePath(const std::string& startPath);

// "english/german (e/g)", offering g: German for G or g, English for any other answer.
Language AskLanguage();
// The hint-line question, offering j: off for N or n only.
bool AskHintLine(Language language);
// Observer's name, place and its latitude and longitude.
void AskObserver(Measurement& m);
// Day, month, year and time (UT).
void AskDateAndTime(Measurement& m);
// Reference object n (0 or 1): planet or star, its name, and for a star outside the
// built-in table its position; the position is resolved for the measurement's date.
void AskReference(Measurement& m, std::size_t n);
// A planet moves between two pictures: its place is taken for the pass being measured.
void UpdatePlanetReferences(Measurement& m);
// The picture's name (until the file exists), its size for a JPEG, and its position.
void AskPicture(Measurement& m);
