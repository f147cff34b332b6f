#include "platefit/Workflow.hpp"

int main(int argc, char** argv) { return ProgramEntry(argc, argv); }
