// The game's data file read by the loader frame, as the program reads it: a file that is cut
// short, that lists fewer entries than the board and its panels index, or that places a sprite
// beyond any board, ends the start with one message that names the file and the way to mend it,
// the same line goes to standard error, and the game is never started.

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

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// What one start of the game with a data file of these bytes showed and left.
struct Start {
    std::vector<host::Alert::Request> alerts;
    std::string errors; // standard error
    std::string path;   // where the data file was
    bool started = false;
    bool loaded = false;
    bool failed = false;
    int normalExit = -1;
};

Start startWith(std::string const& datfile) {
    Start out;
    TempFolder tmp;
    out.path = tmp.write("res/named/FILE/datfile", datfile).string();
    ScopedEnv config("XDG_CONFIG_HOME", tmp.path("cfg").c_str());
    ScopedResourceStore store(tmp.path("res"));
    lang::setResourceDLL("Jigsaw.dll");
    host::MainQueue::instance().reopen();
    host::EventLoop::resetQuit();
    AlertRecorder alerts;
    testing::internal::CaptureStderr();
    {
        auto frame = lang::adoptRef(new sprite::LoaderFrame);
        EXPECT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, 1024, 768)));
        auto canvas = lang::adoptRef(new JigsawCanvas);
        canvas->create(frame.get(), util::RectangleNM(0, 0, 1024, 768));
        frame->setSoundInitializer([](int, unsigned char) { return true; });
        frame->init(canvas.get(), "+datfile", "Jigsaw");
        frame->start();
        EXPECT_TRUE(tess_test::pumpUntil([] { return host::EventLoop::quitRequested(); }));
        out.started = canvas->isStarted();
        out.loaded = canvas->isLoaded();
        out.failed = frame->loadFailed();
        out.normalExit = frame->getUser()->getIntOption("NORMALEXIT", -1);
        frame->destroy();
    }
    out.errors = testing::internal::GetCapturedStderr();
    out.alerts = alerts.alerts;
    host::MainQueue::instance().close();
    host::MainQueue::instance().reopen();
    host::EventLoop::resetQuit();
    return out;
}

// One notice that names the file, says what is wrong and how to mend it, the same on standard
// error; the game neither started nor built (so no gallery and no word of missing puzzles),
// and the program ends with a failure.
void expectOneNoticeAndTheEnd(Start const& start, std::string const& what) {
    ASSERT_EQ(start.alerts.size(), 1u);
    std::string const& notice = start.alerts[0].message;
    EXPECT_EQ(start.alerts[0].title, "Quarnvale Error");
    EXPECT_NE(notice.find(start.path), std::string::npos) << notice;
    EXPECT_NE(notice.find(what), std::string::npos) << notice;
    EXPECT_NE(notice.find("Installing the game again mends it."), std::string::npos) << notice;
    EXPECT_NE(start.errors.find("Tessaloon: " + notice + "\n"), std::string::npos) << start.errors;
    EXPECT_FALSE(start.started);
    EXPECT_FALSE(start.loaded);
    EXPECT_TRUE(start.failed);
    EXPECT_EQ(start.normalExit, 1) << "a clean end";
}

TEST(GameDataFile, AFileShorterThanTheGameNeedsEndsTheStartWithAMessageNamingIt) {
    struct Case {
        char const* what;
        std::string file;
        char const* problem;
    } const cases[] = {
        {"images short", dataFile(JigsawCanvas::kNeededImages - 1, 167), "images where"},
        {"integers short", dataFile(97, JigsawCanvas::kNeededInts - 1), "integers where"},
        {"empty", "", "is empty"},
    };
    piece_testing::PieceStaticsGuard guard;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        expectOneNoticeAndTheEnd(startWith(c.file), c.problem);
    }
}

// Where each token of a data file begins and ends, comments and blanks left out.
struct Token {
    size_t begin, end;
};

std::vector<Token> tokensOf(std::string const& text) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        char const c = text[i];
        if (c == ';') {
            while (i < text.size() && text[i] != '\r' && text[i] != '\n')
                ++i;
        } else if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
        } else if (c == '"') {
            size_t const close = text.find('"', i + 1);
            out.push_back({i, close + 1});
            i = close + 1;
        } else {
            size_t const begin = i;
            while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ' && text[i] != ';')
                ++i;
            out.push_back({begin, i});
        }
    }
    return out;
}

// The shipped data file's bytes.
std::string shippedFile() {
    std::ifstream in(std::string(TESS_RESOURCES_DIR) + "/named/FILE/datfile", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The shipped data file cut at every kind of place: the notice says where it breaks off.
TEST(GameDataFile, AFileCutAnywhereEndsTheStartWithOneNoticeThatSaysHowToMendIt) {
    std::string const file = shippedFile();
    std::vector<Token> const tokens = tokensOf(file);
    // The index of each list's count among the tokens.
    auto countOf = [&](size_t t) {
        return size_t(std::stoi(file.substr(tokens[t].begin, tokens[t].end - tokens[t].begin)));
    };
    std::vector<size_t> countAt;
    for (size_t t = 0; countAt.size() < 4; t += 1 + countOf(t))
        countAt.push_back(t);
    ASSERT_EQ(tokens.size(), countAt[3] + 1 + 10) << "ten strings end the file";
    auto entryEnd = [&](int list, size_t entry) {
        return tokens[countAt[size_t(list)] + 1 + entry].end;
    };
    auto entryMiddle = [&](int list, size_t entry) {
        Token const t = tokens[countAt[size_t(list)] + 1 + entry];
        return (t.begin + t.end) / 2;
    };
    auto before = [&](int list) { return tokens[countAt[size_t(list)]].begin; };
    struct Case {
        char const* what;
        size_t cut;
        std::string problem;
    } const cases[] = {
        {"before the first count", before(0), "is empty"},
        {"inside the count of images", before(0) + 1,
         "ends inside its list of image names, after 0 of 9 entries"},
        {"inside the image names", entryEnd(0, 39),
         "ends inside its list of image names, after 40 of 98 entries"},
        {"inside an image name", entryMiddle(0, 39),
         "ends inside entry 40 of its list of image names"},
        {"before the count of sounds", entryEnd(0, 97), "ends before its list of sound names"},
        {"inside the sound names", entryEnd(1, 3),
         "ends inside its list of sound names, after 4 of 9 entries"},
        {"inside a sound name", entryMiddle(1, 3),
         "ends inside entry 4 of its list of sound names"},
        {"before the count of integers", entryEnd(1, 8), "ends before its list of integers"},
        {"inside the integers", entryEnd(2, 17),
         "ends inside its list of integers, after 18 of 167 entries"},
        {"inside the last integer", entryMiddle(2, 166), "ends before its list of strings"},
        {"before the count of strings", entryEnd(2, 166), "ends before its list of strings"},
        {"inside the strings", entryEnd(3, 4),
         "ends inside its list of strings, after 5 of 10 entries"},
        {"inside the last string", entryMiddle(3, 9),
         "ends inside entry 10 of its list of strings"},
    };
    piece_testing::PieceStaticsGuard guard;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        expectOneNoticeAndTheEnd(startWith(file.substr(0, c.cut)), c.problem);
    }
}

// The data file with integer i written as text instead.
std::string withInteger(std::string file, int i, std::string const& text) {
    std::vector<Token> const tokens = tokensOf(file);
    size_t t = 0;
    for (int list = 0; list < 2; ++list)
        t += 1 + size_t(std::stoi(file.substr(tokens[t].begin, tokens[t].end - tokens[t].begin)));
    Token const entry = tokens[t + 1 + size_t(i)];
    return file.replace(entry.begin, entry.end - entry.begin, text);
}

// What the game finds wrong with a data file of these bytes as it reads it ("" for nothing).
std::string problemOf(std::string const& datfile) {
    TempFolder tmp;
    tmp.write("res/named/FILE/datfile", datfile);
    ScopedResourceStore store(tmp.path("res"));
    lang::setResourceDLL("Jigsaw.dll");
    AlertRecorder alerts;
    auto canvas = lang::adoptRef(new JigsawCanvas);
    canvas->InitCanvas(lang::String(tmp.path("res").c_str()), nullptr, lang::String("+datfile"),
                       -1);
    EXPECT_TRUE(alerts.alerts.empty()) << "the loader tells it, once";
    return static_cast<char const*>(canvas->dataFileProblem());
}

// The board and its panels add the places and sizes of the data file to each other and to the
// board's size: one far beyond any board ends the start with the data file's notice, as a cut
// file does, before anything is laid out with it. Colours, counts and unused places are not
// places.
TEST(GameDataFile, APlaceOrSizeBeyondAnyBoardEndsTheStartWithOneNotice) {
    struct Case {
        int entry;
        char const* value;
        char const* problem; // null: the file starts the game
    } const cases[] = {
        {147, "2147483647",
         "holds 2147483647 as integer 147, where the game takes -16384 to 16384"},
        {67, "2147483647", "holds 2147483647 as integer 67,"},
        {87, "2147483647", "holds 2147483647 as integer 87,"},
        {120, "2147483647", "holds 2147483647 as integer 120,"},
        {147, "16385", "holds 16385 as integer 147,"},
        {147, "16384", nullptr},
        {147, "0x4000", nullptr},
        {1, "-16385", "holds -16385 as integer 1,"},
        {1, "-16384", nullptr},
        {88, "-2147483648", "holds -2147483648 as integer 88,"},
        {166, "99999", "holds 99999 as integer 166,"},
        {0, "20000", "holds 20000 as integer 0,"},
        {111, "0xFFFFFFFF", nullptr},
        {56, "2147483647", nullptr},
        {74, "2147483647", nullptr},
    };
    std::string const shipped = shippedFile();
    piece_testing::PieceStaticsGuard guard;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry) + " = " + c.value);
        std::string const file = withInteger(shipped, c.entry, c.value);
        std::string const problem = problemOf(file);
        if (c.problem == nullptr) {
            EXPECT_EQ(problem, "");
            continue;
        }
        ASSERT_NE(problem.find(c.problem), std::string::npos) << problem;
        expectOneNoticeAndTheEnd(startWith(file), c.problem);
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
    EXPECT_EQ(canvas->dataFileProblem().length(), 0)
        << static_cast<char const*>(canvas->dataFileProblem());
}

} // namespace
