/*
 * Makes a folder read-only by setting it to 0555 and each regular file directly inside to 0444,
 * keeping every old mode. For root it also clears three capabilities from the calling thread's
 * effective set through raw capget and capset, saving both effective words. The destructor puts
 * the capabilities back before the modes, and stillWritable checks the outcome by trying to make a
 * file.
 */
#include "tests/support/ReadOnlyFolder.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>

namespace {

// The capabilities that let root read and write past file modes.
constexpr unsigned kPassOverModes[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// Version 3 carries two 32-bit data words, hence the array of 2; pid 0 in the header means the
// calling thread.
bool getCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
    namespace fs = std::filesystem;
    for (auto const& entry : fs::directory_iterator(m_folder)) {
        if (!entry.is_regular_file())
            continue;
        m_modes.emplace_back(entry.path(), fs::status(entry.path()).permissions());
        fs::permissions(entry.path(), fs::perms(0444));
    }
    m_modes.emplace_back(m_folder, fs::status(m_folder).permissions());
    fs::permissions(m_folder, fs::perms(0555));
    if (geteuid() != 0)
        return;
    __user_cap_data_struct data[2]{};
    if (!getCapabilities(data))
        return;
    m_savedEffective[0] = data[0].effective;
    m_savedEffective[1] = data[1].effective;
    // cap / 32 picks the word and cap % 32 the bit. Only the effective set is cleared; the
    // permitted set keeps them, so they can be raised again later.
    for (unsigned cap : kPassOverModes)
        data[cap / 32].effective &= ~(1u << (cap % 32));
    m_capabilitiesDropped = setCapabilities(data);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // Capabilities come back first, so a root thread has CAP_FOWNER again while it changes the
    // modes back.
    if (m_capabilitiesDropped) {
        __user_cap_data_struct data[2]{};
        if (getCapabilities(data)) {
            data[0].effective = m_savedEffective[0];
            data[1].effective = m_savedEffective[1];
            setCapabilities(data);
        }
    }
    std::error_code ignored;
    // Reverse order puts the folder, recorded last, back first; errors are ignored so the
    // destructor cannot throw.
    for (auto it = m_modes.rbegin(); it != m_modes.rend(); ++it)
        std::filesystem::permissions(it->first, it->second, ignored);
}

std::string ReadOnlyFolder::stillWritable() const {
    std::filesystem::path probe = m_folder / ".probe";
    // O_EXCL makes the open itself the test; the probe is removed at once, leaving the folder as
    // it was.
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return "";
    close(fd);
    unlink(probe.c_str());
    return std::string("a file could still be made in a folder of mode 0555 (running as uid ") +
           std::to_string(geteuid()) +
           (m_capabilitiesDropped ? ", capabilities dropped)" : ", capabilities kept)");
}
