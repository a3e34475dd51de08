// The loader frame: start-up options, the loader thread over a fixture resources folder, its
// stop checks, its end, and compound image files.
#include "sprite/LoaderFrame.h"

#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/HostUtil.h"
#include "core/ResourceFile.h"
#include "core/TRelease.h"
#include "core/Thread.h"
#include "core/Vector.h"
#include "host/Alert.h"
#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/WindowInput.h"
#include "sprite/GameCanvas.h"
#include "sprite/User.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/Eventually.h"
#include "tests/support/Gate.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/LoopPump.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrownMessage.h"
#include "window/AudioClip.h"
#include "window/CarbonEvent.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using sprite::LoaderFrame;

namespace {

// A 2 x 1 PNG and a 1 x 1 GIF.
std::vector<unsigned char> const kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4,
    0x22, 0x7F, 0x8A, 0x00, 0x00, 0x00, 0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
    0xCF, 0xC0, 0x00, 0x42, 0xFF, 0x01, 0x0F, 0xF9, 0x03, 0xFD, 0x85, 0x11, 0x99, 0x76, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
std::vector<unsigned char> const kGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// Copies the bytes one for one, zero bytes included, so a fixture can be written to a file or
// packed into a compound file as a string.
std::string text(std::vector<unsigned char> const& v) {
    return std::string(v.begin(), v.end());
}

// Writes the number most significant byte first: be32(0x12345678) gives 0x12 0x34 0x56 0x78. A
// negative number wraps through uint32_t, so be32(-1) gives four 0xFF bytes, which the
// negative-length case relies on.
std::string be32(int v) {
    auto u = uint32_t(v);
    return {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}

// A compound image file as the resource tool writes it: the entries keyed, the count and the
// total given unless a case overrides them.
std::string compound(std::vector<std::string> const& entries, std::optional<int> count = {},
                     std::optional<int> total = {}, bool keyed = true) {
    // Each entry is its four-byte length followed by its bytes. Only the bytes are XORed with
    // kCompoundKey when keyed; the length prefix is never keyed.
    std::string body;
    for (std::string const& e : entries) {
        body += be32(int(e.size()));
        for (char c : e)
            body += keyed ? char(c ^ LoaderFrame::kCompoundKey) : c;
    }
    // The header is the entry count and then the total, which by default counts the whole file
    // with its own 8 header bytes. One 3-byte entry gives count 1 and total 8 + 4 + 3 = 15.
    return be32(count.value_or(int(entries.size()))) + be32(total.value_or(int(8 + body.size()))) +
           body;
}

// What an image list holds, one word per entry: "null", "failed", or the size.
std::string describe(window::Image* image) {
    if (!image)
        return "null";
    if (image->loadFailed())
        return "failed";
    return std::to_string(image->getWidth()) + "x" + std::to_string(image->getHeight());
}

// An unloaded clip is reported before its kind is asked. Any kind other than sample or stream
// falls to the default and reads "module".
std::string describe(window::AudioClip* clip) {
    if (!clip)
        return "null";
    if (!clip->isLoaded())
        return "unloaded";
    switch (clip->getKind()) {
    case window::AudioClip::kSample:
        return "sample";
    case window::AudioClip::kStream:
        return "stream";
    default:
        return "module";
    }
}

// Declared ahead because LoaderCanvas::destroy reads its owner's runEnded and loader thread. That
// is why destroy is defined only after TestFrame.
class TestFrame;

// A canvas set up as the game's: InitCanvas reads the data file. Hooks let a test hold the
// loader at its checks.
class LoaderCanvas : public sprite::GameCanvas {
public:
    // The base runs first, then the data file is read at once. This lets a test check
    // dataFileProblem straight after init, before any loader runs.
    void InitCanvas(lang::String const& folder, sprite::User* u, lang::String const& name,
                    int n) override {
        GameCanvas::InitCanvas(folder, u, name, n);
        loadDataFile(folder);
    }
    // The hook runs each time the list is asked for, on whatever thread asks, and before the base
    // answers. A hook that blocks therefore holds the loader before its first image.
    lang::StringArray& getImageList() override {
        if (beforeImages)
            beforeImages();
        return GameCanvas::getImageList();
    }
    // The base is never called: the answer is initGameAnswer. The hook runs first, so a hook that
    // throws leaves no answer at all.
    bool initGame() override {
        if (inInitGame)
            inInitGame();
        return initGameAnswer;
    }
    // Each entry is recorded before the hook and the base run, so imagesSeen and soundsSeen show
    // what was handed over even when the test holds the loader here. Entries may be null, which
    // describe reports as "null".
    void setImages(window::ImageArray& images, lang::ObjectArray& clips) override {
        for (int i = 0; i < images.length(); ++i)
            imagesSeen.push_back(describe(images[i]));
        for (int i = 0; i < clips.length(); ++i)
            soundsSeen.push_back(describe(static_cast<window::AudioClip*>(clips[i])));
        if (inSetImages)
            inSetImages();
        GameCanvas::setImages(images, clips);
    }
    void start() override {
        ++starts;
        GameCanvas::start();
    }
    void quit() override {
        ++quits;
        GameCanvas::quit();
    }
    // Only counts; the base pause is not called.
    void pause() override { ++pauses; }
    void destroy() override;

    // These three let a test raise what the game demands of the data file. The defaults, no
    // images, no integers and the whole int range, make no check fail.
    int neededImages() const override { return needImages; }
    int neededInts() const override { return needInts; }
    IntRange intRange(int) const override { return range; }

    // Empty unless a test sets them. They run on the calling thread, so a hook that blocks holds
    // the loader at that point.
    std::function<void()> beforeImages, inInitGame, inSetImages;
    bool initGameAnswer = true;
    int needImages = 0, needInts = 0;
    IntRange range{INT_MIN, INT_MAX}; // of every integer
    std::vector<std::string> imagesSeen, soundsSeen;
    // Atomic because the loader thread changes them while the test thread reads them.
    std::atomic<int> starts{0}, quits{0}, pauses{0}, destroys{0};
    std::atomic<bool> loaderEndedAtDestroy{false};
    // Set by makeFrame. A canvas made without it, as in the shipped-resources test, counts as
    // having its loader ended at destroy.
    TestFrame* owner = nullptr;
};

class TestFrame : public LoaderFrame {
public:
    // Records whether the hand-over reached the main thread; the load test expects it to.
    void loaded() override {
        ++loadedCalls;
        loadedOnMain = host::MainThread::isCurrent();
        LoaderFrame::loaded();
    }
    // Set only after the base run returns, so it means the loader's body has finished. Tests wait
    // on it after stopping a held loader.
    void run() override {
        LoaderFrame::run();
        runEnded = true;
    }
    // The hook runs before every sound the frame loads, on the loading thread.
    window::AudioClip* loadAudio(lang::String const& name, unsigned char sample) override {
        if (beforeSound)
            beforeSound();
        return LoaderFrame::loadAudio(name, sample);
    }

    std::function<void()> beforeSound;
    std::atomic<int> loadedCalls{0};
    std::atomic<bool> loadedOnMain{false};
    std::atomic<bool> runEnded{false};
};

void LoaderCanvas::destroy() {
    ++destroys;
    // True when there is no owner, the owner's run has finished, or the frame no longer holds a
    // loader thread. The quit test uses this to see that the loader ended before the canvas was
    // torn down.
    loaderEndedAtDestroy = !owner || owner->runEnded.load() || !owner->getLoaderThread();
    GameCanvas::destroy();
}

// A resources folder with pictures, sounds, a compound file and store items; options in a
// temporary folder.
class LoaderFrameTest : public testing::Test {
protected:
    // Clears any quit request left by an earlier test before the resources are written. m_tmp,
    // m_config and m_store are already built when this body runs.
    LoaderFrameTest() {
        host::EventLoop::resetQuit();
        writeResources();
        lang::setResourceDLL("Jigsaw.dll");
    }
    // Frames are destroyed first, then posted work is pumped, then canvases are released before
    // frames. The main queue is served once more and the quit flag cleared so the next test starts
    // fresh.
    ~LoaderFrameTest() override {
        for (auto& f : m_frames)
            f->destroy();
        tess_test::pump();
        m_canvases.clear();
        m_frames.clear();
        host::MainQueue::instance().serve();
        host::EventLoop::resetQuit();
    }

    void writeResources() {
        m_tmp.write("res/a.png", text(kPng));
        m_tmp.write("res/last.png", text(kGif));
        m_tmp.write("res/pic.png", text(kPng));
        m_tmp.write("res/pack.bin", compound({text(kPng), "", text(kGif)}));
        m_tmp.write("res/named/FILE/itempic", text(kGif));
        m_tmp.write("res/named/FILE/W", text(kGif));
        m_tmp.write("res/named/FILE/X", text(kPng));
        // x.png and x.wav sit outside res. A name that climbed out of the base folder would find a
        // real file, so a failed load shows the climb was refused.
        m_tmp.write("x.png", text(kPng));
        std::string const wav = text(testing_sound::makeWav(testing_sound::ramp(64, 10), 1, 22050));
        for (char const* name :
             {"res/named/FILE/click", "res/music.wav", "res/a:b.wav", "res/x.wav", "x.wav"})
            m_tmp.write(name, wav);
        m_tmp.write("res/tune.mod", text(testing_sound::makeModule()));
        // Six image names: a.png, an empty name, a missing file, the compound "*pack.bin", the
        // store item "+itempic" and last.png. The compound expands to its three entries, so eight
        // images arrive. Nine sound names follow, then one integer, 5, then a last line reading 0.
        m_tmp.write("res/game.dat", "6 \"a.png\" \"\" \"missing.png\" \"*pack.bin\" \"+itempic\" "
                                    "\"last.png\"\r\n"
                                    "9 \"+click\" \"*music.wav\" \"tune.mod\" \"*tune.mod\" "
                                    "\"a/b.wav\" \"a\\b.wav\" \"/x.wav\" \"../x.wav\" \"\"\r\n"
                                    "1 5\r\n0\r\n");
    }

    // A frame and its canvas pane, made as the game's create does, with sound started on the
    // dummy output.
    std::pair<TestFrame*, LoaderCanvas*> makeFrame() {
        // The frame has no parent and the canvas is its child. The fixture keeps both refs, so the
        // raw pointers returned stay valid until the fixture ends.
        auto frame = lang::adoptRef(new TestFrame);
        frame->create(nullptr, util::RectangleNM(0, 0, 160, 120));
        auto canvas = lang::adoptRef(new LoaderCanvas);
        canvas->create(frame.get(), util::RectangleNM(0, 0, 160, 120));
        canvas->owner = frame.get();
        // Passes the mix size and the alternative flag through unchanged.
        frame->setSoundInitializer([](int mix, unsigned char alternative) {
            return window::AudioClip::initialize(nullptr, mix, alternative);
        });
        m_frames.push_back(frame);
        m_canvases.push_back(canvas);
        return {frame.get(), canvas.get()};
    }

    // Starts a frame whose data file was found wanting: the program ends without starting the
    // game or loading its images, after one message, whose text is answered ("" without one).
    std::string startEndsWithOneMessage(TestFrame& frame, LoaderCanvas& canvas) {
        // If the loop never quits, the failure is added and "" returned, so the caller's own
        // checks still run. The message text is returned only when there is exactly one.
        frame.start();
        if (!tess_test::pumpUntil([] { return host::EventLoop::quitRequested(); })) {
            ADD_FAILURE() << "the program did not end";
            return "";
        }
        EXPECT_EQ(canvas.starts, 0);
        EXPECT_TRUE(canvas.imagesSeen.empty());
        EXPECT_EQ(m_alerts.alerts.size(), 1u);
        return m_alerts.alerts.size() == 1 ? m_alerts.alerts[0].message : "";
    }

    TempFolder m_tmp;
    // Options go to a cfg folder inside the temporary folder. This member is declared after m_tmp
    // because it uses m_tmp's path.
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_tmp.path("cfg").c_str()};
    // Store items and plain names both resolve under res, which init reports as the base folder.
    ScopedResourceStore m_store{m_tmp.path("res")};
    AlertRecorder m_alerts;
    std::vector<lang::Ref<TestFrame>> m_frames;
    std::vector<lang::Ref<LoaderCanvas>> m_canvases;
};

TEST_F(LoaderFrameTest, LoadsImagesAndSoundsInListOrder) {
    auto made = makeFrame();
    TestFrame* frame = made.first;
    LoaderCanvas* canvas = made.second;
    frame->init(canvas, "game.dat", "Jigsaw");
    EXPECT_EQ(std::string(static_cast<char const*>(frame->getBaseFolder())), m_tmp.path("res"));
    EXPECT_TRUE(frame->getNeedsLoad());
    frame->start();
    // Waits for the loaded hand-over rather than for the loader, because starting the game comes
    // after it.
    ASSERT_TRUE(tess_test::pumpUntil([&] { return frame->loadedCalls.load() == 1; }));

    // a.png 2x1, empty name null, missing.png failed, pack.bin's three entries 2x1, null and 1x1,
    // then itempic and last.png 1x1 each.
    EXPECT_EQ(canvas->imagesSeen, (std::vector<std::string>{"2x1", "null", "failed", "2x1", "null",
                                                            "1x1", "1x1", "1x1"}));
    // "+click" is a sample and "*music.wav" a stream. A module stays a module with or without "*".
    // Both spellings a/b and a\b load as samples, though the only such wav written is a:b.wav.
    // "../x.wav" leaves the base folder and stays unloaded, and the empty name gives null.
    EXPECT_EQ(canvas->soundsSeen,
              (std::vector<std::string>{"sample", "stream", "module", "module", "sample", "sample",
                                        "sample", "unloaded", "null"}));
    EXPECT_EQ(canvas->starts, 1);
    EXPECT_TRUE(canvas->isStarted());
    EXPECT_TRUE(frame->loadedOnMain);
    EXPECT_TRUE(canvas->visible());
    // An extra pump checks that loaded is not delivered a second time.
    tess_test::pump();
    EXPECT_EQ(frame->loadedCalls, 1);
    EXPECT_TRUE(m_alerts.alerts.empty());
}

// The player learns once, in the game's own message after the window is up, that what changes
// now will not be kept; a store that keeps everything says nothing.
TEST_F(LoaderFrameTest, APlayerIsToldOnceWhenProgressCannotBeKept) {
    enum Store { kKeeps, kReadOnly, kNoFolder };
    struct Case {
        char const* what;
        Store store;
        char const* says;
    } const cases[] = {
        {"a store that keeps everything", kKeeps, nullptr},
        {"a store that cannot be written", kReadOnly, "cannot be written"},
        {"no folder for the store", kNoFolder, "cannot be made"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder config;
        ScopedEnv home("XDG_CONFIG_HOME", config.path("cfg").c_str());
        std::optional<ReadOnlyFolder> readOnly;
        if (c.store == kReadOnly) {
            {
                auto user = lang::adoptRef(new sprite::User);
                user->loadOptions("Jigsaw");
                user->setIntOption("BACKGROUND", 9);
            }
            readOnly.emplace(config.path("cfg/tessaloon"));
            // The case is skipped, not failed, when the folder stays writable; the reason is
            // given.
            if (std::string why = readOnly->stillWritable(); !why.empty())
                GTEST_SKIP() << "no read-only folder can be made here: " << why;
        } else if (c.store == kNoFolder) {
            // A plain file named cfg stands where the configuration folder would be made, so no
            // store folder can be created.
            config.write("cfg", "a file where the configuration folder should be");
        }
        // The set-up's stderr is captured and dropped so it does not reach the test output.
        testing::internal::CaptureStderr();
        auto made = makeFrame();
        made.first->init(made.second, "game.dat", "Jigsaw");
        testing::internal::GetCapturedStderr();
        // The message is only posted during init. The two pumps let the loop show it.
        EXPECT_TRUE(m_alerts.alerts.empty()) << "posted, not shown during the set-up";
        tess_test::pump();
        tess_test::pump();
        if (!c.says) {
            EXPECT_TRUE(m_alerts.alerts.empty());
            continue;
        }
        ASSERT_EQ(m_alerts.alerts.size(), 1u);
        EXPECT_EQ(m_alerts.alerts[0].title, "Tessaloon");
        EXPECT_NE(m_alerts.alerts[0].message.find(c.says), std::string::npos)
            << m_alerts.alerts[0].message;
        if (c.store == kReadOnly) {
            // The store cannot be written but can still be read, so the earlier value comes back
            // instead of the default 4.
            EXPECT_EQ(made.first->getUser()->getIntOption("BACKGROUND", 4), 9) << "as stored";
        }
        m_alerts.alerts.clear();
    }
}

// With no option, or one naming a missing file or a file outside res, "@W" falls back to the store
// item W. "+X" names store item X, and pic.png resolves to its full path under res.
TEST_F(LoaderFrameTest, OptionImageFallsBackToTheStoreItem) {
    auto made = makeFrame();
    TestFrame* frame = made.first;
    LoaderCanvas* canvas = made.second;
    frame->init(canvas, "game.dat", "Jigsaw");
    struct Case {
        char const* option; // null: none stored
        std::string source;
    } const cases[] = {
        {nullptr, "+W"},       {"+X", "+X"},       {"pic.png", m_tmp.path("res/pic.png")},
        {"nothere.png", "+W"}, {"../x.png", "+W"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "(none)");
        if (c.option)
            frame->getUser()->setStringOption("W", c.option);
        else
            frame->getUser()->deleteOption("W");
        // TRelease releases each image at the end of its iteration.
        lang::TRelease<window::Image> image(frame->loadImage("@W"));
        EXPECT_TRUE(image->valid());
        EXPECT_EQ(std::string(static_cast<char const*>(image->getImageSource())), c.source);
    }
}

TEST_F(LoaderFrameTest, NamesThatLeaveTheBaseFolderLoadNothing) {
    auto made = makeFrame();
    TestFrame* frame = made.first;
    LoaderCanvas* canvas = made.second;
    frame->init(canvas, "game.dat", "Jigsaw");
    for (char const* name : {"../x.png", "a/../../x.png"}) {
        lang::TRelease<window::Image> image(frame->loadImage(name));
        EXPECT_TRUE(image->loadFailed()) << name;
    }
    lang::String withNul("a.png");
    // Index 1 is the dot, so the name becomes 'a', NUL, "png". The embedded NUL must not cut the
    // name short into some other file.
    withNul.setCharAt(1, '\0');
    lang::TRelease<window::Image> image(frame->loadImage(withNul));
    EXPECT_TRUE(image->loadFailed());
    // Starts the dummy sound output, which the sound loads need.
    ASSERT_TRUE(window::AudioClip::initialize(nullptr, -1, 0));
    lang::TRelease<window::AudioClip> clip(frame->loadAudio("../x.wav", 1));
    EXPECT_FALSE(clip->isLoaded());
    // A leading slash stays inside the base folder: res/x.wav is loaded.
    lang::TRelease<window::AudioClip> inside(frame->loadAudio("/x.wav", 1));
    EXPECT_TRUE(inside->isLoaded());
}

TEST_F(LoaderFrameTest, StopAtEachCheckStartsNothing) {
    struct Case {
        char const* where;
        // Each case installs the same blocking hook at a different place in the load.
        std::function<void(TestFrame&, LoaderCanvas&, std::function<void()>)> hold;
    } const cases[] = {
        {"before an image",
         [](TestFrame&, LoaderCanvas& c, std::function<void()> h) { c.beforeImages = h; }},
        {"in initGame",
         [](TestFrame&, LoaderCanvas& c, std::function<void()> h) { c.inInitGame = h; }},
        {"before a sound",
         [](TestFrame& f, LoaderCanvas&, std::function<void()> h) { f.beforeSound = h; }},
        {"in setImages",
         [](TestFrame&, LoaderCanvas& c, std::function<void()> h) { c.inSetImages = h; }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.where);
        auto made = makeFrame();
        TestFrame* frame = made.first;
        LoaderCanvas* canvas = made.second;
        frame->init(canvas, "game.dat", "Jigsaw");
        // Shared because the hook, kept by the frame or canvas past this iteration, holds its own
        // copies of both gates.
        auto reached = std::make_shared<tess_test::Gate>();
        auto release = std::make_shared<tess_test::Gate>();
        c.hold(*frame, *canvas, [reached, release] {
            reached->open();
            release->pass();
        });
        frame->start();
        ASSERT_TRUE(reached->pass());
        // stop comes while the loader is held at the check. After release, the loader must end
        // without starting the game or delivering loaded.
        frame->stop();
        release->open();
        ASSERT_TRUE(tess_test::eventually([&] { return frame->runEnded.load(); }));
        tess_test::pump();
        EXPECT_EQ(canvas->starts, 0);
        EXPECT_FALSE(canvas->isStarted());
        EXPECT_EQ(frame->loadedCalls, 0);
    }
}

TEST_F(LoaderFrameTest, QuitFromAnotherThreadWhileLoadingEndsTheLoaderFirst) {
    auto made = makeFrame();
    TestFrame* frame = made.first;
    LoaderCanvas* canvas = made.second;
    frame->init(canvas, "game.dat", "Jigsaw");
    tess_test::Gate reached, release;
    // The gates are locals held by reference; the hook is reached once, while the test is still
    // waiting on them.
    canvas->inInitGame = [&] {
        reached.open();
        release.pass();
    };
    frame->start();
    ASSERT_TRUE(reached.pass());
    // The quit runs on a separate thread and is joined at once. Its effects, quitting and
    // NORMALEXIT 1, are in place before the loader is released.
    std::thread([frame = frame] { frame->quit(); }).join();
    EXPECT_TRUE(frame->isQuitting());
    EXPECT_EQ(frame->getUser()->getIntOption("NORMALEXIT", -1), 1);
    release.open();
    // The loop ends only after the held loader has been let go. By then the canvas must have been
    // destroyed once and the frame must hold no loader thread.
    ASSERT_TRUE(tess_test::pumpUntil([] { return host::EventLoop::quitRequested(); }));
    EXPECT_EQ(canvas->destroys, 1);
    EXPECT_TRUE(canvas->loaderEndedAtDestroy);
    EXPECT_EQ(frame->getLoaderThread(), nullptr);

    // Both take effect once: the game saves once.
    frame->quit();
    frame->destroy();
    tess_test::pump();
    EXPECT_EQ(canvas->destroys, 1);
    // A start after destroy makes no new loader thread.
    frame->start();
    EXPECT_EQ(frame->getLoaderThread(), nullptr) << "no start after destroy";
}

TEST_F(LoaderFrameTest, FailedLoadShowsOneMessageAndEndsTheLoop) {
    // No image names, then one sound, one integer and the trailing 0. The file reads but has no
    // images.
    m_tmp.write("res/noimages.dat", "0 1 \"+click\" 1 5 0");
    struct Case {
        char const* what;
        char const* dataName;
        bool initGame;
        char const* messageStart;
    } const cases[] = {
        {"missing data file", "nothere.dat", true, "The game data file "},
        {"no image names", "noimages.dat", true, "The game data file "},
        {"initGame answers false", "game.dat", false, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        m_alerts.alerts.clear();
        host::EventLoop::resetQuit();
        auto made = makeFrame();
        TestFrame* frame = made.first;
        LoaderCanvas* canvas = made.second;
        canvas->initGameAnswer = c.initGame;
        frame->init(canvas, c.dataName, "Jigsaw");
        frame->start();
        ASSERT_TRUE(tess_test::pumpUntil([] { return host::EventLoop::quitRequested(); }));
        ASSERT_EQ(m_alerts.alerts.size(), 1u);
        EXPECT_EQ(m_alerts.alerts[0].title, "Quarnvale Error");
        EXPECT_EQ(m_alerts.alerts[0].message.rfind(c.messageStart, 0), 0u);
        EXPECT_EQ(canvas->starts, 0);
        EXPECT_EQ(frame->loadedCalls, 0);
        EXPECT_EQ(frame->getUser()->getIntOption("NORMALEXIT", -1), 1);
        EXPECT_TRUE(frame->loadFailed());
    }
}

// A game that indexes more entries than the data file gives is not started: the names are
// counted as the file is read, a compound file's images once they are loaded, and the one message
// names the file.
TEST_F(LoaderFrameTest, ListsShorterThanTheGameNeedsEndTheLoadWithOneMessage) {
    // Two image names where the case needs three. packed.dat names one compound file, whose three
    // entries are known only after loading, so the fourth needed is missed at load time, not at
    // read.
    m_tmp.write("res/plain.dat", "2 \"a.png\" \"pic.png\" 0 1 5 0");
    m_tmp.write("res/packed.dat", "1 \"pack.bin\" 0 1 5 0");
    struct Case {
        char const* what;
        char const* dataName;
        int needImages, needInts;
        bool foundAtRead;
    } const cases[] = {
        {"image names", "plain.dat", 3, 0, true},
        {"integers", "game.dat", 0, 2, true},
        {"images of a compound file", "packed.dat", 4, 0, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        m_alerts.alerts.clear();
        host::EventLoop::resetQuit();
        auto made = makeFrame();
        TestFrame* frame = made.first;
        LoaderCanvas* canvas = made.second;
        canvas->needImages = c.needImages;
        canvas->needInts = c.needInts;
        frame->init(canvas, c.dataName, "Jigsaw");
        EXPECT_EQ(canvas->dataFileProblem().length() > 0, c.foundAtRead);
        EXPECT_TRUE(m_alerts.alerts.empty()) << "the loader tells it";
        std::string const message = startEndsWithOneMessage(*frame, *canvas);
        ASSERT_EQ(m_alerts.alerts.size(), 1u);
        EXPECT_EQ(m_alerts.alerts[0].title, "Quarnvale Error");
        EXPECT_NE(message.find(m_tmp.path(std::string("res/") + c.dataName)), std::string::npos)
            << message;
    }
}

// The game says which values it takes for each integer, both ends included: one outside ends the
// load as a short list does, with one message that names the file and the integer.
TEST_F(LoaderFrameTest, AnIntegerOutsideWhatTheGameTakesEndsTheLoadWithOneMessage) {
    struct Case {
        int low, high;
        bool taken; // game.dat's one integer is 5
    } const cases[] = {{5, 5, true}, {-3, 5, true}, {6, 9, false}, {0, 4, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " to " + std::to_string(c.high));
        m_alerts.alerts.clear();
        host::EventLoop::resetQuit();
        auto [frame, canvas] = makeFrame();
        canvas->range = {c.low, c.high};
        frame->init(canvas, "game.dat", "Jigsaw");
        std::string const problem = static_cast<char const*>(canvas->dataFileProblem());
        if (c.taken) {
            EXPECT_EQ(problem, "");
            continue;
        }
        EXPECT_EQ(problem, "The game data file " + m_tmp.path("res/game.dat") +
                               " holds 5 as integer 0, where the game takes " +
                               std::to_string(c.low) + " to " + std::to_string(c.high) +
                               "; it is damaged or belongs to another version. Installing the "
                               "game again mends it.");
        EXPECT_TRUE(m_alerts.alerts.empty()) << "the loader tells it";
        // The alert shows exactly the problem found when the file was read.
        EXPECT_EQ(startEndsWithOneMessage(*frame, *canvas), problem);
    }
}

// A load that breaks off leaves the game half built: the player is told, and the program ends
// without starting it.
TEST_F(LoaderFrameTest, ExceptionWhileLoadingTellsThePlayerAndEndsWithoutStarting) {
    for (bool standard : {false, true}) {
        SCOPED_TRACE(standard ? "std::exception" : "lang::Exception");
        m_alerts.alerts.clear();
        host::EventLoop::resetQuit();
        auto made = makeFrame();
        TestFrame* frame = made.first;
        LoaderCanvas* canvas = made.second;
        frame->init(canvas, "game.dat", "Jigsaw");
        // A lang::Exception is thrown as a pointer; both kinds must end in the same single
        // message.
        canvas->inInitGame = [standard = standard] {
            if (standard)
                throw std::runtime_error("broken");
            throw new lang::Exception("broken");
        };
        frame->start();
        ASSERT_TRUE(tess_test::pumpUntil([] { return host::EventLoop::quitRequested(); }));
        EXPECT_TRUE(frame->runEnded.load());
        EXPECT_EQ(canvas->starts, 0);
        EXPECT_EQ(frame->loadedCalls, 0);
        EXPECT_TRUE(canvas->imagesSeen.empty()) << "no hand-over after the exception";
        ASSERT_EQ(m_alerts.alerts.size(), 1u);
        EXPECT_EQ(m_alerts.alerts[0].title, "Quarnvale Error");
        EXPECT_NE(m_alerts.alerts[0].message.find("broken"), std::string::npos);
        EXPECT_EQ(frame->getUser()->getIntOption("NORMALEXIT", -1), 1);
        EXPECT_TRUE(frame->loadFailed());
    }
}

// The sound output's starts and the event loop's waits, in order.
std::vector<std::string> gSoundLog;

TEST_F(LoaderFrameTest, SoundInitRetriesAfterAWaitThenTriesTheAlternative) {
    auto made = makeFrame();
    TestFrame* frame = made.first;
    LoaderCanvas* canvas = made.second;
    frame->init(canvas, "game.dat", "Jigsaw");
    frame->getUser()->setIntOption("MIXBUFFER", 512);
    // Waits are recorded instead of run, so the 3000 ms pause costs nothing.
    SetEventLoopRunnerForTesting(
        [](int64_t ms) { gSoundLog.push_back("wait " + std::to_string(ms)); });
    int failures = 0;
    // failures-- <= 0 fails while the count is still positive. With 1: the first try fails, a
    // wait, then the retry succeeds. With 3: the try, the retry and the alternative all fail, so
    // the answer is false.
    frame->setSoundInitializer([&failures](int mix, unsigned char alternative) {
        gSoundLog.push_back(std::to_string(mix) + "," + std::to_string(alternative));
        return failures-- <= 0;
    });
    struct Case {
        int failures;
        std::vector<std::string> log;
        bool answer;
    } const cases[] = {
        {0, {"512,0"}, true},
        {1, {"512,0", "wait 3000", "512,0"}, true},
        {3, {"512,0", "wait 3000", "512,0", "512,1"}, false},
    };
    for (auto const& c : cases) {
        gSoundLog.clear();
        failures = c.failures;
        EXPECT_EQ(frame->soundInit(), c.answer) << c.failures;
        EXPECT_EQ(gSoundLog, c.log) << c.failures;
    }
    // Restores the real runner for later tests.
    SetEventLoopRunnerForTesting(nullptr);
}

TEST_F(LoaderFrameTest, QuitCommandAndCloseBoxReachTheCanvasAndCollapsePauses) {
    auto made = makeFrame();
    TestFrame* frame = made.first;
    LoaderCanvas* canvas = made.second;
    frame->init(canvas, "game.dat", "Jigsaw");
    // Sends one input of the given kind straight to the frame, as the host would.
    auto send = [frame = frame](host::WindowInput::Kind kind) {
        host::WindowInput in;
        in.kind = kind;
        frame->hostInput(in);
    };
    // The quit command and the close box both reach the canvas's quit. Minimising pauses it, and
    // pause only counts here.
    send(host::WindowInput::kQuit);
    EXPECT_EQ(canvas->quits, 1);
    send(host::WindowInput::kCloseBox);
    EXPECT_EQ(canvas->quits, 2);
    EXPECT_TRUE(frame->isQuitting());
    send(host::WindowInput::kMinimised);
    EXPECT_EQ(canvas->pauses, 1);
}

TEST_F(LoaderFrameTest, CloseBoxOfAFrameWithoutCanvasQuits) {
    // No init is done, so there is no canvas. The close must still quit and end the loop.
    TestFrame* frame = makeFrame().first;
    frame->close();
    EXPECT_TRUE(frame->isQuitting());
    ASSERT_TRUE(tess_test::pumpUntil([] { return host::EventLoop::quitRequested(); }));
}

// ---- the start-up options

TEST_F(LoaderFrameTest, FullScreenByDepthAndTheLastRunsEnd) {
    struct Case {
        int depth;
        int fullScreen; // stored before; -1: none
        int normalExit; // stored before; -1: none
        bool zoom;
        int fullScreenAfter; // -1: none
    } const cases[] = {
        {24, -1, -1, true, -1}, {32, -1, -1, false, -1}, {16, -1, -1, false, -1},
        {15, 1, 1, true, 1},    {8, -1, -1, true, -1},   {8, 0, 1, true, 0},
        {30, -1, -1, true, -1}, {24, -1, 0, false, 0},   {32, 1, 0, false, 0},
        {8, -1, 0, false, 0},   {32, 2, 1, false, 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.fullScreen << " " << c.normalExit);
        // Each case starts with no stored options at all.
        std::filesystem::remove_all(m_tmp.path("cfg"));
        auto user = lang::adoptRef(new sprite::User);
        user->loadOptions("Jigsaw");
        if (c.fullScreen >= 0)
            user->setIntOption("FULLSCREEN", c.fullScreen);
        if (c.normalExit >= 0)
            user->setIntOption("NORMALEXIT", c.normalExit);
        // Nothing stored: 24, 15, 8 and 30 zoom, while 32 and 16 do not. Whenever NORMALEXIT was
        // stored 0, there is no zoom and FULLSCREEN is stored 0. A stored FULLSCREEN of 2 gives no
        // zoom at 32 and is kept.
        EXPECT_EQ(LoaderFrame::decideFullScreen(c.depth, *user), c.zoom);
        EXPECT_EQ(user->getIntOption("FULLSCREEN", -1), c.fullScreenAfter);
        // After every case NORMALEXIT reads 0, so the run counts as not ended normally until quit
        // sets it to 1.
        EXPECT_EQ(user->getIntOption("NORMALEXIT", -1), 0);
    }
    std::filesystem::remove_all(m_tmp.path("cfg"));
    // With this store item present and no options file, 24 bits, which zooms with nothing stored,
    // no longer zooms.
    m_tmp.write("res/named/RegI/FULLSCREEN", std::string(4, '\0'));
    auto user = lang::adoptRef(new sprite::User);
    user->loadOptions("Jigsaw");
    EXPECT_FALSE(LoaderFrame::decideFullScreen(24, *user));
}

TEST_F(LoaderFrameTest, QuitLeavesNormalExitOne) {
    auto made = makeFrame();
    TestFrame* frame = made.first;
    LoaderCanvas* canvas = made.second;
    frame->init(canvas, "game.dat", "Jigsaw");
    // init leaves NORMALEXIT at 0; quit sets it to 1.
    EXPECT_EQ(frame->getUser()->getIntOption("NORMALEXIT", -1), 0);
    frame->quit();
    EXPECT_EQ(frame->getUser()->getIntOption("NORMALEXIT", -1), 1);
}

// ---- compound image files

TEST(CompoundFile, TableOfFiles) {
    std::string const png = text(kPng), gif = text(kGif);
    std::string const two = compound({gif, gif});
    struct Case {
        char const* what;
        std::string bytes;
        std::vector<std::string> added;
    } const cases[] = {
        {"png, empty, gif", compound({png, "", gif}), {"2x1", "null", "1x1"}},
        {"total below 4N", compound({gif, gif, gif}, 3, 11), {}},
        {"no entries", compound({}, 0), {}},
        {"total above the limit", compound({gif}, 1, 10000001), {}},
        {"a length beyond the total", compound({gif}, 1, 20), {}},
        {"a negative length", be32(1) + be32(100) + be32(-1) + std::string(88, 'x'), {}},
        {"seven bytes", compound({gif}).substr(0, 7), {}},
        {"second entry cut short", two.substr(0, two.size() - 5), {"1x1"}},
        {"the header alone", compound({gif}).substr(0, 8), {}},
        {"an entry not keyed", compound({gif}, {}, {}, false), {"failed"}},
        {"empty", "", {}},
        // 20 bytes held 10 MB: the entry's whole declared length before any of its data.
        {"an entry that declares 9999980 bytes and holds 8",
         be32(1) + be32(LoaderFrame::kMaxCompoundSize - 1) + be32(9999980) + "GIF89a..",
         {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        lang::TRelease<io::ByteArrayInputStream> in(new io::ByteArrayInputStream(
            reinterpret_cast<unsigned char const*>(c.bytes.data()), int(c.bytes.size())));
        util::Vector out;
        tess_test::HeapPeak heap;
        // The reader may throw on bad input; the pointer is released, and only what was added
        // before is checked.
        try {
            LoaderFrame::readCompound(*in, out, [] { return false; });
        } catch (lang::Exception* e) {
            lang::TRelease<lang::Exception> held(e);
        }
        // No file of the table holds more than a few hundred bytes.
        EXPECT_LE(heap.bytes(), size_t(1) << 20);
        std::vector<std::string> added;
        for (int i = 0; i < out.size(); ++i)
            added.push_back(describe(static_cast<window::Image*>(out.elementAt(i))));
        EXPECT_EQ(added, c.added);
    }
}

TEST(CompoundFile, StopsBeforeAnEntryOnceStopped) {
    std::string const bytes = compound({text(kGif), text(kGif), text(kGif)});
    lang::TRelease<io::ByteArrayInputStream> in(new io::ByteArrayInputStream(
        reinterpret_cast<unsigned char const*>(bytes.data()), int(bytes.size())));
    util::Vector out;
    int asked = 0;
    // The stop check is asked before each entry: the first answer is false, the second true, so
    // exactly one entry is read.
    LoaderFrame::readCompound(*in, out, [&] { return ++asked > 1; });
    EXPECT_EQ(out.size(), 1);
}

TEST(CompoundFile, ReadIntFailsAtTheEnd) {
    unsigned char const bytes[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF};
    lang::TRelease<io::ByteArrayInputStream> in(new io::ByteArrayInputStream(bytes, 7));
    // Four bytes are read most significant first.
    EXPECT_EQ(LoaderFrame::readInt(*in), 0x12345678);
    // Only three bytes remain, too few for an int, so the read throws.
    EXPECT_NE(thrownMessage([&] { LoaderFrame::readInt(*in); }), "");
}

TEST_F(LoaderFrameTest, MissingCompoundFileAddsNothing) {
    auto made = makeFrame();
    TestFrame* frame = made.first;
    LoaderCanvas* canvas = made.second;
    frame->init(canvas, "game.dat", "Jigsaw");
    util::Vector out;
    frame->loadCompound("nothere.bin", out);
    // ../res/pack.bin leads back to a real file inside res, yet it still adds nothing: a name that
    // climbs out of the base folder is refused however it ends.
    frame->loadCompound("../res/pack.bin", out);
    EXPECT_EQ(out.size(), 0);
}

// ---- the shipped resources

TEST(ShippedResources, EveryImageAndSoundLoadsThroughTheLoader) {
    TempFolder tmp;
    ScopedEnv config("XDG_CONFIG_HOME", tmp.path("cfg").c_str());
    // Uses the shipped resources instead of the fixture. The frame is only initialised, never
    // created as a window.
    ScopedResourceStore store(TESS_RESOURCES_DIR);
    lang::setResourceDLL("Jigsaw.dll");
    AlertRecorder alerts;
    auto frame = lang::adoptRef(new TestFrame);
    auto canvas = lang::adoptRef(new LoaderCanvas);
    frame->init(canvas.get(), "+datfile", "Jigsaw");
    EXPECT_TRUE(alerts.alerts.empty());
    lang::StringArray& images = canvas->getImageList();
    lang::StringArray& sounds = canvas->getSoundList();
    // The shipped data file names 98 images and 9 sounds. Each image name must yield exactly one
    // valid image.
    ASSERT_EQ(images.length(), 98);
    ASSERT_EQ(sounds.length(), 9);
    for (int i = 0; i < images.length(); ++i) {
        util::Vector out;
        frame->loadImages(*images.at(i), out);
        ASSERT_EQ(out.size(), 1) << i;
        auto* image = static_cast<window::Image*>(out.elementAt(0));
        EXPECT_TRUE(image && image->valid()) << i << " " << static_cast<char const*>(*images.at(i));
    }
    ASSERT_TRUE(window::AudioClip::initialize(nullptr, -1, 0));
    for (int i = 0; i < sounds.length(); ++i) {
        lang::TRelease<window::AudioClip> clip(frame->loadAudio(*sounds.at(i), 1));
        EXPECT_TRUE(clip->isLoaded()) << i << " " << static_cast<char const*>(*sounds.at(i));
    }
    // Destroyed here because no fixture owns this frame; the quit flag is cleared for the tests
    // that follow.
    frame->destroy();
    host::EventLoop::resetQuit();
}

} // namespace
