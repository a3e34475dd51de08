/*
 * Writes files under one root folder and remembers each path it wrote, so that removeStale can
 * later delete the other files in a folder; the constructor makes the root, write makes each
 * file's parent folders first, and every failure throws with the path and the system's reason.
 */
#include "tools/resgen/OutputFolder.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace resgen {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(std::string const& what, fs::path const& path, std::error_code ec) {
    throw std::runtime_error(what + " " + path.string() + ": " + ec.message());
}

} // namespace

OutputFolder::OutputFolder(fs::path root) : m_root(std::move(root)) {
    makeFolder("");
}

void OutputFolder::makeFolder(std::string const& relative) {
    fs::path path = relative.empty() ? m_root : m_root / relative;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories gives no error when the path already exists, so is_directory also catches
    // a plain file sitting where the folder should be.
    if (ec || !fs::is_directory(path))
        fail("cannot make the folder", path,
             ec ? ec : std::make_error_code(std::errc::not_a_directory));
}

void OutputFolder::write(std::string const& relative, std::string_view bytes) {
    fs::path path = m_root / relative;
    // A file directly under the root has an empty parent, which makes the root itself.
    makeFolder(fs::path(relative).parent_path().string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    // Checked after close so that a failed flush is also caught; errno may be 0 here, so EIO
    // stands in.
    if (!out)
        fail("cannot write", path, std::error_code(errno ? errno : EIO, std::generic_category()));
    // Stored normalised so that removeStale, which normalises the listed paths the same way,
    // matches it whatever "." parts the name had.
    m_written.insert(path.lexically_normal());
}

void OutputFolder::write(std::string const& relative, std::vector<std::uint8_t> const& bytes) {
    write(relative, std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

void OutputFolder::removeStale(std::string const& relative) {
    fs::path folder = m_root / relative;
    std::error_code ec;
    std::vector<fs::path> stale;
    // Stale paths are gathered first and removed only after the listing ends, so deleting does not
    // disturb the iteration.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && !m_written.count(it->path().lexically_normal()))
            stale.push_back(it->path());
    if (ec)
        fail("cannot list", folder, ec);
    for (fs::path const& path : stale)
        if (!fs::remove(path, ec) && ec)
            fail("cannot remove", path, ec);
}

} // namespace resgen
