// resarchive: writes a resource archive of the game from a folder of items and a strings file.
//
//   resarchive [--items FOLDER] [--strings FILE] OUTPUT
//
// Every file under FOLDER becomes an item named by its path below FOLDER ("/" between
// folders; UTF-8 names are stored in Windows-1252). The strings file holds "id<TAB>text" lines
// in UTF-8. An OUTPUT whose name ends in ".zin" is written zlib-packed, as the game reads it.

#include "host/Windows1252.h"
#include "tools/resarchive/ArchiveWriter.h"
#include "tools/resarchive/StringsFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ArchiveWriter::Error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void addItems(fs::path const& folder, ArchiveWriter& archive) {
    if (!fs::is_directory(folder))
        throw ArchiveWriter::Error(folder.string() + " is not a folder");
    for (auto const& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = entry.path().lexically_relative(folder).generic_string();
        std::string name;
        if (!host::Windows1252::fromUtf8(relative, name))
            throw ArchiveWriter::Error("the item name " + relative +
                                       " has a character that Windows-1252 cannot store");
        std::string bytes = readFile(entry.path());
        archive.addItem(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
}

void writeFile(std::string const& path, std::vector<uint8_t> const& bytes) {
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            throw ArchiveWriter::Error("cannot write " + temporary);
    }
    fs::rename(temporary, path);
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
        ArchiveWriter archive;
        if (!strings.empty())
            StringsFile::read(readFile(strings), archive);
        if (!items.empty())
            addItems(items, archive);
        bool packed = output.size() >= 4 && output.compare(output.size() - 4, 4, ".zin") == 0;
        writeFile(output, packed ? archive.packed() : archive.plain());
    } catch (std::exception const& e) {
        std::fprintf(stderr, "resarchive: %s\n", e.what());
        return 1;
    }
    return 0;
}
