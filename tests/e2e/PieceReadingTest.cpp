// The piece report's first line as the end-to-end games read it: the game's words on rest and
// on the gallery's category follow the board's figures when the report has them.

#include "tests/e2e/PieceReading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PieceReading, TheFirstLineGivesTheWordsOnRestAndOnTheGallerysCategory) {
    std::string const head = "state 0 drops 0 rows 2 columns 3 cell 213 240 margin 121";
    struct Case {
        char const* words;
        bool rest;
        int category;
        bool pending;
    } const cases[] = {
        {"", false, -1, false},
        {" rest 1", true, -1, false},
        {" rest 0 category 1 pending 0", false, 1, false},
        {" rest 1 category 2 pending 1", true, 2, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.words);
        std::optional<e2e::Board> b = e2e::parseBoard(head + c.words + "\npiece 1 1 5 6 0 0\n");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->rest, c.rest);
        EXPECT_EQ(b->category, c.category);
        EXPECT_EQ(b->categoryPending, c.pending);
        EXPECT_EQ(b->margin, 121);
        ASSERT_EQ(b->pieces.size(), 1u) << "the pieces after it";
        EXPECT_EQ(b->pieces[0].y, 6);
    }
}

} // namespace
