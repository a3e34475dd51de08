/*
 * Tests sprite::User: how a name picks the store's domain and key prefix, how options are kept,
 * replaced and deleted, and what happens when the store cannot be written or its folder cannot be
 * made. It also covers named-resource overrides, sub-keys, high-score tables, credits and the
 * interface font. The fixture points XDG_CONFIG_HOME and TESSALOON_RESOURCES into one temporary
 * folder, so every User a test loads shares the store under cfg/tessaloon and the overrides under
 * res. Where a test checks what survives a User, the first one lives in an inner block so it is
 * gone before the next is loaded.
 */
#include "sprite/User.h"

#include "core/PlatformIndependent.h"
#include "core/Ref.h"
#include "sprite/NewFontSprite.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using lang::String;
using sprite::User;

namespace {

// A user whose options live in a temporary folder, with a resources folder for overrides.
class UserTest : public testing::Test {
protected:
    // Adopts the new User so the Ref holds its only reference, then loads it; the default name
    // "Jigsaw" gives the domain "quarnvale.Jigsaw", whose store is the file
    // quarnvale.Jigsaw.sqlite that later tests make read-only.
    lang::Ref<User> loadedUser(char const* name = "Jigsaw") {
        auto user = lang::adoptRef(new User);
        user->loadOptions(name);
        return user;
    }
    // Places an override at res/named/<type>/<key>; the tests use type RegI for integer items and
    // RegS for string items.
    void writeOverride(char const* type, char const* key, std::string const& bytes) {
        m_tmp.write(std::string("res/named/") + type + "/" + key, bytes);
    }

    // Declared before the two ScopedEnv members because their initializers call m_tmp.path, and
    // members are built in declaration order; they are also undone in reverse, so the variables
    // are restored before the folder goes.
    TempFolder m_tmp;
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_tmp.path("cfg").c_str()};
    ScopedEnv m_resources{"TESSALOON_RESOURCES", m_tmp.path("res").c_str()};
};

// Copies exactly length() bytes rather than stopping at a NUL, so the string tests compare every
// byte, and EXPECT_EQ prints both sides when they differ.
std::string stringOf(String const& s) {
    return std::string(static_cast<char const*>(s), size_t(s.length()));
}

} // namespace

// Cases below show the name is split at its first backslash: "A\\B" gives domain "quarnvale.A" and
// prefix "B\\"; an empty part on either side gives "quarnvale." or an empty prefix.
TEST_F(UserTest, NameGivesDomainAndKeyPrefix) {
    struct Case {
        char const* name;
        char const* domain;
        char const* prefix;
    } const cases[] = {
        {"Jigsaw", "quarnvale.Jigsaw", ""},
        {"A\\B", "quarnvale.A", "B\\"},
        {"A\\", "quarnvale.A", ""},
        {"\\B", "quarnvale.", "B\\"},
        {"", "quarnvale.", ""},
    };
    for (auto const& c : cases) {
        auto user = loadedUser(c.name);
        EXPECT_STREQ(user->getDomainName(), c.domain) << c.name;
        EXPECT_STREQ(user->getKeyPrefix(), c.prefix) << c.name;
    }
    // The prefix is put before each key: X set through "A\\B" is read through "A" as "B\\X".
    auto prefixed = loadedUser("A\\B");
    prefixed->setIntOption("X", 4);
    EXPECT_EQ(loadedUser("A")->getIntOption("B\\X", 0), 4);
}

// Before loadOptions there is no store: every read answers its default and setDataOption reports
// failure.
TEST_F(UserTest, BeforeLoadingReadsAnswerDefaultsAndWritesStoreNothing) {
    {
        auto user = lang::adoptRef(new User);
        user->setIntOption("PIECES", 7);
        EXPECT_EQ(user->getIntOption("PIECES", 5), 5);
        EXPECT_STREQ(user->getStringOption("S", "d"), "d");
        lang::ByteArray data;
        EXPECT_FALSE(user->setDataOption("D", data));
    }
    // A loaded user still answers 5, so the earlier set reached no store.
    EXPECT_EQ(loadedUser()->getIntOption("PIECES", 5), 5);
}

TEST_F(UserTest, OptionsAreStoredDeletedAndSurviveANewUser) {
    {
        auto user = loadedUser();
        user->setIntOption("PIECES", 120);
        EXPECT_EQ(user->getIntOption("PIECES", 5), 120);
        user->setStringOption("NAME", "Caf\xE9");
        // A zero byte, a newline and a percent sign, checked to come back unchanged from a store
        // loaded afresh.
        lang::ByteArray data(3);
        data[0] = 0;
        data[1] = '\n';
        data[2] = '%';
        EXPECT_TRUE(user->setLargeDataOption("SAVE", data));
    }
    auto user = loadedUser();
    EXPECT_EQ(user->getIntOption("PIECES", 5), 120);
    EXPECT_STREQ(user->getStringOption("NAME", ""), "Caf\xE9");
    lang::ByteArray back;
    ASSERT_TRUE(user->getLargeDataOption("SAVE", back));
    ASSERT_EQ(back.length(), 3);
    EXPECT_EQ(back[1], '\n');
    // Another kind under the key is missing.
    EXPECT_STREQ(user->getStringOption("PIECES", "def"), "def");
    EXPECT_EQ(user->getIntOption("NAME", -3), -3);
    EXPECT_FALSE(user->getDataOption("PIECES", back));
    // The data read fails because PIECES holds an integer, and back keeps its earlier 3 bytes.
    EXPECT_EQ(back.length(), 3) << "a failed read leaves the array alone";

    // After the delete, the integer read falls back to its default.
    user->deleteOption("PIECES");
    EXPECT_EQ(user->getIntOption("PIECES", 5), 5);
}

TEST_F(UserTest, AStoreThatCannotBeWrittenShowsWhatItHoldsKeepsItAndSaysSoForThePlayer) {
    // Declared outside the block so the same buffer outlives the first user.
    lang::ByteArray record(3);
    {
        auto user = loadedUser();
        user->setIntOption("BACKGROUND", 9);
        user->setStringOption("NAME", "Ada");
        unsigned char const completed[] = {6, 15, 0x74};
        std::copy(completed, completed + 3, static_cast<unsigned char*>(record));
        ASSERT_TRUE(user->setLargeDataOption("Animals:grey.jig", record));
        // A writable store carries no notice for the player, is not read-only and keeps its
        // changes.
        EXPECT_EQ(user->getStorageNotice().length(), 0);
        EXPECT_FALSE(user->isReadOnly());
        EXPECT_FALSE(user->losesChangesAtQuit());
    }
    std::string const folder = m_tmp.path("cfg/tessaloon");
    ReadOnlyFolder readOnly(folder);
    // When ReadOnlyFolder reports that the folder can still be written, the test skips, because
    // every check below depends on writes being refused.
    if (std::string why = readOnly.stillWritable(); !why.empty())
        GTEST_SKIP() << "no read-only folder can be made here: " << why;
    // Whatever loading prints to standard error is captured and dropped, keeping it out of the
    // test log.
    testing::internal::CaptureStderr();
    auto user = loadedUser();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(user->isReadOnly());
    EXPECT_TRUE(user->losesChangesAtQuit());
    EXPECT_EQ(user->getIntOption("BACKGROUND", 4), 9);
    lang::ByteArray read;
    ASSERT_TRUE(user->getLargeDataOption("Animals:grey.jig", read));
    EXPECT_EQ(read.length(), 3);
    // A refused write leaves what reads answer as stored.
    user->setIntOption("BACKGROUND", 2);
    EXPECT_EQ(user->getIntOption("BACKGROUND", 4), 9);
    user->setStringOption("NAME", "Bea");
    // Writing a string over the integer key is refused too, so the integer read at the next check
    // still finds 9.
    user->setStringOption("BACKGROUND", "text");
    EXPECT_STREQ(user->getStringOption("NAME", ""), "Ada");
    EXPECT_EQ(user->getIntOption("BACKGROUND", 4), 9);
    // A delete is refused like the writes, so "Ada" is still read afterwards.
    user->deleteOption("NAME");
    EXPECT_STREQ(user->getStringOption("NAME", ""), "Ada");
    lang::ByteArray other(1);
    // Unlike the integer and string setters, the large-data setter reports the refusal by
    // returning false.
    EXPECT_FALSE(user->setLargeDataOption("Animals:grey.jig", other));
    // The notice names the store file's full path and says both that it cannot be written and that
    // changes will not be kept.
    std::string const notice = stringOf(user->getStorageNotice());
    EXPECT_NE(notice.find("cannot be written"), std::string::npos) << notice;
    EXPECT_NE(notice.find(folder + "/quarnvale.Jigsaw.sqlite"), std::string::npos) << notice;
    EXPECT_NE(notice.find("will not be kept"), std::string::npos) << notice;
}

// As an ordinary user: a puzzle stored, a run on the file made read-only (its folder writable),
// the file writable again, a puzzle stored and read back.
TEST_F(UserTest, AfterARunOnAReadOnlyFileTheNextRunStoresAgain) {
    // Stores a 3-byte record whose middle byte differs per call, so stored() can tell which save
    // reached the file.
    auto save = [](User& user, unsigned char second) {
        lang::ByteArray record(3);
        unsigned char const bytes[] = {6, second, 0x74};
        std::copy(bytes, bytes + 3, static_cast<unsigned char*>(record));
        return user.setLargeDataOption("Animals:grey.jig", record);
    };
    // Reads through a freshly loaded User and answers the middle byte, or -1 when the record is
    // not 3 bytes long.
    auto stored = [&] {
        lang::ByteArray read;
        EXPECT_TRUE(loadedUser()->getLargeDataOption("Animals:grey.jig", read));
        return read.length() == 3 ? int(static_cast<unsigned char*>(read)[1]) : -1;
    };
    ASSERT_TRUE(save(*loadedUser(), 15));
    std::string const folder = m_tmp.path("cfg/tessaloon");
    std::string const file = folder + "/quarnvale.Jigsaw.sqlite";
    ReadOnlyFolder ordinaryUser(folder);
    if (std::string why = ordinaryUser.stillWritable(); !why.empty())
        GTEST_SKIP() << "no read-only folder can be made here: " << why;
    // The folder is made writable again while ReadOnlyFolder still lives, so in the run below only
    // the store file refuses writes, as the leading comment describes.
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    testing::internal::CaptureStderr();
    {
        auto user = loadedUser();
        EXPECT_TRUE(user->isReadOnly());
        EXPECT_FALSE(save(*user, 2));
        std::string const why = stringOf(user->getWriteFailure());
        // The failure text names the store file, followed by ") cannot be written".
        EXPECT_NE(why.find(file + ") cannot be written"), std::string::npos) << why;
    }
    testing::internal::GetCapturedStderr();

    // With the file writable again, the next load must not keep the earlier read-only state: it
    // expects no notice and a save that succeeds.
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    {
        auto user = loadedUser();
        EXPECT_FALSE(user->isReadOnly());
        EXPECT_EQ(user->getStorageNotice().length(), 0);
        EXPECT_TRUE(save(*user, 3));
        EXPECT_EQ(user->getWriteFailure().length(), 0);
    }
    // 3 rather than 15 proves the last save reached the file itself.
    EXPECT_EQ(stored(), 3);
}

TEST_F(UserTest, WithoutAFolderTheOptionsLiveForTheRunAndThePlayerIsToldWhy) {
    // A plain file named cfg stands where the configuration folder goes, so cfg/tessaloon cannot
    // be made.
    m_tmp.write("cfg", "a file where the configuration folder should be");
    testing::internal::CaptureStderr();
    auto user = loadedUser();
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    // Not read-only: writes are accepted and held in memory, which is why they are lost at quit.
    EXPECT_FALSE(user->isReadOnly());
    EXPECT_TRUE(user->losesChangesAtQuit());
    user->setIntOption("BACKGROUND", 2);
    EXPECT_EQ(user->getIntOption("BACKGROUND", 4), 2) << "kept for the run";
    std::string const notice = stringOf(user->getStorageNotice());
    EXPECT_NE(notice.find(m_tmp.path("cfg/tessaloon") + ") cannot be made"), std::string::npos)
        << notice;
    EXPECT_NE(notice.find("only until you quit"), std::string::npos) << notice;
}

TEST_F(UserTest, StringsKeepEveryByteUpTo255) {
    auto user = loadedUser();
    String every;
    // Bytes 1 to 255, each once: 255 bytes in all.
    for (int c = 1; c < 256; ++c)
        every.append(char(c));
    user->setStringOption("ALL", every);
    EXPECT_EQ(stringOf(user->getStringOption("ALL", "")), stringOf(every));
    String long256;
    // 256 letters cycling through a to z; the store keeps 255 of them, so the length read back is
    // 255.
    for (int i = 0; i < 256; ++i)
        long256.append(char('a' + i % 26));
    user->setStringOption("LONG", long256);
    EXPECT_EQ(user->getStringOption("LONG", "").length(), 255);
}

TEST_F(UserTest, NamedResourcesOverrideIntegersAndStrings) {
    // Four bytes 00 00 01 02 read high byte first give 0x102, which wins over the stored 0.
    writeOverride("RegI", "FULLSCREEN", std::string("\x00\x00\x01\x02", 4));
    // The first byte is a length: 3 keeps "xyz", and the bytes after them are dropped.
    writeOverride("RegS", "TITLE", std::string("\x03xyzIGNORED"));
    // Two bytes are too few for an integer item, so the stored 9 is answered.
    writeOverride("RegI", "SHORT", std::string("\x01\x02", 2));
    // The length byte says 9 but only 2 bytes follow, so the stored "kept" is answered.
    writeOverride("RegS", "CUT", std::string("\x09xy"));
    auto user = loadedUser();
    user->setIntOption("FULLSCREEN", 0);
    user->setStringOption("TITLE", "stored");
    user->setIntOption("SHORT", 9);
    user->setStringOption("CUT", "kept");
    EXPECT_EQ(user->getIntOption("FULLSCREEN", 1), 0x102);
    EXPECT_STREQ(user->getStringOption("TITLE", ""), "xyz");
    // A malformed item is none.
    EXPECT_EQ(user->getIntOption("SHORT", 1), 9);
    EXPECT_STREQ(user->getStringOption("CUT", ""), "kept");
}

// A pipe or a device in the resources folder's named items is no override, and reading it
// neither waits for a writer nor runs on without end.
TEST_F(UserTest, PipesAndDevicesAreNoOverrides) {
    // Creates the RegI folder so the fifo can be made inside it.
    writeOverride("RegI", "PLACEHOLDER", "");
    std::string const named = m_tmp.path("res/named/");
    // A fifo with no writer, which an ordinary open for reading would wait on.
    special_files::makeFifo(named + "RegI/FULLSCREEN");
    // A link to a device that yields zeros without end.
    special_files::makeLink(named + "RegI/SOUND", "/dev/zero");
    auto user = loadedUser();
    user->setIntOption("FULLSCREEN", 7);
    user->setIntOption("SOUND", 8);
    // Both reads answer their stored values, showing that neither special file counts as an
    // override.
    EXPECT_TRUE(special_files::finishesWithoutBlocking({named + "RegI/FULLSCREEN"}, [&] {
        EXPECT_EQ(user->getIntOption("FULLSCREEN", 1), 7);
        EXPECT_EQ(user->getIntOption("SOUND", 1), 8);
    }));
}

TEST_F(UserTest, DeletingANameRemovesItsSubKeysOrElseThePlainKey) {
    auto user = loadedUser();
    user->setIntOption("N\\a", 1);
    user->setIntOption("n\\b", 2);
    user->setIntOption("N", 3);
    user->setIntOption("NX\\c", 4);
    // Sub-keys of N exist, matched regardless of letter case, so only they go; the plain key N and
    // the sub-key of NX stay.
    user->deleteOption("N");
    EXPECT_EQ(user->getIntOption("N\\a", 0), 0);
    EXPECT_EQ(user->getIntOption("n\\b", 0), 0);
    EXPECT_EQ(user->getIntOption("N", 0), 3);
    EXPECT_EQ(user->getIntOption("NX\\c", 0), 4);
    // With no sub-keys of N left, the delete removes the plain key.
    user->deleteOption("N");
    EXPECT_EQ(user->getIntOption("N", 0), 0);

    // A long part before the backslash is compared whole.
    std::string longName(80, 'L');
    user->setIntOption((longName + "\\x").c_str(), 1);
    user->setIntOption((longName.substr(0, 64) + "\\y").c_str(), 1);
    user->deleteOption(longName.c_str());
    EXPECT_EQ(user->getIntOption((longName + "\\x").c_str(), 0), 0);
    EXPECT_EQ(user->getIntOption((longName.substr(0, 64) + "\\y").c_str(), 0), 1);
}

// Reads answer from memory: after each kind of write they answer what the store holds, as a
// store loaded afresh reads it, and an override item wins over both.
TEST_F(UserTest, ReadsAnswerWhatTheStoreHoldsAfterEachKindOfWrite) {
    // Same overrides as the earlier override test: FULLSCREEN reads 0x102 and TITLE reads "xyz".
    writeOverride("RegI", "FULLSCREEN", std::string("\x00\x00\x01\x02", 4));
    writeOverride("RegS", "TITLE", std::string("\x03xyz"));
    lang::ByteArray record(2);
    struct Case {
        char const* what;
        std::function<void(User&)> write;
        char const* key;
        int integer;        // what getIntOption(key, -1) answers
        char const* string; // what getStringOption(key, "none") answers
    } const cases[] = {
        {"an integer", [](User& u) { u.setIntOption("A", 4); }, "A", 4, "none"},
        {"a string over an integer",
         [](User& u) {
             // A key holds one kind at a time: the string write leaves no integer, so the integer
             // read answers -1.
             u.setIntOption("B", 4);
             u.setStringOption("B", "text");
         },
         "B", -1, "text"},
        {"an integer over a string",
         [](User& u) {
             u.setStringOption("C", "text");
             u.setIntOption("C", 9);
         },
         "C", 9, "none"},
        {"data over an integer",
         [&](User& u) {
             u.setIntOption("D", 4);
             // Data over an integer leaves neither an integer nor a string to read.
             u.setDataOption("D", record);
         },
         "D", -1, "none"},
        {"data over a string",
         [&](User& u) {
             u.setStringOption("E", "text");
             u.setLargeDataOption("E", record);
         },
         "E", -1, "none"},
        {"a name deleted with its sub-keys in any letter case",
         [](User& u) {
             u.setIntOption("N\\a", 1);
             u.setStringOption("n\\b", "text");
             // Deleting N removes both sub-keys, whatever their letter case.
             u.deleteOption("N");
         },
         "n\\b", -1, "none"},
        {"a sub-key of another name kept",
         [](User& u) {
             u.setStringOption("NX\\c", "kept");
             u.deleteOption("N");
         },
         "NX\\c", -1, "kept"},
        {"an integer under an override item", [](User& u) { u.setIntOption("FULLSCREEN", 0); },
         "FULLSCREEN", 0x102, "none"},
        {"a string under an override item", [](User& u) { u.setStringOption("TITLE", "stored"); },
         "TITLE", -1, "xyz"},
    };
    // One user takes every case's writes in turn, so later cases also run after the earlier ones'
    // keys.
    auto user = loadedUser();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.write(*user);
        // Loaded after each write, so each case compares the live user's memory with what the
        // store holds.
        auto const fresh = loadedUser();
        for (User* reader : {user.get(), fresh.get()}) {
            EXPECT_EQ(reader->getIntOption(c.key, -1), c.integer);
            EXPECT_EQ(stringOf(reader->getStringOption(c.key, "none")), c.string);
        }
    }
}

TEST_F(UserTest, SubKeysAreTheDistinctPartsBeforeABackslash) {
    auto user = loadedUser();
    for (char const* key :
         {"Travel:a.jig\\x", "travel:A.JIG\\y", "Animals:b.jig\\z", "PLAIN", "\\lead"})
        user->setIntOption(key, 1);
    lang::StringArray out;
    user->getSubKeys(out);
    // Two distinct parts, answered in sorted order.
    ASSERT_EQ(out.length(), 2);
    EXPECT_STREQ(*out.at(0), "Animals:b.jig");
    EXPECT_STREQ(*out.at(1), "Travel:a.jig");
    // The test releases each string, since getSubKeys hands the caller its references.
    for (int i = 0; i < out.length(); ++i)
        out[i]->release();
}

TEST_F(UserTest, HighScoresEnterTheirTableInOrder) {
    auto user = loadedUser();
    EXPECT_EQ(user->getRowCount(), 0);
    for (int score : {90, 50, 10})
        user->saveHighScore("x", "m", 1, score, 0);
    // A tied 50 goes after the stored one: 90 sits at 0 and the old 50 at 1, so the new one is at
    // 2.
    EXPECT_EQ(user->saveHighScore("new", "m", 2, 50, 3), 2);
    EXPECT_EQ(user->getHighScoreScore("m", 2), 50);
    EXPECT_STREQ(user->getHighScoreName("m", 2), "new");
    EXPECT_EQ(user->getHighScoreSetting("m", 2), 3);
    // An unknown mode answers -1 and an empty name.
    EXPECT_EQ(user->getHighScoreScore("none", 0), -1);
    EXPECT_STREQ(user->getHighScoreName("none", 0), "");

    auto full = loadedUser("Full");
    for (int i = 0; i < 10; ++i)
        full->saveHighScore("r", "m", 0, 100 - i, 0);
    // Below all ten rows of 100 down to 91, so no place is given and nothing is stored.
    EXPECT_EQ(full->saveHighScore("low", "m", 0, 50, 0), -1);
    EXPECT_EQ(full->getIntOption("SCORE10", -1), -1) << "nothing written";
    // Rows 100 to 96 fill places 0 to 4, so a second 96 lands at 5 and 91 drops off.
    EXPECT_EQ(full->saveHighScore("mid", "m", 0, 96, 0), 5);
    full->initHighScores();
    EXPECT_EQ(full->getRowCount(), 10);
    EXPECT_EQ(full->getHighScoreScore("m", 5), 96);
    // The last place is now 92, the row table still holding 10.
    EXPECT_EQ(full->getHighScoreScore("m", 9), 92);
}

TEST_F(UserTest, ClearingOneModeKeepsTheOthersStored) {
    {
        auto user = loadedUser();
        user->saveHighScore("a", "keep", 1, 30, 0);
        user->saveHighScore("b", "drop", 1, 20, 0);
        user->saveHighScore("c", "keep", 1, 10, 0);
        // Only the "drop" mode's row goes; 30 and 10 under "keep" stay.
        user->clearHighScores("drop");
        EXPECT_EQ(user->getRowCount(), 2);
    }
    auto user = loadedUser();
    EXPECT_EQ(user->getRowCount(), 2);
    // "keep" holds 30 then 10, so place 1 is 10.
    EXPECT_EQ(user->getHighScoreScore("keep", 1), 10);
    EXPECT_EQ(user->getHighScoreScore("drop", 0), -1);
    // Without a mode, every row is cleared.
    user->clearHighScores();
    EXPECT_EQ(loadedUser()->getRowCount(), 0);
}

TEST_F(UserTest, CreditsDefaultAndAreWrittenWhenTheStoreGoes) {
    {
        auto user = loadedUser();
        // A new store holds 0 credits; getCredits answers 500000 for it, and deductCredits answers
        // the balance left.
        EXPECT_EQ(user->getCreditsWithoutResetting(), 0);
        EXPECT_EQ(user->getCredits(), 500000);
        EXPECT_EQ(user->deductCredits(10), 499990);
    }
    // The balance is stored under the CREDITS option once the user is gone.
    EXPECT_EQ(loadedUser()->getIntOption("CREDITS", 0), 499990);
}

TEST_F(UserTest, LoadingSetsTheInterfaceFontAndLineSpacing) {
    {
        auto user = loadedUser();
        user->setStringOption("fontName", "DejaVu Sans");
        user->setIntOption("nonAscentDescent", 5);
    }
    String before = platform_independent::FontName();
    // Loading applies the stored font name and spacing to the process-wide settings.
    loadedUser();
    EXPECT_STREQ(platform_independent::FontName(), "DejaVu Sans");
    EXPECT_EQ(sprite::NewFontSprite::g_nonAscentDescent, 5);
    // Puts back the globals that the load changed, so later tests see their usual values.
    platform_independent::SetFontName(before);
    sprite::NewFontSprite::g_nonAscentDescent = 2;
}
