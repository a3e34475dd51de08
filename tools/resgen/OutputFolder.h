#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace resgen {

// The resources folder being written. Paths are relative to its root, with "/" between folders.
// Failures throw std::runtime_error naming the path.
class OutputFolder {
public:
    explicit OutputFolder(std::filesystem::path root);

    void makeFolder(std::string const& relative);
    // Writes the file (replacing it), making its folders as needed.
    void write(std::string const& relative, std::string_view bytes);
    void write(std::string const& relative, std::vector<std::uint8_t> const& bytes);
    // Removes the files directly in `relative` that this run has not written: pictures left by
    // an older version of the tool. Only for folders that the tool alone fills.
    void removeStale(std::string const& relative);

    std::filesystem::path const& root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::set<std::filesystem::path> m_written;
};

} // namespace resgen
