#pragma once

#include "tests/e2e/BoardMoves.h"
#include "tests/e2e/GameSession.h"
#include "tests/e2e/PieceReading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace e2e {

// Where things are in the game's window on the tests' 1024 x 768 virtual screen, and the
// player's steps from the splash to the board, each checked on the screen.
struct Spot {
    int x;
    int y;
};

// A colour seen at a spot, within a tolerance per channel.
struct Look {
    Spot at;
    uint32_t rgb;
    int tolerance = 14;
};

// Whether a pixel read from the screen is the look's colour, within its tolerance.
bool matches(uint32_t pixel, Look const& look);
bool shows(GameSession const& game, Look const& look);

namespace layout {
inline constexpr int kWidth = 1020;
inline constexpr int kHeight = 764;
// The splash: the window's grey around the picture.
inline constexpr Look kSplash{{5, 5}, 0x50504C, 2};
// The gallery: the felt behind the thumbnails, and the chosen category tab's orange.
inline constexpr Look kGalleryFelt{{598, 448}, 0x1B413C, 20};
inline constexpr Spot kLandscapesTab{103, 184};
inline constexpr Look kLandscapesChosen{{188, 184}, 0xF0A61B};
// Landscapes is the second of the sample categories in name order (Fractals, Landscapes,
// Patterns), as the piece report numbers them.
inline constexpr int kLandscapesCategory = 1;
inline constexpr Spot kFirstThumbnail{299, 163};
// The start panel at the bottom of the board, the piece slider's track ends and Start.
inline constexpr Look kStartPanel{{298, 598}, 0x4E443B};
inline constexpr Look kStartPanelBottom{{698, 758}, 0x271B14};
inline constexpr Spot kSliderLeft{311, 632};
inline constexpr Spot kSliderRight{565, 632};
inline constexpr Spot kStart{738, 723};
// The restart panel's buttons (a thumbnail with a puzzle in progress).
inline constexpr Spot kContinue{330, 668};
inline constexpr Spot kStartAgain{510, 668};
// The board: the pause button and the menu button.
inline constexpr Look kPauseButton{{981, 745}, 0xE5CA91};
inline constexpr Look kMenuButton{{18, 746}, 0xECD6A3};
// The picture preview's close box, top left of the board.
inline constexpr Spot kPreviewClose{241, 8};
// The knob's stored place at either end of the slider.
inline constexpr int kFewestPieces = 100;
inline constexpr int kMostPieces = 340;
} // namespace layout

// A game started in a configuration folder, with the test build's piece report in it.
class PlayedGame {
public:
    PlayedGame(std::string const& program, std::string const& configHome);
    GameSession& session() { return game; }
    std::string const& reportPath() const { return report; }
    std::string database() const { return databasePath(config); }

    // Up to the gallery: the window, the splash, then the gallery within `gallerySeconds` of
    // the window's mapping. The steps after it wait for the game as long as it takes (a wait
    // that never ends ends the test by the hang watchdog).
    ::testing::AssertionResult startToGallery(double gallerySeconds);
    // The Landscapes tab, then, once the game says that it shows that category read whole and
    // is at rest, its first thumbnail. Needs the test build's report.
    ::testing::AssertionResult chooseFirstLandscape();
    // On the start panel: the slider to one end, then Start; the board follows.
    ::testing::AssertionResult startPuzzle(bool fewest);
    ::testing::AssertionResult pressStart(bool fewest);
    // On the restart panel: Continue; the board follows.
    ::testing::AssertionResult continuePuzzle();
    ::testing::AssertionResult pressContinue();
    ::testing::AssertionResult boardShown();
    // The report once it shows a board in play with pieces (state playing or completed).
    std::optional<Board> boardInPlay();
    // The report once the game is at rest: nothing moving or under way, and shown; none when
    // the game ended first.
    std::optional<Board> atRest();
    // Makes the move (a press, a drag, a release); waits until the report has seen the drop.
    ::testing::AssertionResult drag(Board const& board, Move const& move);

private:
    // Waits until pred holds or the game has ended; answers pred's last word. The game's work
    // has no bound of its own (the hang watchdog ends a wait that never ends).
    bool waitFor(std::function<bool()> const& pred);

    std::string config;
    std::string report;
    GameSession game;
};

} // namespace e2e
