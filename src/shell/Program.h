#pragma once
// The truckscale program: `truckscale [CONFIG]` starts the system on a configuration
// file (TRUCK.INI in the current folder by default); `truckscale --new-site DIR [--demo]`
// creates a site.
namespace shell {

int runProgram(int argc, char** argv);

}  // namespace shell
