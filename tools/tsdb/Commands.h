#pragma once
// The sub-commands of tsdb. Each takes the arguments after its name and returns the
// process exit code.
#include <string>
#include <vector>

namespace tsdb {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const Args& args);
};

// Every command known to tsdb, in the order `tsdb help` lists them.
const std::vector<Command>& commands();

}  // namespace tsdb
