#include "tools/common/OutputFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {
namespace {

namespace fs = std::filesystem;

// The temporary files that exist now, for the signal handler: a slot's path is written before
// it is marked used and unmarked before it is reused, with the signals blocked meanwhile.
constexpr int kSlots = 8;
char s_paths[kSlots][PATH_MAX];
volatile sig_atomic_t s_used[kSlots];

extern "C" void removeTemporariesAndDie(int signal) {
    for (int i = 0; i < kSlots; ++i)
        if (s_used[i])
            unlink(s_paths[i]);
    // The handler was reset to the default on entry: the signal ends the process as it would
    // have without us.
    raise(signal);
}

void installHandlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN)
            continue; // started to ignore it (in the background): keep ignoring it
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndDie;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        sigaction(signal, &action, nullptr);
    }
}

// SIGINT and SIGTERM wait while the table of temporary files and the file system disagree.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigprocmask(SIG_BLOCK, &set, &m_old);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &m_old, nullptr); }
    SignalsBlocked(SignalsBlocked const&) = delete;
    SignalsBlocked& operator=(SignalsBlocked const&) = delete;

private:
    sigset_t m_old;
};

[[noreturn]] void fail(std::string const& message) {
    throw std::runtime_error(message);
}

std::string reason() {
    return std::strerror(errno);
}

// The file that writing `path` replaces: the path itself when nothing or a regular file is
// there, the regular file that a symbolic link there names; anything else is refused.
std::string targetOf(std::string const& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return path;
        fail("cannot write " + path + ": " + reason());
    }
    if (S_ISREG(st.st_mode))
        return path;
    if (!S_ISLNK(st.st_mode))
        fail("will not write " + path + ": it exists and is not a regular file");
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        fail("will not write " + path + ": it is a link to something other than a regular file");
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (ec)
        fail("cannot write " + path + ": " + ec.message());
    return resolved.string();
}

bool sameFile(std::string const& a, std::string const& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    fs::path ra = fs::weakly_canonical(a, ea), rb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ra == rb;
}

} // namespace

OutputFile::OutputFile(std::string path, std::vector<std::string> const& inputs)
    : m_path(std::move(path)) {
    if (m_path.empty())
        fail("the output path is empty");
    m_target = targetOf(m_path);
    for (std::string const& input : inputs)
        if (sameFile(input, m_target))
            fail("will not write " + m_path + ": it is the input " + input +
                 "; give another output");
}

OutputFile::~OutputFile() {
    discard();
}

std::string const& OutputFile::temporary() {
    if (!m_temporary.empty())
        return m_temporary;
    std::string pattern = m_target + ".XXXXXX";
    if (pattern.size() >= PATH_MAX)
        fail("cannot write " + m_path + ": the path is too long");
    installHandlers();
    SignalsBlocked blocked;
    int slot = 0;
    while (slot < kSlots && s_used[slot])
        ++slot;
    if (slot == kSlots)
        fail("cannot write " + m_path + ": too many outputs at once");
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        fail("cannot write next to " + m_path + ": " + reason());
    std::memcpy(s_paths[slot], pattern.c_str(), pattern.size() + 1);
    s_used[slot] = 1;
    m_slot = slot;
    m_temporary = pattern;
    // mkstemp makes the file private; an output gets the permissions of any new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return m_temporary;
}

void OutputFile::write(std::vector<uint8_t> const& bytes) {
    std::string const& file = temporary();
    int fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        fail("cannot write " + file + ": " + reason());
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::string why = n < 0 ? reason() : "nothing written";
            close(fd);
            fail("cannot write " + file + ": " + why);
        }
        done += size_t(n);
    }
    if (close(fd) != 0)
        fail("cannot write " + file + ": " + reason());
}

void OutputFile::commit() {
    std::string const& file = temporary();
    SignalsBlocked blocked;
    if (std::rename(file.c_str(), m_target.c_str()) != 0)
        fail("cannot write " + m_path + ": " + reason()); // the destructor removes the file
    s_used[m_slot] = 0;
    m_slot = -1;
    m_temporary.clear();
}

bool OutputFile::commitNew() {
    std::string const& file = temporary();
    // A hard link is refused when the name exists, whatever is there, so nothing is replaced.
    if (link(file.c_str(), m_target.c_str()) != 0) {
        if (errno == EEXIST) {
            discard();
            return false;
        }
        fail("cannot write " + m_path + ": " + reason()); // the destructor removes the file
    }
    discard();
    return true;
}

void OutputFile::discard() {
    if (m_temporary.empty())
        return;
    SignalsBlocked blocked;
    unlink(m_temporary.c_str());
    s_used[m_slot] = 0;
    m_slot = -1;
    m_temporary.clear();
}

} // namespace tools
