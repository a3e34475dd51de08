// The game killed (SIGKILL) at random moments of its life, each run starting from what the one
// before left: while it loads, while it cuts or resumes a puzzle of the most pieces, while it is
// played, and during the save that quitting starts. After every kill the options database
// passes SQLite's integrity check and still holds everything stored before the run; the next
// start resumes the last save that completed, exactly, or offers a new puzzle where none did.
//
// A short run here; scripts/kill-test.sh runs it with many kills (TESS_KILLS, TESS_KILL_SEED).
// The hang watchdog's bound holds for each kill, not for the whole run.

#include "tests/e2e/BoardMoves.h"
#include "tests/e2e/GameSession.h"
#include "tests/e2e/PieceReading.h"
#include "tests/e2e/PlayedGame.h"
#include "tests/support/HangWatchdog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace {

using e2e::Board;
using e2e::BoardMoves;
using e2e::PlayedGame;
namespace layout = e2e::layout;

constexpr int kBottomBand = 64;

enum class Moment { kLoading, kCutting, kPlaying, kSaving };

char const* nameOf(Moment m) {
    switch (m) {
    case Moment::kLoading:
        return "while loading";
    case Moment::kCutting:
        return "while cutting or resuming";
    case Moment::kPlaying:
        return "while playing";
    case Moment::kSaving:
        return "during the save of quitting";
    }
    return "";
}

int fromEnv(char const* name, int fallback) {
    char const* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

// key -> "kind|hex value"
std::map<std::string, std::string> stored(std::string const& database) {
    std::map<std::string, std::string> out;
    if (!std::filesystem::exists(database))
        return out;
    std::optional<std::string> dump = e2e::dumpOptions(database);
    if (!dump)
        return out;
    std::istringstream lines(*dump);
    std::string line;
    while (std::getline(lines, line)) {
        auto const bar = line.find('|');
        out[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return out;
}

std::optional<e2e::SavedRecord> inProgress(std::string const& database) {
    if (!std::filesystem::exists(database))
        return std::nullopt;
    for (auto const& [key, bytes] : e2e::savedPuzzles(database)) {
        std::optional<e2e::SavedRecord> r = e2e::parseRecord(bytes);
        if (r && r->whole && r->kind == 1)
            return r;
    }
    return std::nullopt;
}

void pause(std::mt19937& rng, int maxMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % unsigned(maxMs + 1)));
}

class GameKillOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("TESS_SCREEN_DIR") == nullptr)
            GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    }

    // One run up to the moment of the kill; what goes wrong before it fails the test.
    // What the run got to before the kill, for the log.
    std::string reached;

    void runAndKill(PlayedGame& game, Moment moment, std::mt19937& rng) {
        e2e::GameSession& session = game.session();
        reached = "the window";
        if (moment == Moment::kLoading) {
            ASSERT_TRUE(session.start());
            ASSERT_TRUE(session.waitForWindow());
            pause(rng, 2500);
            return;
        }
        ASSERT_TRUE(game.startToGallery(60));
        std::optional<e2e::SavedRecord> saved = inProgress(game.database());
        reached =
            saved ? "the resume of a save of " + std::to_string(saved->pieces.size()) + " pieces"
                  : std::string("a new puzzle");
        ASSERT_TRUE(game.chooseFirstLandscape());
        if (saved) {
            ASSERT_TRUE(game.pressContinue());
        } else {
            ASSERT_TRUE(game.pressStart(false)) << "a new puzzle is offered";
        }
        if (moment == Moment::kCutting) {
            pause(rng, 1500);
            return;
        }
        ASSERT_TRUE(game.boardShown());
        std::optional<Board> board = game.boardInPlay();
        ASSERT_TRUE(board);
        reached += ", played";
        BoardMoves const moves(layout::kWidth, layout::kHeight, kBottomBand);
        if (saved) {
            std::string why;
            EXPECT_TRUE(moves.samePlaces(saved->pieces, board->pieces, *board, why))
                << "the resumed puzzle is the last save: " << why;
        } else {
            EXPECT_GE(board->rows * board->columns, 900) << "the most pieces";
        }
        int const count = 1 + int(rng() % 3);
        for (int i = 0; i < count; ++i) {
            std::optional<e2e::Move> move = moves.across(*board, i);
            ASSERT_TRUE(move);
            ASSERT_TRUE(game.drag(*board, *move));
            board = e2e::readBoard(game.reportPath());
            ASSERT_TRUE(board);
        }
        if (moment == Moment::kSaving) {
            reached += ", quitting";
            ASSERT_TRUE(session.key("ctrl+q"));
            pause(rng, 100);
        } else {
            pause(rng, 1000);
        }
    }
};

TEST_F(GameKillOnScreen, AfterEveryKillTheStoreIsWholeAndTheNextStartResumesTheLastSave) {
    int const kills = fromEnv("TESS_KILLS", 2);
    unsigned const seed = unsigned(fromEnv("TESS_KILL_SEED", 2026));
    std::mt19937 rng(seed);
    TempFolder folder;
    std::string const config = folder.path().string();
    tess_test::HangWatchdog* const dog = tess_test::HangWatchdog::forTests();
    ::testing::TestInfo const* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    for (int i = 0; i < kills; ++i) {
        // The first runs reach the board, so that later ones have a save to lose.
        Moment const moment = i == 0 ? Moment::kSaving : Moment(rng() % 4);
        std::string const which = "kill " + std::to_string(i + 1) + " of " + std::to_string(kills) +
                                  ", " + nameOf(moment);
        SCOPED_TRACE(which + ", seed " + std::to_string(seed));
        // Each kill has the bound of a whole test, so that many kills on a busy machine are not
        // taken for a hang, and a hang is still caught within one bound of its kill's start.
        if (dog != nullptr)
            dog->arm(std::string("the test ") + test->test_suite_name() + "." + test->name() +
                         ", " + which,
                     tess_test::HangWatchdog::limitFromEnvironment());
        std::map<std::string, std::string> const before = stored(e2e::databasePath(config));
        {
            PlayedGame game(TESS_E2E_PROGRAM, config);
            runAndKill(game, moment, rng);
            bool const ranToTheEnd = !game.session().running();
            game.session().kill();
            std::printf("kill %d, %s: reached %s%s\n", i + 1, nameOf(moment), reached.c_str(),
                        ranToTheEnd ? " (it had ended)" : "");
            if (HasFatalFailure())
                return;
        }
        std::string const database = e2e::databasePath(config);
        if (!std::filesystem::exists(database)) {
            EXPECT_TRUE(before.empty()) << "the options database is gone";
            continue;
        }
        EXPECT_EQ(e2e::sqlite(database, "PRAGMA integrity_check"), "ok\n");
        std::map<std::string, std::string> const after = stored(database);
        for (auto const& [key, value] : before)
            EXPECT_EQ(after.count(key), 1u) << "lost: " << key;
        for (auto const& [key, bytes] : e2e::savedPuzzles(database)) {
            std::optional<e2e::SavedRecord> r = e2e::parseRecord(bytes);
            EXPECT_TRUE(r && r->whole) << "a saved puzzle stored half: " << key;
        }
    }
}

} // namespace
