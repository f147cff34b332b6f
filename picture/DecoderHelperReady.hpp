// DecoderHelperReady: whether a FITS or camera raw picture finds its decoder helper
// (picture/IsolatedDecoding.hpp) started ahead. Apart from IsolatedDecoding.hpp so that
// a program with a Picture of its own can ask for it.
#pragma once

// With keep, a helper is started now and from then on always one ahead, waiting for the
// next picture, which then waits for no helper's start (the helper that decodes it was
// started ahead, with its memory files, and is handed its command on its standard input);
// without keep, the one waiting is ended and every picture starts its own. A program that
// loads pictures asks for it at its start; the waiting helper ends with the program.
void KeepDecoderHelperReady(bool keep = true);
