// The truckscale program.
#include "app/Program.h"

int main(int argc, char** argv) { return app::run(argc, argv); }
