#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Makes a folder and the files in it read-only for the calling thread while the holder lives:
// the folder gets mode 0555 and each file 0444. Root passes over file modes through its
// capabilities, so for root the calling thread also gives up the ones that do so (file owner,
// access checks) until the holder goes; threads it starts meanwhile inherit that. The modes and
// the capabilities come back when the holder goes.
//
// Threads: made and dropped on one thread, which is the one that cannot write.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(ReadOnlyFolder const&) = delete;
    ReadOnlyFolder& operator=(ReadOnlyFolder const&) = delete;

    // Whether the calling thread really cannot make a file in the folder; "" when it cannot,
    // else why the folder stayed writable (for a test's skip message).
    std::string stillWritable() const;

private:
    std::filesystem::path m_folder;
    std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> m_modes;
    bool m_capabilitiesDropped = false;
    unsigned m_savedEffective[2] = {0, 0};
};
