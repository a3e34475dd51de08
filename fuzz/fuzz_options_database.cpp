// Opens any bytes as the options database of the game, then reads what start-up reads: the
// engine options, the high scores and the sub-keys. A file that is not a whole database of
// ours must be moved aside and replaced, never crash the store.
#include "core/Ref.h"
#include "core/StringArray.h"
#include "sprite/User.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The options folder of every run: a private folder under $TMPDIR (else /tmp) that
// XDG_CONFIG_HOME names, removed with everything in it when the fuzzer ends.
class ConfigFolder {
public:
    ConfigFolder() {
        char const* tmp = std::getenv("TMPDIR");
        std::string name =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz-options-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) {
            // Without a folder of its own the runs would read and replace the user's options.
            std::fprintf(stderr, "fuzz_options_database: cannot make %s\n", name.c_str());
            std::abort();
        }
        m_path = name;
        setenv("XDG_CONFIG_HOME", m_path.c_str(), 1);
        unsetenv("TESSALOON_RESOURCES");
    }
    ~ConfigFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ConfigFolder(ConfigFolder const&) = delete;
    ConfigFolder& operator=(ConfigFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::filesystem::path const& configFolder() {
    static ConfigFolder folder;
    return folder.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::filesystem::path folder = configFolder() / "tessaloon";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    std::ofstream(folder / "quarnvale.Jigsaw.sqlite", std::ios::binary)
        .write(reinterpret_cast<char const*>(data), std::streamsize(size));

    auto user = lang::adoptRef(new sprite::User);
    user->loadOptions("Jigsaw");
    for (char const* key : {"FULLSCREEN", "NORMALEXIT", "MIXBUFFER", "USEWINMM"})
        user->getIntOption(key, 0);
    user->getStringOption("fontName", "");
    user->getHighScoreName(0);
    lang::StringArray keys;
    user->getSubKeys(keys);
    for (int i = 0; i < keys.length(); ++i)
        if (keys[i])
            keys[i]->release();
    return 0;
}
