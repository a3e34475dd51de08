// The game's data file read by the loader frame, as the program reads it: a file that lists
// fewer entries than the board and its panels index ends the start with one message that names
// the file, and the game is never started.

#include "core/Ref.h"
#include "core/ResourceFile.h"
#include "core/String.h"
#include "game/JigsawCanvas.h"
#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "sprite/LoaderFrame.h"
#include "sprite/User.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/LoopPump.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using jigsaw::JigsawCanvas;

// A data file with these counts: image names of a file that is not there (each loads as an
// image whose load failed), no sounds, integers 0 and no strings.
std::string dataFile(int images, int ints) {
    std::string text = std::to_string(images);
    for (int i = 0; i < images; ++i)
        text += " \"missing.png\"";
    text += "\n0\n" + std::to_string(ints);
    for (int i = 0; i < ints; ++i)
        text += " 0";
    return text + "\n0\n";
}

TEST(GameDataFile, AFileShorterThanTheGameNeedsEndsTheStartWithAMessageNamingIt) {
    struct Case {
        char const* what;
        std::string file;
    } const cases[] = {
        {"images short", dataFile(JigsawCanvas::kNeededImages - 1, 167)},
        {"integers short", dataFile(97, JigsawCanvas::kNeededInts - 1)},
        {"empty", ""},
    };
    piece_testing::PieceStaticsGuard guard;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        tmp.write("res/named/FILE/datfile", c.file);
        ScopedEnv config("XDG_CONFIG_HOME", tmp.path("cfg").c_str());
        ScopedResourceStore store(tmp.path("res"));
        lang::setResourceDLL("Jigsaw.dll");
        host::MainQueue::instance().reopen();
        host::EventLoop::resetQuit();
        AlertRecorder alerts;
        {
            auto frame = lang::adoptRef(new sprite::LoaderFrame);
            ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, 1024, 768)));
            auto canvas = lang::adoptRef(new JigsawCanvas);
            canvas->create(frame.get(), util::RectangleNM(0, 0, 1024, 768));
            frame->setSoundInitializer([](int, unsigned char) { return true; });
            frame->init(canvas.get(), "+datfile", "Jigsaw");
            frame->start();
            ASSERT_TRUE(tess_test::pumpUntil([] { return host::EventLoop::quitRequested(); }));
            EXPECT_FALSE(canvas->isStarted());
            EXPECT_FALSE(canvas->isLoaded());
            EXPECT_EQ(frame->getUser()->getIntOption("NORMALEXIT", -1), 1) << "a clean end";
            frame->destroy();
        }
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].title, "Quarnvale Error");
        EXPECT_NE(alerts.alerts[0].message.find(tmp.path("res/named/FILE/datfile")),
                  std::string::npos)
            << alerts.alerts[0].message;
        host::MainQueue::instance().close();
        host::MainQueue::instance().reopen();
        host::EventLoop::resetQuit();
    }
}

TEST(GameDataFile, TheShippedFileHoldsWhatTheGameNeeds) {
    piece_testing::PieceStaticsGuard guard;
    ScopedResourceStore store(TESS_RESOURCES_DIR);
    lang::setResourceDLL("Jigsaw.dll");
    AlertRecorder alerts;
    auto canvas = lang::adoptRef(new JigsawCanvas);
    canvas->InitCanvas(lang::String(TESS_RESOURCES_DIR), nullptr, lang::String("+datfile"), -1);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_GE(canvas->getImageList().length(), JigsawCanvas::kNeededImages);
    lang::String const problem = canvas->shortListProblem(canvas->getImageList().length());
    EXPECT_EQ(problem.length(), 0) << static_cast<char const*>(problem);
}

} // namespace
