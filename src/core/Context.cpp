#include "core/Context.h"

#include <cstdio>

#include "ports/Paths.h"

namespace core {

Context::Context(const Ports& p)
    : ui(p.ui), clock(p.clock), sound(p.sound), launcher(p.launcher), rt_(&p.clock) {
    startedAt = std::chrono::steady_clock::now();
}

Context::~Context() = default;

std::string Context::text(std::string_view variable) const {
    const xbase::Value& v = rt_.get(variable);
    return v.isText() ? v.str() : std::string();
}

void Context::setText(std::string_view variable, std::string_view value) {
    rt_.set(variable, xbase::Value::text(value));
}

bool Context::TSOUND(int number, int mode, std::string_view prefix) {
    if (text("CSOUND") != "Y") return true;
    std::string folder = text("CDRV1");
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    char num[16];
    std::snprintf(num, sizeof num, "%02d", number);
    std::string path = ports::resolvePath(folder + "sounds\\" + std::string(prefix) + num + ".wav");
    if (ports::pathExists(path)) sound.playFile(path, mode == 0);
    return true;
}

}  // namespace core
