#include "tests/e2e/PlayedGame.h"

#include "tests/support/PixelCheck.h"

#include <cstdio>

namespace e2e {

bool matches(uint32_t pixel, Look const& look) {
    return tess_test::rgbDistance(pixel, look.rgb) <= look.tolerance;
}

bool shows(GameSession const& game, Look const& look) {
    return matches(game.pixel(look.at.x, look.at.y), look);
}

namespace {

::testing::AssertionResult failed(std::string const& what) {
    return ::testing::AssertionFailure() << what;
}

} // namespace

PlayedGame::PlayedGame(std::string const& program, std::string const& configHome)
    : config(configHome), report(configHome + "/pieces.txt"),
      game(program, configHome, {{"TESSALOON_PIECE_REPORT", configHome + "/pieces.txt"}}) {}

::testing::AssertionResult PlayedGame::startToGallery(double gallerySeconds) {
    std::remove(report.c_str());
    if (!game.start())
        return failed("the program did not start");
    if (!game.waitForWindow())
        return failed("no window was mapped");
    auto const mapped = std::chrono::steady_clock::now();
    if (game.width() != layout::kWidth || game.height() != layout::kHeight)
        return failed("the window is " + std::to_string(game.width()) + " x " +
                      std::to_string(game.height()));
    // The first frame reaches the screen a moment after the mapping (longer in an
    // instrumented build): the splash is looked for until the gallery is due.
    // Each colour the spot took, with its time after the mapping: a failure tells whether
    // the window stayed black, showed something else, or went straight to the gallery.
    std::string seen;
    uint32_t last = 0xFFFFFFFFu;
    if (!within(gallerySeconds, [&] {
            uint32_t const now = game.pixel(layout::kSplash.at.x, layout::kSplash.at.y) & 0xFFFFFFu;
            if (now != last) {
                char change[48];
                std::snprintf(
                    change, sizeof change, " #%06X at %.2f s", now,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - mapped)
                        .count());
                seen += change;
                last = now;
            }
            return matches(now, layout::kSplash);
        })) {
        char where[48];
        std::snprintf(where, sizeof where, "; window at %d,%d)", game.left(), game.top());
        return failed("no splash after the window was mapped (seen:" + seen + where);
    }
    double const left =
        gallerySeconds -
        std::chrono::duration<double>(std::chrono::steady_clock::now() - mapped).count();
    if (!within(left, [&] { return shows(game, layout::kGalleryFelt); }))
        return failed("no gallery " + std::to_string(gallerySeconds) + " s after the window");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlayedGame::chooseFirstLandscape() {
    if (!game.click(layout::kLandscapesTab.x, layout::kLandscapesTab.y))
        return failed("xdotool failed");
    // The tab looks chosen at once, but its page comes from the disk later: the game's own word
    // says when the page under the pointer is the one asked for.
    if (!waitFor([&] {
            std::optional<Board> board = readBoard(report);
            return board && board->category == layout::kLandscapesCategory &&
                   !board->categoryPending && board->rest;
        }))
        return failed("the game ended before the Landscapes category was shown");
    if (!game.click(layout::kFirstThumbnail.x, layout::kFirstThumbnail.y))
        return failed("xdotool failed");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlayedGame::startPuzzle(bool fewest) {
    ::testing::AssertionResult pressed = pressStart(fewest);
    if (!pressed)
        return pressed;
    return boardShown();
}

::testing::AssertionResult PlayedGame::pressStart(bool fewest) {
    if (!waitFor([&] {
            return shows(game, layout::kStartPanel) && shows(game, layout::kStartPanelBottom);
        }))
        return failed("the game ended before the start panel came");
    Spot const end = fewest ? layout::kSliderLeft : layout::kSliderRight;
    int const beyond = fewest ? -120 : 120;
    if (!game.drag(end.x, end.y, end.x + beyond, end.y))
        return failed("xdotool failed");
    int const want = fewest ? layout::kFewestPieces : layout::kMostPieces;
    if (!waitFor([&] { return intOption(database(), "PIECES") == want; }))
        return failed("the game ended before the slider reached its end");
    if (!game.click(layout::kStart.x, layout::kStart.y))
        return failed("xdotool failed");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlayedGame::continuePuzzle() {
    ::testing::AssertionResult pressed = pressContinue();
    if (!pressed)
        return pressed;
    return boardShown();
}

::testing::AssertionResult PlayedGame::pressContinue() {
    // The restart panel has no colour of its own at a fixed spot that the start panel lacks:
    // the thumbnail's pieces are then checked against the record by the caller.
    if (!waitFor([&] { return shows(game, layout::kStartPanelBottom); }))
        return failed("the game ended before the restart panel came");
    if (!game.click(layout::kContinue.x, layout::kContinue.y))
        return failed("xdotool failed");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlayedGame::boardShown() {
    if (!waitFor(
            [&] { return shows(game, layout::kPauseButton) && shows(game, layout::kMenuButton); }))
        return failed("the game ended before the board came");
    return ::testing::AssertionSuccess();
}

std::optional<Board> PlayedGame::boardInPlay() {
    std::optional<Board> board;
    waitFor([&] {
        board = readBoard(report);
        return board && (board->state == 1 || board->state == 2) && !board->pieces.empty() &&
               board->pieces.size() == size_t(board->rows) * size_t(board->columns);
    });
    return board;
}

std::optional<Board> PlayedGame::atRest() {
    std::optional<Board> board;
    if (!waitFor([&] {
            board = readBoard(report);
            return board && board->rest;
        }))
        return std::nullopt;
    return board;
}

bool PlayedGame::waitFor(std::function<bool()> const& pred) {
    until([&] { return pred() || !game.running(); });
    return pred();
}

::testing::AssertionResult PlayedGame::drag(Board const& board, Move const& move) {
    // Tried again while no drop is seen: a piece still gliding into place after a join is not
    // picked up, and the press is then lost, as a player's would be.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!game.drag(move.x, move.y, move.x + move.dx, move.y + move.dy))
            return failed("xdotool failed");
        std::optional<Board> after;
        if (within(3, [&] {
                after = readBoard(report);
                return after && after->drops > board.drops;
            }))
            return ::testing::AssertionSuccess();
    }
    return failed("the drop was not reported");
}

} // namespace e2e
