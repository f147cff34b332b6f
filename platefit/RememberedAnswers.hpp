// RememberedAnswers: the observer's answers of the last session (name, place, latitude,
// longitude), kept with QSettings in an INI file so that the next session offers them.
// The program keeps them in the user's configuration folder (DefaultAnswersFile); a
// session remembers nothing unless it is given a file.
#pragma once

#include <string>

#include "platefit/Measurement.hpp"

// ~/.config/moon-parallax/platefit.conf (QSettings' user scope, INI format).
std::string DefaultAnswersFile();
// The answers kept in file into m (code-page texts); those not kept leave m's as they are.
// The latitude and longitude texts are taken only when they read as angles.
void LoadRememberedAnswers(const std::string& file, Measurement& m);
// m's observer answers into file; false when it cannot be written.
bool SaveRememberedAnswers(const std::string& file, const Measurement& m);
