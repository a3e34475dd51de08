// The canvas lock keeps the disk off its holder: it marks the thread that holds it, the options
// store and the folder listing refuse to run on a marked thread in debug builds, and work asked
// for under the lock (afterCanvasLock, storeIntOption) runs once the outermost hold ends.
// Integer and string options are read from memory, so their holder may read them.

#include "core/ByteArray.h"
#include "core/Ref.h"
#include "core/StringArray.h"
#include "host/BlockingCheck.h"
#include "host/Folders.h"
#include "host/FontFace.h"
#include "host/OptionsDatabase.h"
#include "host/RegularFile.h"
#include "sprite/CanvasLock.h"
#include "sprite/GameCanvas.h"
#include "sprite/User.h"
#include "tests/sprite/CanvasFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using canvas_test::CanvasHarness;

namespace {

// A store whose file is in a temporary folder.
class CanvasLockDisk : public testing::Test {
protected:
    CanvasLockDisk() { store->loadOptions("Jigsaw"); }

    sprite::GameCanvas& canvas() { return h.canvas(); }

    TempFolder tmp;
    ScopedEnv config{"XDG_CONFIG_HOME", tmp.path("cfg").c_str()};
    lang::Ref<sprite::User> store = lang::adoptRef(new sprite::User);
    CanvasHarness h;
};

TEST_F(CanvasLockDisk, TheLockMarksItsHolderAloneForItsOutermostHold) {
    EXPECT_TRUE(host::BlockingCheck::isAllowed());
    {
        sprite::CanvasLock outer(canvas());
        {
            sprite::CanvasLock inner(canvas());
            EXPECT_FALSE(host::BlockingCheck::isAllowed());
        }
        EXPECT_FALSE(host::BlockingCheck::isAllowed()) << "still held";
        bool otherAllowed = false;
        std::thread([&] { otherAllowed = host::BlockingCheck::isAllowed(); }).join();
        EXPECT_TRUE(otherAllowed) << "another thread is not marked";
    }
    EXPECT_TRUE(host::BlockingCheck::isAllowed());
}

TEST_F(CanvasLockDisk, WorkAskedForUnderTheLockRunsInOrderOnceTheOutermostHoldEnds) {
    std::vector<std::string> ran;
    auto note = [&](std::string what) {
        return [&ran, what, this] {
            EXPECT_FALSE(canvas().holdsCanvasLock()) << what;
            EXPECT_TRUE(host::BlockingCheck::isAllowed()) << what;
            ran.push_back(what);
        };
    };
    canvas().afterCanvasLock(note("without the lock"));
    EXPECT_EQ(ran, std::vector<std::string>{"without the lock"}) << "at once";
    ran.clear();
    {
        sprite::CanvasLock outer(canvas());
        {
            sprite::CanvasLock inner(canvas());
            canvas().afterCanvasLock(note("first"));
        }
        // Work that takes the lock again and asks for more gets it after its own hold.
        canvas().afterCanvasLock([&] {
            sprite::CanvasLock again(canvas());
            canvas().afterCanvasLock(note("asked by the second"));
            ran.push_back("second");
        });
        EXPECT_TRUE(ran.empty()) << "nothing while the lock is held";
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "asked by the second"}));
}

TEST_F(CanvasLockDisk, AnOptionStoredUnderTheLockIsWrittenOnceItIsLetGo) {
    uint64_t const before = store->getCommitCount();
    {
        sprite::CanvasLock lock(canvas());
        canvas().storeIntOption(store.get(), "PIECES", 7);
        canvas().storeIntOption(nullptr, "PIECES", 9);
        EXPECT_EQ(store->getCommitCount(), before) << "no commit under the lock";
    }
    EXPECT_EQ(store->getIntOption("PIECES", -1), 7);
    EXPECT_EQ(store->getCommitCount(), before + 1);
}

// A store whose database a test can hold in a transaction, as another thread's batch of writes
// does (the high scores, a store once the lock is let go).
class StoreWithDatabase : public sprite::User {
public:
    using User::domain;
};

TEST_F(CanvasLockDisk, OptionsAreReadUnderTheLockWhileAnotherThreadHoldsTheStoreInABatch) {
    auto user = lang::adoptRef(new StoreWithDatabase);
    user->loadOptions("Jigsaw");
    user->setIntOption("PIECES", 120);
    user->setStringOption("NAME", "Ada");
    std::latch batchOpen(1);
    std::latch batchMayEnd(1);
    std::thread batchThread([&] {
        host::OptionsDatabase::Batch batch(*user->domain());
        user->domain()->setInt("PIECES", 7);
        batchOpen.count_down();
        batchMayEnd.wait();
    });
    batchOpen.wait();
    auto read = std::async(std::launch::async, [&] {
        sprite::CanvasLock lock(canvas());
        return std::make_pair(user->getIntOption("PIECES", 5),
                              std::string(user->getStringOption("NAME", "")));
    });
    bool const answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    batchMayEnd.count_down();
    batchThread.join();
    EXPECT_TRUE(answered) << "the read waited for the batch";
    EXPECT_EQ(read.get(), std::make_pair(120, std::string("Ada")));
}

TEST(CanvasLockDiskDeathTest, DiskWorkUnderTheCanvasLockStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the rule is checked only in builds without NDEBUG";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder tmp;
    ScopedEnv config{"XDG_CONFIG_HOME", tmp.path("cfg").c_str()};
    std::string const written = tmp.write("written.bin", "old").string();
    host::RegularFile opened;
    ASSERT_TRUE(opened.open(tmp.write("read.bin", "abc").c_str()));
    int faceSize = 300;
    struct Case {
        char const* name;
        std::function<void(sprite::User&)> work;
    } const cases[] = {
        {"an integer stored", [](sprite::User& u) { u.setIntOption("PIECES", 3); }},
        {"a string stored", [](sprite::User& u) { u.setStringOption("NAME", "x"); }},
        {"a saved puzzle stored",
         [](sprite::User& u) {
             lang::ByteArray bytes(4);
             u.setLargeDataOption("A:p.jig", bytes);
         }},
        {"an option deleted", [](sprite::User& u) { u.deleteOption("PIECES"); }},
        {"a saved puzzle read",
         [](sprite::User& u) {
             lang::ByteArray bytes;
             u.getLargeDataOption("A:p.jig", bytes);
         }},
        {"the sub-keys listed",
         [](sprite::User& u) {
             lang::StringArray keys;
             u.getSubKeys(keys);
         }},
        {"the high scores cleared", [](sprite::User& u) { u.clearHighScores(); }},
        {"a folder listed",
         [&](sprite::User&) {
             std::vector<host::Folders::Entry> entries;
             host::Folders::list(tmp.path().string(), entries);
         }},
        {"a file opened",
         [&](sprite::User&) {
             host::RegularFile file;
             file.open(tmp.path().string().c_str());
         }},
        {"a file read",
         [&](sprite::User&) {
             char byte = 0;
             opened.readAt(0, &byte, 1);
         }},
        {"a file written",
         [&](sprite::User&) { host::RegularFile::replaceAll(written.c_str(), "new", 3); }},
        // A size of its own each time: a face met before is not opened again.
        {"a font face opened",
         [&](sprite::User&) { host::FontFace::find("Verdana", 0, ++faceSize); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = lang::adoptRef(new sprite::User);
        user->loadOptions("Jigsaw");
        CanvasHarness h;
        c.work(*user); // allowed off the lock
        EXPECT_DEATH(
            {
                sprite::CanvasLock lock(h.canvas());
                c.work(*user);
            },
            "disk work while the canvas lock is held");
    }
#endif
}

} // namespace
