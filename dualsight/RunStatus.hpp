// RunStatus: the exit statuses of dualsight's runs on results files.
#pragma once

constexpr int RunBothMethods = 0;    // both methods (or the least squares) gave a distance
constexpr int RunMethodFailed = 1;   // a calculation failed
constexpr int RunBadInput = 2;       // bad arguments, unreadable or garbled files, files that do not fit
constexpr int RunFileNotWritten = 3; // a report or the picture could not be written (wins over 1 and 4)
constexpr int RunConsoleFailed = 4;  // every file was written, but the console output failed (wins over 0 and 1)
