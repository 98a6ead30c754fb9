#include "core/ConfigFile.h"

#include <cstring>

#include "core/ConfigKeys.h"

namespace core {

std::vector<ConfigValue> readConfigFile(ports::Profile& profile) {
    std::vector<ConfigValue> out;
    out.reserve(configKeys().size());
    std::vector<ports::Profile::Setting> missing;
    for (const auto& k : configKeys()) {
        std::optional<std::string> v = profile.read(k.section, k.key);
        if (!v) missing.push_back({std::string(k.section), std::string(k.key), std::string(k.def), true});
        out.push_back({std::string(k.variable), v ? std::move(*v) : std::string(k.def)});
    }
    // One write, only when keys are missing; a file that cannot be written leaves the
    // run on the defaults.
    if (!missing.empty()) profile.write(missing);
    return out;
}

std::string cannotWriteText(const std::string& path, int error) {
    return "CANNOT WRITE " + path + " (" + std::strerror(error) + ") !";
}

}  // namespace core
