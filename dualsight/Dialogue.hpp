// Dialogue: the introduction, the questions of one pass, and the whole run of dualsight
// against a terminal, so that a session can run on the console or in memory.
#pragma once

#include <ostream>
#include <string>

#include "dualsight/Records.hpp"
#include "dualsight/Reports.hpp"
#include "terminal/KernDos.hpp"

// Title of the earlier measuring project named in the introduction.
extern const char* const EarlierProjectTitle;

void WriteIntroduction(Terminal& terminal);

// The introduction and every question of one pass; each answer's text is the next default.
void AskObservations(Terminal& terminal, ParallaxInput& input);

// The whole run: passes of questions, calculation and report until "once more" is
// answered with n (status 0). When the terminal closes (input ended, console error) one
// line goes to errors and the status is 1.
int RunSession(Terminal& terminal, ReportFiles& files, std::ostream& errors);
