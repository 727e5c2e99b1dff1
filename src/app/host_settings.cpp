#include "app/host_settings.h"

#include <charconv>
#include <fstream>

namespace zz {

namespace {
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
}  // namespace

void HostSettings::readFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        std::string name = trim(line.substr(0, eq));
        if (name.rfind("--", 0) == 0) name.erase(0, 2);
        std::string value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
        if (!name.empty()) fileValues_.emplace(name, value);
    }
}

void HostSettings::set(const std::string& name, const std::string& value) {
    values_.erase(name);
    values_.emplace(name, value);
}

void HostSettings::add(const std::string& name, const std::string& value) { values_.emplace(name, value); }

std::optional<std::string> HostSettings::get(const std::string& name) const {
    // The command line wins over the file; within each, the last value.
    for (const auto* map : {&values_, &fileValues_}) {
        auto range = map->equal_range(name);
        if (range.first != range.second) return std::prev(range.second)->second;
    }
    return std::nullopt;
}

int HostSettings::number(const std::string& name, int fallback) const {
    auto v = get(name);
    if (!v) return fallback;
    int n = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    return ec == std::errc() && p == v->data() + v->size() ? n : fallback;
}

std::vector<std::string> HostSettings::all(const std::string& name) const {
    // File values first, so that a later command-line value for the same thing wins.
    std::vector<std::string> out;
    for (const auto* map : {&fileValues_, &values_}) {
        auto range = map->equal_range(name);
        for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    }
    return out;
}

}  // namespace zz
