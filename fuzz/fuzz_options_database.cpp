// Opens any bytes as the options database of the game, then reads what start-up reads: the
// engine options, the high scores and the sub-keys. A file that is not a whole database of
// ours must be moved aside and replaced, never crash the store.
#include "core/Ref.h"
#include "core/StringArray.h"
#include "sprite/User.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The options folder of every run: a private temporary folder that XDG_CONFIG_HOME names.
std::filesystem::path const& configFolder() {
    static std::filesystem::path folder = [] {
        char name[] = "/tmp/fuzz-options-XXXXXX";
        char const* made = mkdtemp(name);
        std::filesystem::path p = made ? made : "/tmp";
        setenv("XDG_CONFIG_HOME", p.c_str(), 1);
        unsetenv("TESSALOON_RESOURCES");
        return p;
    }();
    return folder;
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
