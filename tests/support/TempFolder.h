#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// holder goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    // The path of `name` inside the folder.
    std::string path(std::string const& name) const { return (m_path / name).string(); }
    // Writes bytes to a file below the folder (making its folders) and answers its path.
    std::filesystem::path write(std::string const& relative, std::string const& bytes) const;

private:
    std::filesystem::path m_path;
};
