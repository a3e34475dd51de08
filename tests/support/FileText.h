#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tess_test {

// Every byte of the file at path; none when it does not open.
inline std::optional<std::string> fileText(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tess_test
