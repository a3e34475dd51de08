/*
 * Makes a uniquely named folder under the system temporary folder, removes it recursively on
 * destruction, and writes files into it.
 */
#include "tests/support/TempFolder.h"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessaloon-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string itself, so afterwards pattern holds the created
    // path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    // Errors go to ignored, so the destructor does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempFolder::write(std::string const& relative,
                                        std::string const& bytes) const {
    std::filesystem::path file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}
