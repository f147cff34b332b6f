// Dialogue: the introduction, the questions of one pass, and the whole run of dualsight
// against a terminal, so that a session can run on the console or in memory.
#pragma once

#include <ostream>
#include <string>

#include "dualsight/Records.hpp"
#include "dualsight/Reports.hpp"
#include "terminal/ConsoleTerminal.hpp"

// Title of the earlier measuring project named in the introduction.
extern const char* const EarlierProjectTitle;

void WriteIntroduction(Terminal& terminal);

// The introduction and every question of one pass; each answer's text is the next default.
void AskObservations(Terminal& terminal, ParallaxInput& input);

// The exit statuses of dualsight (2 is kept for wrong command-line arguments).
constexpr int ExitFinished = 0;          // "once more" answered with n
constexpr int ExitInputEnded = 1;        // input ended or the console failed
constexpr int ExitReportNotWritten = 3;  // a report file could not be written (this wins over 1)

// The whole run: passes of questions, calculation and report until "once more" is
// answered with n (ExitFinished). When the terminal closes (input ended, console error) one
// line goes to errors and the status is ExitInputEnded. When any report file of the run could
// not be written (the console said so and the dialogue went on) the status is
// ExitReportNotWritten instead.
int RunSession(Terminal& terminal, ReportFiles& files, std::ostream& errors);
