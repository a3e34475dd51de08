// The generated folder read back the way the game reads it: through the resource store, with
// the folder registered as the application's own resources ("Jigsaw.dll").
#include "ToolSupport.h"

#include "core/ByteArrayInputStream.h"
#include "core/ResourceFile.h"
#include "core/String.h"
#include "tests/support/ScopedResourceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace fs = std::filesystem;
using namespace toolsupport;

namespace {

fs::path resources() {
    return TESS_RESOURCES_DIR;
}

// Points the store at the generated folder for one test and leaves the store empty after it.
class GeneratedStore : public ::testing::Test {
protected:
    void SetUp() override { lang::setResourceDLL(lang::String("Jigsaw.dll")); }

    ScopedResourceStore store{resources().string()};

    static std::string text(lang::String const& s) { return std::string(s, size_t(s.length())); }

    // Every byte of the store item `name`, read through a stream as the game's loaders do.
    static std::string streamed(char const* name) {
        io::ByteArrayInputStream in{lang::String(name)};
        std::string bytes;
        for (int b = in.read(); b >= 0; b = in.read())
            bytes += char(b);
        return bytes;
    }

    static std::string fileBytes(fs::path const& file) {
        std::vector<std::uint8_t> bytes = readBytes(file);
        return std::string(bytes.begin(), bytes.end());
    }
};

// The strings file parsed on its own: id, tab, text, line feed.
std::map<unsigned, std::string> stringsFile() {
    std::vector<std::uint8_t> bytes = readBytes(resources() / "strings.txt");
    std::string all(bytes.begin(), bytes.end());
    std::map<unsigned, std::string> out;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            out.emplace(unsigned(std::stoul(line.substr(0, tab))), line.substr(tab + 1));
        start = end + 1;
    }
    return out;
}

} // namespace

TEST_F(GeneratedStore, NumberedStringsReadBackByNumber) {
    std::map<unsigned, std::string> strings = stringsFile();
    ASSERT_GE(strings.size(), 22u);
    for (auto const& [id, expected] : strings)
        EXPECT_EQ(text(lang::String::getResourceString(id)), expected) << "string " << id;
    EXPECT_EQ(text(lang::String::getResourceString(1002u)), "Tessaloon");
    EXPECT_EQ(text(lang::String::getResourceString(102u)), "`l");
    for (unsigned id = 50000; id <= 50015; ++id)
        EXPECT_FALSE(text(lang::String::getResourceString(id)).empty()) << "hint " << id;
    EXPECT_EQ(text(lang::String::getResourceString(50016u)), "") << "no seventeenth hint";
}

TEST_F(GeneratedStore, NamedTextsReadBackByNameWithoutTheirNul) {
    EXPECT_EQ(text(lang::String::getResourceString(lang::String("IDS_DECIMAL_SEPARATOR"))), ".");
    EXPECT_EQ(text(lang::String::getResourceString(lang::String("IDS_THOUSANDS_SEPARATOR"))), ",");
}

TEST_F(GeneratedStore, NamedItemsStreamTheirFilesBytes) {
    struct Case {
        char const* name;
        char const* file;
    } const cases[] = {{"+datfile", "named/FILE/datfile"},
                       {"+logo", "named/FILE/logo"},
                       {"+loading", "named/FILE/loading"}};
    for (Case const& c : cases) {
        std::string expected = fileBytes(resources() / c.file);
        ASSERT_FALSE(expected.empty()) << c.file;
        EXPECT_EQ(streamed(c.name), expected) << c.name;
    }
    // The data file that the game streams is the one that the tokenizer tests read.
    DataLists lists = readDataLists(streamed("+datfile"));
    EXPECT_EQ(lists.images.size(), 98u);
    EXPECT_EQ(streamed("+no-such-item"), "");
}
