// resarchive: writes a resource archive of the game from a folder of items and a strings file.
//
//   resarchive [--items FOLDER] [--strings FILE] OUTPUT
//
// Every file under FOLDER becomes an item named by its path below FOLDER ("/" between
// folders; UTF-8 names are stored in Windows-1252). The strings file holds "id<TAB>text" lines
// in UTF-8. An OUTPUT whose name ends in ".zin" is written zlib-packed, as the game reads it.

#include "host/Windows1252.h"
#include "tools/common/InputFile.h"
#include "tools/common/OutputFile.h"
#include "tools/resarchive/ArchiveWriter.h"
#include "tools/resarchive/StringsFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The archive can hold no more than this.
constexpr size_t kMaxInputBytes = size_t(INT32_MAX);

std::string readFile(std::string const& path) {
    std::vector<uint8_t> bytes = tools::InputFile::read(path, kMaxInputBytes);
    return std::string(bytes.begin(), bytes.end());
}

struct Item {
    std::string name; // Windows-1252
    std::string path;
};

// Every regular file under folder, named by its path below it.
std::vector<Item> listItems(fs::path const& folder) {
    if (!fs::is_directory(folder))
        throw ArchiveWriter::Error(folder.string() + " is not a folder");
    std::vector<Item> items;
    for (auto const& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = entry.path().lexically_relative(folder).generic_string();
        std::string name;
        if (!host::Windows1252::fromUtf8(relative, name))
            throw ArchiveWriter::Error("the item name " + relative +
                                       " has a character that Windows-1252 cannot store");
        items.push_back({name, entry.path().string()});
    }
    return items;
}

int usage() {
    std::fprintf(stderr, "usage: resarchive [--items FOLDER] [--strings FILE] OUTPUT\n"
                         "       an OUTPUT ending in .zin is written zlib-packed\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string items, strings, output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--items" || arg == "--strings") && i + 1 < argc)
            (arg == "--items" ? items : strings) = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && output.empty())
            output = arg;
        else
            return usage();
    }
    if (output.empty())
        return usage();
    try {
        std::vector<Item> itemFiles = items.empty() ? std::vector<Item>() : listItems(items);
        // Checked before anything is read or written: the archive never replaces an input.
        std::vector<std::string> inputs;
        if (!strings.empty())
            inputs.push_back(strings);
        for (Item const& item : itemFiles)
            inputs.push_back(item.path);
        tools::OutputFile archiveFile(output, inputs);

        ArchiveWriter archive;
        if (!strings.empty())
            StringsFile::read(readFile(strings), archive);
        for (Item const& item : itemFiles) {
            std::string bytes = readFile(item.path);
            archive.addItem(item.name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
        bool packed = output.size() >= 4 && output.compare(output.size() - 4, 4, ".zin") == 0;
        archiveFile.write(packed ? archive.packed() : archive.plain());
        archiveFile.commit();
    } catch (std::exception const& e) {
        std::fprintf(stderr, "resarchive: %s\n", e.what());
        return 1;
    }
    return 0;
}
