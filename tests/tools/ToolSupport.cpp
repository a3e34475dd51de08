/*
 * Runs a built program as a child process and hands back its exit status and what it wrote to
 * standard error, and offers readers for the tool's output: a sorted listing and FNV-1a checksums
 * of a folder tree, the build's icon sizes, raw file bytes, a tokenizer and list reader for the
 * game data file, and a PNG decoder. runProgram redirects the child's standard error into a file
 * in the scratch folder and reads it back once the child has ended. readDataLists depends on
 * dataTokens and reads the four counted lists in a fixed order: images, sounds, integers, strings.
 */
#include "ToolSupport.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Declared so that posix_spawn can hand the child this process's environment.
extern char** environ;

namespace toolsupport {

namespace fs = std::filesystem;

ToolResult runTool(std::vector<std::string> const& args, fs::path const& scratch) {
    return runProgram(TESS_RESGEN_PATH, args, scratch);
}

ToolResult runProgram(std::string const& program, std::vector<std::string> const& args,
                      fs::path const& scratch) {
    // The strings are kept in this vector so that the char pointers in argv stay valid until the
    // spawn; posix_spawn needs a null pointer after the last argument.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    fs::path errorFile = scratch / "tool-errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to a file that is truncated on each run, so the errors read back belong
    // to this run only; standard output is thrown away.
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Because this is posix_spawn and not posix_spawnp, the program is not looked up on PATH, so
    // it must be given as a path. The call returns an error number instead of setting errno.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolResult result;
    if (rc != 0) {
        result.errors = "cannot start the tool: " + std::string(strerror(rc));
        return result;
    }
    int status = 0;
    // Waits again when a signal interrupts waitpid, so the child has ended before its error file
    // is read.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // When the child is ended by a signal, exitCode keeps its -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    std::vector<std::uint8_t> errors = readBytes(errorFile);
    result.errors.assign(errors.begin(), errors.end());
    return result;
}

std::set<std::string> listing(fs::path const& root) {
    std::set<std::string> names;
    // The link check comes first because is_directory follows links, so a link to a folder is
    // marked "@" and not "/". The iterator does not descend through links to folders.
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        std::string name = entry.path().lexically_relative(root).generic_string();
        if (entry.is_symlink())
            name += "@";
        else if (entry.is_directory())
            name += "/";
        else if (entry.is_fifo())
            name += "|";
        names.insert(name);
    }
    return names;
}

std::vector<int> buildIconSizes() {
    std::vector<int> sizes;
    // TESS_ICON_SIZES is a comma-separated list, so for example "16,32" gives {16, 32}; std::stoi
    // throws on an entry that is not a number.
    std::stringstream list(TESS_ICON_SIZES);
    for (std::string size; std::getline(list, size, ',');)
        sizes.push_back(std::stoi(size));
    return sizes;
}

std::vector<std::uint8_t> readBytes(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads raw bytes with no newline conversion; a file that cannot be opened gives an empty
    // vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::uint64_t> checksums(fs::path const& root) {
    std::map<std::string, std::uint64_t> sums;
    for (fs::directory_entry const& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        // The FNV-1a offset basis and prime: each byte is XORed in and then multiplied, wrapping
        // modulo 2^64. An empty file keeps the basis.
        std::uint64_t h = 14695981039346656037ull;
        for (std::uint8_t b : readBytes(entry.path())) {
            h ^= b;
            h *= 1099511628211ull;
        }
        sums[fs::relative(entry.path(), root).generic_string()] = h;
    }
    return sums;
}

std::vector<DataToken> dataTokens(std::string const& s) {
    std::vector<DataToken> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A comment runs up to the CR but not past it, and the CR is then skipped as a blank. A
        // file with bare LF line ends would let one comment swallow everything after it.
        if (c == ';') {
            while (i < s.size() && s[i] != '\r')
                ++i;
        } else if (c <= 32) {
            ++i;
        } else if (c == '"') {
            // A quote with no closing quote takes the rest of the input; i then passes the end and
            // the loop stops.
            std::size_t end = s.find('"', i + 1);
            if (end == std::string::npos)
                end = s.size();
            tokens.push_back({s.substr(i + 1, end - i - 1), true});
            i = end + 1;
        } else {
            std::size_t end = i;
            // A bare token stops at a blank, a quote or a semicolon, so "12;x" gives the token
            // "12" followed by a comment.
            while (end < s.size() && static_cast<unsigned char>(s[end]) > 32 && s[end] != '"' &&
                   s[end] != ';')
                ++end;
            tokens.push_back({s.substr(i, end - i), false});
            i = end;
        }
    }
    return tokens;
}

DataLists readDataLists(std::string const& bytes) {
    std::vector<DataToken> tokens = dataTokens(bytes);
    std::size_t next = 0;
    // Base 0 lets strtol take decimal, "0x" hex and leading-zero octal, so "0x3C2814" reads as
    // 3942420. A quoted token, an empty one or trailing characters are refused even when digits
    // lead.
    auto number = [&]() {
        if (next >= tokens.size())
            throw std::runtime_error("the data file ends early");
        DataToken const& t = tokens[next++];
        char* end = nullptr;
        long v = std::strtol(t.text.c_str(), &end, 0);
        if (t.quoted || t.text.empty() || *end != '\0')
            throw std::runtime_error("not a number: " + t.text);
        return v;
    };
    // Reads a count, then takes that many tokens whether quoted or not; a count of zero or below
    // takes none.
    auto texts = [&](std::vector<DataToken>& out) {
        long count = number();
        for (long k = 0; k < count; ++k) {
            if (next >= tokens.size())
                throw std::runtime_error("the data file ends early");
            out.push_back(tokens[next++]);
        }
    };
    // Tokens left after the strings list are ignored.
    DataLists lists;
    texts(lists.images);
    texts(lists.sounds);
    long count = number();
    for (long k = 0; k < count; ++k)
        lists.ints.push_back(number());
    texts(lists.strings);
    return lists;
}

Rgba8 decodePng(std::vector<std::uint8_t> const& bytes) {
    Rgba8 out;
    png_image image;
    // libpng's simplified API needs a zeroed struct with its version set before reading.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        out.error = image.message;
        return out;
    }
    // Asking for RGBA makes libpng convert any colour type and bit depth to 8-bit RGBA.
    // PNG_IMAGE_SIZE is taken after this, so the buffer fits that format; a row stride of 0 means
    // tightly packed rows.
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        out.error = image.message;
        png_image_free(&image);
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace toolsupport
