// The generated data file read the way the game reads it: through the project's own tokenizer
// with the game data file's settings, entry by entry as the canvas does.
#include "ToolSupport.h"

#include "core/FileInputStream.h"
#include "core/StreamTokenizer.h"
#include "core/TRelease.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct GameLists {
    std::vector<std::string> images, sounds, strings;
    std::vector<int> ints;
    std::vector<int> nameTokenTypes; // of every name and string entry
    std::vector<int> intTokenTypes;
    int afterLastList = 0;
};

GameLists readAsTheGameDoes(fs::path const& file) {
    lang::TRelease<io::FileInputStream> stream(new io::FileInputStream(file.c_str()));
    lang::TRelease<io::StreamTokenizer> t(new io::StreamTokenizer(stream));
    t->eolIsSignificant(0);
    t->commentChar(';');
    t->quoteChar('"');
    t->parseNumbers();
    GameLists lists;
    // A count or an integer is the next number truncated toward zero, anything else 0.
    auto number = [&]() {
        t->nextToken();
        return t->tokenType == io::StreamTokenizer::TT_NUMBER ? int(t->numberValue) : 0;
    };
    auto entries = [&](std::vector<std::string>& out) {
        for (int n = number(); n > 0; --n) {
            t->nextToken();
            lists.nameTokenTypes.push_back(t->tokenType);
            out.emplace_back(static_cast<char const*>(t->stringValue));
        }
    };
    entries(lists.images);
    entries(lists.sounds);
    for (int n = number(); n > 0; --n) {
        lists.ints.push_back(number());
        lists.intTokenTypes.push_back(t->tokenType);
    }
    entries(lists.strings);
    lists.afterLastList = t->nextToken();
    return lists;
}

fs::path resources() {
    return TESS_RESOURCES_DIR;
}

} // namespace

TEST(DataFileThroughTheTokenizer, ListsHaveTheirLengthsAndNameExistingFiles) {
    GameLists lists = readAsTheGameDoes(resources() / "named/FILE/datfile");
    ASSERT_EQ(lists.images.size(), 98u);
    ASSERT_EQ(lists.sounds.size(), 9u);
    ASSERT_EQ(lists.ints.size(), 167u);
    ASSERT_EQ(lists.strings.size(), 10u);
    for (int type : lists.nameTokenTypes)
        EXPECT_EQ(type, io::StreamTokenizer::TT_WORD) << "every name and string is a quoted text";
    for (int type : lists.intTokenTypes)
        EXPECT_EQ(type, io::StreamTokenizer::TT_NUMBER) << "every integer is a number token";
    EXPECT_EQ(lists.afterLastList, io::StreamTokenizer::TT_EOF);
    for (std::string const& name : lists.images)
        EXPECT_TRUE(fs::is_regular_file(resources() / name)) << name;
    for (std::string const& name : lists.sounds)
        EXPECT_TRUE(fs::is_regular_file(resources() / name)) << name;
    EXPECT_EQ(lists.strings[0], "Page %d of %d");
    EXPECT_EQ(lists.strings[9], "Puzzles");
}

// The tokenizer's own number rules (hexadecimal after "0x", "-" anywhere) must give the values
// the tool meant: the colours and the offsets from the board's edges.
TEST(DataFileThroughTheTokenizer, IntegersReadAsWritten) {
    GameLists game = readAsTheGameDoes(resources() / "named/FILE/datfile");
    std::vector<std::uint8_t> bytes = toolsupport::readBytes(resources() / "named/FILE/datfile");
    toolsupport::DataLists plain =
        toolsupport::readDataLists(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(game.ints.size(), plain.ints.size());
    for (std::size_t i = 0; i < game.ints.size(); ++i)
        EXPECT_EQ(game.ints[i], plain.ints[i]) << "integer " << i;
    EXPECT_EQ(game.ints[1], -24) << "menu y, from the bottom";
    EXPECT_EQ(game.ints[110], 0x3C2814) << "page label colour";
    EXPECT_EQ(game.ints[113], 0xFFBB00) << "selected thumbnail colour";
}
