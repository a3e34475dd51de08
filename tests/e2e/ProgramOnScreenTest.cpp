// The whole game on a virtual X server: the real program started as a player starts it, driven
// with xdotool's pointer and keys, checked on the screen and in the options database it stores.
// The test build of the program (the same body plus a piece report) tells where the pieces
// lie, so that the test can finish a puzzle the way a player would, group by group.

#include "tests/e2e/BoardMoves.h"
#include "tests/e2e/GameSession.h"
#include "tests/e2e/PieceReading.h"
#include "tests/e2e/PlayedGame.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/ScreenCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

using e2e::Board;
using e2e::BoardMoves;
using e2e::PlayedGame;
namespace layout = e2e::layout;

// The splash lasts 2 s and the gallery follows it; the bound only ends a start that never gets
// there, as a loaded machine or an instrumented build may take many times as long.
constexpr double kGallerySeconds = 60;
// The bottom band of the board that the menu, the hints and the clock cover.
constexpr int kBottomBand = 64;

BoardMoves moves() {
    return BoardMoves(layout::kWidth, layout::kHeight, kBottomBand);
}

// Joins groups until one is left or the moves run out; answers the last report.
std::optional<Board> joinAll(PlayedGame& game, int maxMoves) {
    std::optional<Board> board = game.atRest();
    e2e::JoinPlanner planner(moves());
    for (int n = 0; n < maxMoves && board && !board->oneGroup(); ++n) {
        std::optional<e2e::Move> move = planner.next(*board);
        if (!move)
            break;
        EXPECT_TRUE(game.drag(*board, *move));
        board = game.atRest();
    }
    return board;
}

// The board area above the bottom band and beside the picture preview, for comparing two runs.
bool boardArea(e2e::GameSession const& game, std::vector<uint32_t>& out) {
    return game.grab(0, 200, layout::kWidth, layout::kHeight - 200 - kBottomBand, out);
}

// How many pixels differ by more than a small amount in some channel.
size_t differing(std::vector<uint32_t> const& a, std::vector<uint32_t> const& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += tess_test::rgbDistance(a[i], b[i]) > 8 ? 1 : 0;
    return n;
}

// The board area once the game is at rest: a join's glide has ended and what it moved is on
// the screen.
bool boardAreaAtRest(PlayedGame& game, std::vector<uint32_t>& out) {
    return game.atRest() && boardArea(game.session(), out);
}

// How many board pixels differ and where; both screens are written beside the test as
// "<name>.before.png" and "<name>.after.png" to be looked at.
std::string differenceOf(std::vector<uint32_t> const& before, std::vector<uint32_t> const& after,
                         std::string const& name) {
    int const width = layout::kWidth, height = int(before.size()) / width;
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height && size_t(width * height) <= after.size(); ++y)
        for (int x = 0; x < width; ++x)
            if (tess_test::rgbDistance(before[size_t(y * width + x)],
                                       after[size_t(y * width + x)]) > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    tess_test::writeArgbPng(name + ".before.png", before.data(), width, height, width);
    if (size_t(width * height) <= after.size())
        tess_test::writeArgbPng(name + ".after.png", after.data(), width, height, width);
    return std::to_string(differing(after, before)) + " pixels of the board differ, from (" +
           std::to_string(left) + ", " + std::to_string(top) + ") to (" + std::to_string(right) +
           ", " + std::to_string(bottom) + "); see " + name + ".before.png and " + name +
           ".after.png";
}

struct ShownWindow {
    std::string id;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The program's mapped windows, largest first.
std::vector<ShownWindow> shownWindows(pid_t pid) {
    std::vector<ShownWindow> windows;
    std::string out;
    if (e2e::runCapturing({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)},
                          out) != 0)
        return windows;
    std::istringstream ids(out);
    for (std::string id; std::getline(ids, id);) {
        ShownWindow w{id};
        if (!id.empty() && e2e::windowGeometry(id, w.left, w.top, w.width, w.height))
            windows.push_back(w);
    }
    std::sort(windows.begin(), windows.end(), [](ShownWindow const& a, ShownWindow const& b) {
        return a.width * a.height > b.width * b.height;
    });
    return windows;
}

class ProgramOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("TESS_SCREEN_DIR") == nullptr)
            GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    }
    std::string config() const { return folder.path().string(); }

    TempFolder folder;
};

TEST_F(ProgramOnScreen, FromTheSplashThroughTheGalleryAndTheStartPanelToTheBoardAndOut) {
    PlayedGame game(TESS_E2E_PROGRAM, config());
    ASSERT_TRUE(game.startToGallery(kGallerySeconds));
    EXPECT_EQ(e2e::intOption(game.database(), "NORMALEXIT"), 0) << "while the game runs";
    ASSERT_TRUE(game.chooseFirstLandscape());
    ASSERT_TRUE(game.startPuzzle(true));
    EXPECT_EQ(e2e::intOption(game.database(), "PIECES"), layout::kFewestPieces);

    ASSERT_TRUE(game.session().key("ctrl+q"));
    EXPECT_EQ(game.session().waitForExit(30), 0);
    EXPECT_EQ(e2e::intOption(game.database(), "NORMALEXIT"), 1);
}

TEST_F(ProgramOnScreen, APuzzleOfTheFewestPiecesIsPlayedToTheEnd) {
    PlayedGame game(TESS_E2E_PROGRAM, config());
    ASSERT_TRUE(game.startToGallery(kGallerySeconds));
    ASSERT_TRUE(game.chooseFirstLandscape());
    ASSERT_TRUE(game.startPuzzle(true));
    std::optional<Board> board = game.boardInPlay();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->rows * board->columns, 6) << "the fewest pieces";

    board = joinAll(game, 120);
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->oneGroup());
    EXPECT_EQ(board->state, 2) << "completed";
    std::vector<std::pair<std::string, std::vector<uint8_t>>> saved;
    // The store is written as the completion is shown, after the last drop.
    e2e::until([&] {
        saved = e2e::savedPuzzles(game.database());
        // 06 0F 74 and the checksum of the pack's picture it was completed on.
        return saved.size() == 1 && saved[0].second.size() == 7 &&
               std::vector<uint8_t>(saved[0].second.begin(), saved[0].second.begin() + 3) ==
                   std::vector<uint8_t>{6, 15, 0x74};
    });

    ASSERT_TRUE(game.session().key("ctrl+q"));
    EXPECT_EQ(game.session().waitForExit(30), 0);
}

TEST_F(ProgramOnScreen, QuitSavesAndTheNextStartResumesEveryGroupWhereItWas) {
    std::optional<Board> before;
    std::vector<uint32_t> screenBefore;
    {
        PlayedGame game(TESS_E2E_PROGRAM, config());
        ASSERT_TRUE(game.startToGallery(kGallerySeconds));
        ASSERT_TRUE(game.chooseFirstLandscape());
        ASSERT_TRUE(game.startPuzzle(true));
        ASSERT_TRUE(game.boardInPlay());
        // Two joins: groups of more than one piece are stored and come back together.
        before = joinAll(game, 2);
        ASSERT_TRUE(before);
        ASSERT_FALSE(before->oneGroup());
        ASSERT_TRUE(boardAreaAtRest(game, screenBefore));

        // Quitting saves the puzzle on the board as the program closes.
        ASSERT_TRUE(game.session().key("ctrl+q"));
        EXPECT_EQ(game.session().waitForExit(30), 0);
        EXPECT_EQ(e2e::intOption(game.database(), "NORMALEXIT"), 1);
        auto saved = e2e::savedPuzzles(game.database());
        ASSERT_EQ(saved.size(), 1u);
        std::optional<e2e::SavedRecord> record = e2e::parseRecord(saved[0].second);
        ASSERT_TRUE(record && record->whole && record->kind == 1);
        std::string why;
        EXPECT_TRUE(moves().samePlaces(before->pieces, record->pieces, *before, why))
            << "the stored record: " << why;
    }
    PlayedGame game(TESS_E2E_PROGRAM, config());
    ASSERT_TRUE(game.startToGallery(kGallerySeconds));
    ASSERT_TRUE(game.chooseFirstLandscape());
    ASSERT_TRUE(game.continuePuzzle());
    std::optional<Board> after = game.boardInPlay();
    ASSERT_TRUE(after);
    std::string why;
    EXPECT_TRUE(moves().samePlaces(before->pieces, after->pieces, *before, why)) << why;
    std::vector<uint32_t> screenAfter;
    ASSERT_TRUE(boardAreaAtRest(game, screenAfter));
    EXPECT_LE(differing(screenAfter, screenBefore), screenBefore.size() / 200)
        << differenceOf(screenBefore, screenAfter, "resume");
}

// A piece dragged past the window's right edge and let go there is dropped by that release: it
// stays at the edge where the drag left it, and the pointer that comes back with no button
// held moves nothing.
TEST_F(ProgramOnScreen, APieceLetGoPastTheWindowsEdgeStaysThere) {
    PlayedGame game(TESS_E2E_PROGRAM, config());
    ASSERT_TRUE(game.startToGallery(kGallerySeconds));
    ASSERT_TRUE(game.chooseFirstLandscape());
    ASSERT_TRUE(game.startPuzzle(true));
    std::optional<Board> board = game.atRest();
    ASSERT_TRUE(board);
    std::optional<std::pair<int, int>> grab;
    size_t index = board->pieces.size();
    while (!grab && index-- > 0)
        grab = moves().grabPoint(*board, index);
    ASSERT_TRUE(grab) << "no piece can be held";
    e2e::Piece const held = board->pieces[index];
    auto const [x, y] = *grab;

    e2e::GameSession& session = game.session();
    auto screen = [&](int wx, int wy) {
        return std::vector<std::string>{std::to_string(session.left() + wx),
                                        std::to_string(session.top() + wy)};
    };
    std::vector<std::string> args{"xdotool", "mousemove", "--sync"};
    for (std::string const& s : screen(x, y))
        args.push_back(s);
    args.insert(args.end(), {"mousedown", "1"});
    int const edge = layout::kWidth - 3;
    for (int i = 1; i <= 8; ++i) {
        args.insert(args.end(), {"sleep", "0.02", "mousemove", "--sync"});
        for (std::string const& s : screen(x + (edge - x) * i / 8, y))
            args.push_back(s);
    }
    args.insert(args.end(), {"mousemove", "--sync"});
    for (std::string const& s : screen(layout::kWidth + 60, y))
        args.push_back(s);
    args.insert(args.end(), {"mouseup", "1", "sleep", "0.1", "mousemove", "--sync"});
    for (std::string const& s : screen(layout::kWidth / 2, layout::kHeight / 2))
        args.push_back(s);
    std::string ignored;
    ASSERT_EQ(e2e::runCapturing(args, ignored), 0);

    // Either the drop is reported, or the piece follows the pointer back to the middle.
    auto const placeOf = [&](Board const& b) {
        e2e::Piece const* p = b.at(held.row, held.column);
        return p ? p->x : 0;
    };
    int const followed = held.x + layout::kWidth / 2 - x;
    std::optional<Board> after;
    e2e::until([&] {
        after = e2e::readBoard(game.reportPath());
        return after && (after->drops > board->drops || placeOf(*after) == followed);
    });
    ASSERT_GT(after->drops, board->drops) << "the release past the edge did not drop the piece";
    after = game.atRest();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->state, 1) << "playing, with nothing on the pointer";
    EXPECT_GT(placeOf(*after), layout::kWidth / 2) << "the piece left the edge";

    ASSERT_TRUE(session.key("ctrl+q"));
    EXPECT_EQ(session.waitForExit(30), 0);
}

// A notice shown as the game starts (here: no folder can be made for the options) stands over
// the splash, not over a black window. Once it is answered the game's window has the keyboard
// again and takes presses, with no window manager to give it back.
TEST_F(ProgramOnScreen, AStartUpNoticeStandsOverTheSplashAndGivesTheGameBack) {
    std::string const notAFolder =
        folder.write("config", "a file where the options' folder should be").string();
    e2e::GameSession game(TESS_GAME_PROGRAM, notAFolder);
    ASSERT_TRUE(game.start());
    std::vector<ShownWindow> windows;
    // A start, bounded as the others are: only one that never gets there ends the test.
    ASSERT_TRUE(e2e::within(kGallerySeconds, [&] {
        windows = shownWindows(game.pid());
        return windows.size() == 2;
    })) << "the game's window and the notice did not show";
    ShownWindow const window = windows[0];
    ShownWindow const notice = windows[1];

    // The splash's grey in the window's corner, and its picture above the notice.
    std::vector<uint32_t> above;
    auto const pictureShown = [&] {
        int const rows = notice.top - window.top;
        if (rows <= 0 || !tess_test::readScreen(window.left, window.top, window.width, rows, above))
            return false;
        size_t picture = 0;
        for (uint32_t p : above)
            picture += tess_test::rgbDistance(p, layout::kSplash.rgb) > 40 ? 1 : 0;
        return e2e::matches(
                   above[size_t(layout::kSplash.at.y * window.width + layout::kSplash.at.x)],
                   layout::kSplash) &&
               picture > 1000;
    };
    EXPECT_TRUE(e2e::within(60, pictureShown)) << "no splash around the notice";

    std::string ignored;
    ASSERT_EQ(
        e2e::runCapturing({"xdotool", "mousemove", std::to_string(notice.left + notice.width - 30),
                           std::to_string(notice.top + notice.height - 30), "click", "1"},
                          ignored),
        0);
    ASSERT_TRUE(e2e::within(60, [&] { return shownWindows(game.pid()).size() == 1; }))
        << "the notice did not close";
    std::string focus;
    e2e::runCapturing({"xdotool", "getwindowfocus"}, focus);
    EXPECT_EQ(focus.substr(0, focus.find('\n')), window.id) << "the keyboard went to no window";

    ASSERT_TRUE(game.waitForWindow(20, false));
    // The gallery's time is not what is checked here: a loaded machine may take long.
    ASSERT_TRUE(e2e::within(60, [&] { return shows(game, layout::kGalleryFelt); }))
        << "no gallery after the notice";
    ASSERT_TRUE(game.click(layout::kLandscapesTab.x, layout::kLandscapesTab.y));
    EXPECT_TRUE(e2e::within(60, [&] { return shows(game, layout::kLandscapesChosen); }))
        << "the game takes no presses";
    ASSERT_TRUE(game.key("ctrl+q"));
    EXPECT_EQ(game.waitForExit(30), 0);
}

} // namespace
