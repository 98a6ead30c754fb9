// The truckscale program.
#include "shell/Program.h"

int main(int argc, char** argv) { return shell::runProgram(argc, argv); }
