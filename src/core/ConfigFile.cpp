#include "core/ConfigFile.h"

#include "core/ConfigKeys.h"

namespace core {

std::vector<ConfigValue> readConfigFile(ports::Profile& profile) {
    std::vector<ConfigValue> out;
    out.reserve(configKeys().size());
    bool writable = true;
    for (const auto& k : configKeys()) {
        std::string v = profile.readString(k.section, k.key, k.def);
        if (v == k.def && writable) {
            // One failed write means the folder is not writable; the others would fail too.
            writable = profile.writeString(k.section, k.key, k.def);
        }
        out.push_back({std::string(k.variable), std::move(v)});
    }
    return out;
}

}  // namespace core
