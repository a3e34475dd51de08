#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// An input file of a tool: only a regular file is read (a pipe would block and a device such
// as /dev/zero never ends), never past its size at open and never beyond a limit. Errors are
// std::runtime_error naming the path.
class InputFile {
public:
    static std::vector<uint8_t> read(std::string const& path, size_t limit);
};

} // namespace tools
