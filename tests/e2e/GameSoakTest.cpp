// Many small games in one process, through the game's own input path: the whole program (its
// frame, loader, canvas and threads) on the headless drivers, with mouse events posted to the
// canvas as the window would post them. Each game picks the first picture, starts the fewest
// pieces, joins every group, closes the completed panel and goes back to the gallery. Run
// under asan it shows what leaks or breaks over many games.
//
// A few games here; TESS_SOAK_GAMES=100 runs the long soak, which prints the resident memory
// after game 10 and after the last.

#include "core/HostUtil.h"
#include "core/Ref.h"
#include "core/ResourceFile.h"
#include "core/System.h"
#include "game/BackgroundSprite.h"
#include "game/CompletedDialog.h"
#include "game/GallerySprite.h"
#include "game/JigsawCanvas.h"
#include "game/MenuSprite.h"
#include "game/MyFrame.h"
#include "game/PieceSprite.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/FancyContainer.h"
#include "tests/e2e/BoardMoves.h"
#include "tests/e2e/PieceReading.h"
#include "tests/e2e/program/PieceReport.h"
#include "tests/support/LoopPump.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/TempFolder.h"
#include "window/Event.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

using jigsaw::JigsawCanvas;
using tess_test::pump;
using tess_test::pumpUntil;

// The bottom band of the board that the menu, the hints and the clock cover.
constexpr int kBottomBand = 64;

// Drops seen by the canvas's drop observer (input thread).
std::atomic<long> g_drops{0};

void countDrop(JigsawCanvas&) {
    g_drops.fetch_add(1);
}

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class GameSoak : public ::testing::Test {
protected:
    void SetUp() override {
        JigsawCanvas::setDropObserver(countDrop);
        host::MainQueue::instance().reopen();
        host::EventLoop::resetQuit();
        jigsaw::MyFrame::setSplashSeconds(0);
        lang::setResourceDLL("Jigsaw.dll");
        frame = lang::adoptRef(new jigsaw::MyFrame);
        // A board larger than the screens the game is played on: six large pieces find room
        // beside each other, so no piece stays covered for long.
        ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, 1600, 1200)));
        canvas = static_cast<JigsawCanvas*>(frame->getCanvas());
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override {
        JigsawCanvas::setDropObserver(nullptr);
        if (frame) {
            frame->quit();
            pumpUntil([] { return host::EventLoop::quitRequested(); });
        }
        canvas = nullptr;
        frame = nullptr;
        host::MainQueue::instance().serve();
        host::EventLoop::resetQuit();
        jigsaw::MyFrame::setSplashSeconds(2.0);
    }

    // A mouse event posted to the canvas, as the window posts the host's.
    void post(int id, int x, int y, int32_t later = 0) {
        auto e = lang::adoptRef(new window::Event(canvas, id, nullptr));
        e->x = x;
        e->y = y;
        e->clicks = id == window::Event::kMouseDown ? 1 : 0;
        e->time = int32_t(uint32_t(lang::System::currentTimeMillis()) + uint32_t(later));
        canvas->setEvent(e.get());
    }
    void click(int x, int y) {
        post(window::Event::kMouseMove, x, y);
        post(window::Event::kMouseDown, x, y);
        post(window::Event::kMouseUp, x, y);
    }
    // A short, quick drag would be a click, which leaves the piece on the pointer: the release
    // of a short one comes as late as a player holding it would make it.
    void drag(int x0, int y0, int x1, int y1) {
        post(window::Event::kMouseMove, x0, y0);
        post(window::Event::kMouseDown, x0, y0);
        for (int i = 1; i <= 8; ++i)
            post(window::Event::kMouseDrag, x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
        bool const shortDrag = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) < 60 * 60;
        post(window::Event::kMouseUp, x1, y1, shortDrag ? 700 : 0);
    }

    // The move, until its drop is seen: a piece still gliding into place after a join is not
    // picked up, and the press is then lost, as a player's would be.
    bool dragAndDrop(e2e::Move const& move) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            long const before = g_drops.load();
            drag(move.x, move.y, move.x + move.dx, move.y + move.dy);
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (g_drops.load() == before && std::chrono::steady_clock::now() < deadline)
                pump();
            if (g_drops.load() > before)
                return true;
        }
        return false;
    }

    // Something read under the canvas lock, while the loop runs.
    template <class F>
    bool until(F f) {
        return pumpUntil([&] {
            sprite::CanvasLock lock(*canvas);
            return f();
        });
    }

    std::optional<e2e::Board> board() {
        return e2e::parseBoard(e2e::PieceReport::describe(*canvas, 0, false));
    }
    // Until the game is at rest: nothing moves (a join's glide, a panel's slide), nothing is
    // under way, and what changed is drawn.
    bool atRest() {
        return pumpUntil([&] { return canvas->isAtRest(); });
    }
    // The board once the game is at rest.
    std::optional<e2e::Board> settled() {
        if (!atRest())
            return std::nullopt;
        return board();
    }

    // What lies under the point a move pressed, for a failure: the state, the shown slots and
    // each child of the board with what its hit tests answer there.
    std::string underThePress(e2e::Move const& move) {
        sprite::CanvasLock lock(*canvas);
        std::string out = "state " + std::to_string(int(canvas->getState())) + "; shown slots:";
        for (int i = 0; i < JigsawCanvas::kSlotCount; ++i)
            if (sprite::SpriteBase* s = canvas->getSlot(i); s && s->visible())
                out += " " + std::to_string(i);
        out += "\nthe board's children, bottom to top, at " + std::to_string(move.x) + "," +
               std::to_string(move.y) + ":\n";
        sprite::FancyContainer* board = canvas->getBoard();
        for (int i = 0; i < board->getChildCount(); ++i) {
            auto* c = static_cast<sprite::Sprite*>(board->elementAt(i));
            if (!c)
                continue;
            util::RectangleNM const* r = c->getBounding();
            bool const piece = c->typeof("PieceSprite");
            char line[160];
            std::snprintf(
                line, sizeof line, "  %s shown %d at %d,%d %dx%d hit %d image %d animating %d\n",
                piece ? "piece" : "other", int(c->visible()), r->x, r->y, r->width, r->height,
                int(c->hittest(move.x, move.y)), int(c->hittestImage(move.x, move.y)),
                piece ? int(static_cast<jigsaw::PieceSprite*>(c)->Animating()) : -1);
            out += line;
        }
        return out;
    }

    void playOneGame();

    TempFolder folder;
    ScopedEnv config{"XDG_CONFIG_HOME", folder.path("config").c_str()};
    ScopedResourceStore store{TESS_RESOURCES_DIR};
    lang::Ref<jigsaw::MyFrame> frame;
    JigsawCanvas* canvas = nullptr;
};

void GameSoak::playOneGame() {
    jigsaw::GallerySprite* gallery = nullptr;
    ASSERT_TRUE(until([&] {
        gallery = canvas->getGallery();
        return canvas->isStarted() && gallery != nullptr && gallery->visible() &&
               gallery->getThumbnail(0) != nullptr && canvas->getBoard() != nullptr &&
               !canvas->getBoard()->visible();
    })) << "the gallery";
    int x = 0, y = 0;
    {
        sprite::CanvasLock lock(*canvas);
        jigsaw::ThumbnailSprite* thumb = gallery->getThumbnail(0);
        x = gallery->getX() + thumb->getX() + thumb->getWidth() / 2;
        y = gallery->getY() + thumb->getY() + thumb->getHeight() / 2;
    }
    click(x, y);

    auto* start =
        static_cast<jigsaw::StartDialog*>(canvas->getSlot(JigsawCanvas::kSlotStartDialog));
    ASSERT_TRUE(until([&] { return start->visible(); }) && atRest()) << "the start panel";
    ASSERT_TRUE(until([&] {
        return start->getY() + start->getHeight() <= canvas->getCanvasHeight();
    })) << "the start panel, in place";
    {
        sprite::CanvasLock lock(*canvas);
        util::RectangleNM const& track = start->getTrack();
        x = start->getX() + track.x + 1;
        y = start->getY() + track.y + track.height / 2;
    }
    drag(x, y, x - 100, y);
    {
        sprite::CanvasLock lock(*canvas);
        sprite::ButtonSprite* b = start->getStartButton();
        x = start->getX() + b->getX() + b->getWidth() / 2;
        y = start->getY() + b->getY() + b->getHeight() / 2;
    }
    click(x, y);
    ASSERT_TRUE(until([&] {
        return canvas->getState() == JigsawCanvas::kStatePlaying &&
               canvas->getPieceThread() == nullptr;
    })) << "the board";

    e2e::BoardMoves const moves(canvas->getCanvasWidth(), canvas->getCanvasHeight(), kBottomBand);
    std::optional<e2e::Board> b = settled();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->pieces.size(), 6u) << "the fewest pieces";
    // A board whose pieces lie in awkward heaps takes many moves: the moves across the board
    // free covered pieces only a few at a time.
    e2e::JoinPlanner planner(moves);
    int missed = 0;
    for (int n = 0; n < 240 && b && !b->oneGroup(); ++n) {
        std::optional<e2e::Move> move = planner.next(*b);
        ASSERT_TRUE(move);
        // A move whose press found no piece is given up; the next one is worked out afresh.
        // Many in a row mean that the pieces cannot be held at all: said at once, not after
        // the hundreds of moves that the bound allows.
        missed = dragAndDrop(*move) ? 0 : missed + 1;
        ASSERT_LT(missed, 8) << "no piece could be picked up; " << underThePress(*move) << "\n"
                             << e2e::PieceReport::describe(*canvas, 0, false);
        b = settled();
    }
    ASSERT_TRUE(b && b->oneGroup());
    ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStateCompleted; }))
        << "completed";

    // The completed panel's OK, once it stands still.
    auto* done =
        static_cast<jigsaw::CompletedDialog*>(canvas->getSlot(JigsawCanvas::kSlotCompletedDialog));
    ASSERT_TRUE(until([&] { return done->visible(); }) && atRest()) << "the completed panel";
    {
        sprite::CanvasLock lock(*canvas);
        sprite::ButtonSprite& ok = done->getOKButton();
        x = done->getX() + ok.getX() + ok.getWidth() / 2;
        y = done->getY() + ok.getY() + ok.getHeight() / 2;
    }
    click(x, y);
    ASSERT_TRUE(until([&] { return !done->visible(); })) << "the completed panel closes";

    // The menu, then its way back to the gallery.
    jigsaw::MenuSprite* menu = canvas->getMenu();
    {
        sprite::CanvasLock lock(*canvas);
        sprite::ButtonSprite& toggle = menu->getToggle();
        x = menu->getX() + toggle.getX() + toggle.getWidth() / 2;
        y = menu->getY() + toggle.getY() + toggle.getHeight() / 2;
    }
    click(x, y);
    ASSERT_TRUE(until([&] { return menu->isExpanded() && menu->getStepsLeft() == 0; }))
        << "the menu opens";
    {
        sprite::CanvasLock lock(*canvas);
        sprite::ButtonSprite& item = menu->getItem(jigsaw::MenuSprite::kMenuGallery);
        x = menu->getX() + item.getX() + item.getWidth() / 2;
        y = menu->getY() + item.getY() + item.getHeight() / 2;
    }
    click(x, y);
}

TEST_F(GameSoak, SmallGamesOneAfterAnotherInOneProcess) {
    char const* asked = std::getenv("TESS_SOAK_GAMES");
    int const games = asked != nullptr && *asked != '\0' ? std::atoi(asked) : 2;
    for (int i = 1; i <= games; ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        playOneGame();
        if (HasFatalFailure())
            return;
        if (i == 10 || i == games)
            std::printf("resident memory after game %d: %ld kB\n", i, residentKilobytes());
    }
}

} // namespace
