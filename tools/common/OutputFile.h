#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One output file of a tool, written safely: by way of a temporary file in the target's
// folder that is renamed over the target once complete, so that a failure never leaves half a
// file under the target's name. Before anything is written the target is checked:
// - the same file as one of the inputs (same device and inode, or the same path once
//   resolved) is refused, so that a tool never overwrites what it reads;
// - an existing target that is not a regular file (a folder, a pipe, a device) is refused,
//   since renaming over it would replace it; a symbolic link to a regular file is written
//   through: the file it names is replaced and the link stays.
// The temporary file is removed on every failure: an exception, a destructor without commit,
// and SIGINT or SIGTERM while it exists. Errors are std::runtime_error with a message for the
// person who runs the tool.
//
// Threads: one output at a time per object; the signal handler reads a process-wide table of
// temporary paths that objects fill and empty with those signals blocked.
class OutputFile {
public:
    OutputFile(std::string path, std::vector<std::string> const& inputs);
    ~OutputFile();
    OutputFile(OutputFile const&) = delete;
    OutputFile& operator=(OutputFile const&) = delete;

    // Makes the temporary file (empty, with the permissions of any new file) and answers its
    // path; later calls answer the same path.
    std::string const& temporary();
    // Writes the bytes as the whole temporary file.
    void write(std::vector<uint8_t> const& bytes);
    // Renames the temporary file over the target; afterwards nothing is removed.
    void commit();
    // Gives the temporary file the target's name only when nothing has that name (no file,
    // folder or link, checked and taken in one step), and answers whether it did; the temporary
    // file goes either way.
    bool commitNew();

    // The path given, for messages.
    std::string const& path() const { return m_path; }
    // The file that commit replaces: the path, or the regular file a link at the path names.
    std::string const& target() const { return m_target; }

private:
    void discard();

    std::string m_path;
    std::string m_target;
    std::string m_temporary;
    int m_slot = -1; // in the signal handler's table while the temporary file exists
};

} // namespace tools
