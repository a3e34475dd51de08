/*
 * Tests OptionsDatabase, a store of integer, string and data values kept in an SQLite file. It
 * covers where pathFor puts the file, how each kind of value round-trips, batches, a second
 * connection finding the file busy, damaged files, files and journals that cannot be written, a
 * checkpoint cut short, a kill mid-write, several writer threads, and the debug-build rule against
 * disk reads on a marked thread. Several tests build file states with raw sqlite3 calls that the
 * store itself never writes. Tests then compare file names and bytes before and after each run.
 * The store reports its state through access() and lastFailure(), and explains itself on standard
 * error, which the tests capture and search.
 */
#include "host/OptionsDatabase.h"

#include "host/BlockingCheck.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using host::OptionsDatabase;

namespace {

std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file makes the stream fail, so it reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(std::filesystem::path const& folder) {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so that listings taken before and after a run compare equal whatever the directory
    // order.
    std::sort(names.begin(), names.end());
    return names;
}

// A valid database file with one integer, made and closed.
std::string validDatabaseBytes(TempFolder const& tmp) {
    std::string path = tmp.path("valid.sqlite");
    {
        OptionsDatabase db(path);
        db.setInt("PIECES", 120);
    }
    return readFile(path);
}

} // namespace

TEST(OptionsDatabasePath, FollowsTheConfigFolderAndEncodesTheDomain) {
    TempFolder tmp;
    ScopedEnv config("XDG_CONFIG_HOME", tmp.path("cfg").c_str());
    // The file sits in a tessaloon folder under XDG_CONFIG_HOME and is named after the domain,
    // with .sqlite added.
    EXPECT_EQ(OptionsDatabase::pathFor("quarnvale.Jigsaw"),
              tmp.path("cfg") + "/tessaloon/quarnvale.Jigsaw.sqlite");
    // Space, slash, backslash and percent become % plus their hex byte value, while letters,
    // underscore and hyphen stay as they are. A space becomes %20, so the file name never holds a
    // slash.
    EXPECT_EQ(OptionsDatabase::pathFor("a b/c\\d%_-"),
              tmp.path("cfg") + "/tessaloon/a%20b%2Fc%5Cd%25_-.sqlite");
    struct stat st;
    ASSERT_EQ(stat((tmp.path("cfg") + "/tessaloon").c_str(), &st), 0);
    // pathFor creates the folder, and only its owner may enter it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(OptionsDatabasePath, IgnoresARelativeConfigFolderAndNeedsAHome) {
    TempFolder tmp;
    ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
    {
        ScopedEnv home("HOME", tmp.path("home").c_str());
        // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
        EXPECT_EQ(OptionsDatabase::pathFor("d"), tmp.path("home") + "/.config/tessaloon/d.sqlite");
    }
    ScopedEnv noHome("HOME", nullptr);
    // With neither variable usable, pathFor gives an empty path rather than a relative one.
    EXPECT_EQ(OptionsDatabase::pathFor("d"), "");
}

TEST(OptionsDatabaseValues, KindsAreKeptApartAndSurviveReopening) {
    TempFolder tmp;
    std::string path = tmp.path("o.sqlite");
    std::string every;
    // Every byte value except 0 goes into the string, so any byte that was altered or escaped on
    // the way would show.
    for (int c = 1; c < 256; ++c)
        every += char(c);
    // Data may hold NUL and 0xFF anywhere, including at both ends.
    std::vector<uint8_t> data{0, '\n', '%', 0xFF, 0};
    {
        OptionsDatabase db(path);
        EXPECT_TRUE(db.setInt("N", -7));
        EXPECT_TRUE(db.setString("S", every));
        EXPECT_TRUE(db.setData("D", data.data(), data.size()));
        // A null pointer with length 0 stores empty data, which reads back as an empty vector, not
        // as missing.
        EXPECT_TRUE(db.setData("E", nullptr, 0));
        EXPECT_TRUE(db.setInt("K\\\xE9t\xE9", 3)); // a backslash and Windows-1252 accents
    }
    OptionsDatabase db(path);
    EXPECT_EQ(db.getInt("N"), -7);
    EXPECT_EQ(db.getString("S"), every);
    EXPECT_EQ(db.getData("D"), data);
    EXPECT_EQ(db.getData("E"), std::vector<uint8_t>{});
    EXPECT_EQ(db.getInt("K\\\xE9t\xE9"), 3);
    // A value of another kind reads as missing.
    EXPECT_FALSE(db.getString("N"));
    EXPECT_FALSE(db.getInt("S"));
    EXPECT_FALSE(db.getData("N"));
    EXPECT_FALSE(db.getInt("missing"));
    // keys lists every kind of value, in ascending order.
    EXPECT_EQ(db.keys(), (std::vector<std::string>{"D", "E", "K\\\xE9t\xE9", "N", "S"}));
}

// The small options are read in one statement, each as its own read answers it; rows that
// those reads answer nothing for are left out.
TEST(OptionsDatabaseValues, SmallOptionsAreTheIntegersAndStringsAsTheirReadsAnswerThem) {
    TempFolder tmp;
    std::string path = tmp.path("o.sqlite");
    std::vector<uint8_t> data{1, 2};
    {
        OptionsDatabase db(path);
        db.setInt("N", -7);
        db.setString("S", "Caf\xE9");
        db.setString("EMPTY", "");
        db.setData("D", data.data(), data.size());
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // Each row is written straight into the table as key blob, kind and value, in shapes that
    // setInt and setString never produce.
    for (char const* sql : {
             "INSERT INTO options VALUES(x'42', 1, 4294967296)",     // beyond 32 bits
             "INSERT INTO options VALUES(x'54', 1, 'seven')",        // an integer's kind, as text
             "INSERT INTO options VALUES(x'55', 2, 7)",              // a string's kind, as a number
             "INSERT INTO options VALUES(x'48', 2, '\xE4\xB8\xAD')", // no Windows-1252 form
             "INSERT INTO options VALUES(x'4B', 9, 'x')",            // no kind of ours
         })
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);

    OptionsDatabase db(path);
    std::vector<std::string> listed;
    for (auto const& option : db.smallOptions()) {
        SCOPED_TRACE(option.key);
        listed.push_back(option.key);
        if (option.isInteger) {
            EXPECT_EQ(db.getInt(option.key), option.integer);
        } else {
            EXPECT_EQ(db.getString(option.key), option.windows1252);
        }
    }
    // Only the rows the store wrote itself are listed. The over-wide integer, the mistyped values,
    // the text with no Windows-1252 form and the unknown kind are all left out, and so is D,
    // because data is not a small option.
    EXPECT_EQ(listed, (std::vector<std::string>{"EMPTY", "N", "S"}));
    for (auto const& key : db.keys()) {
        // The listing and the single reads must agree both ways: a key is listed exactly when
        // getInt or getString answers for it.
        bool const answered = db.getInt(key) || db.getString(key);
        EXPECT_EQ(answered, std::count(listed.begin(), listed.end(), key) == 1) << key;
    }
}

TEST(OptionsDatabaseValues, RefusesDataAboveTheLimitAndKeepsTheOldValue) {
    TempFolder tmp;
    OptionsDatabase db(tmp.path("o.sqlite"));
    std::vector<uint8_t> old{1, 2, 3};
    ASSERT_TRUE(db.setData("D", old.data(), old.size()));
    // One byte past kMaxDataBytes is the smallest size refused.
    std::vector<uint8_t> huge(size_t(OptionsDatabase::kMaxDataBytes) + 1, 7);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(db.setData("D", huge.data(), huge.size()));
    // A refusal is reported on standard error as well as through lastFailure.
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(db.lastFailure(), OptionsDatabase::Failure::kTooLarge);
    EXPECT_EQ(db.getData("D"), old);
}

TEST(OptionsDatabaseValues, ABatchCommitsTogetherOrNotAtAll) {
    TempFolder tmp;
    std::string path = tmp.path("o.sqlite");
    OptionsDatabase db(path);
    {
        // The batch holds one transaction from its construction to its destruction, so the two
        // sets and the removal commit together when it goes out of scope.
        OptionsDatabase::Batch batch(db);
        db.setInt("A", 1);
        db.setInt("B", 2);
        db.remove({"A"});
        // Another connection sees nothing until the batch ends.
        OptionsDatabase other(path, 50);
        EXPECT_FALSE(other.getInt("B"));
    }
    OptionsDatabase other(path);
    // The removal inside the batch took effect for A, and B arrived with the same commit.
    EXPECT_FALSE(other.getInt("A"));
    EXPECT_EQ(other.getInt("B"), 2);
}

TEST(OptionsDatabaseBusy, AWriteAgainstAnotherWriterFailsAfterItsWaitAndMovesNothing) {
    TempFolder tmp;
    std::string path = tmp.path("o.sqlite");
    OptionsDatabase holder(path);
    holder.setInt("A", 1);
    // The Batch keeps holder's write transaction open for the rest of the test, so A = 2 stays
    // uncommitted.
    OptionsDatabase::Batch lock(holder);
    holder.setInt("A", 2);

    testing::internal::CaptureStderr();
    // The second argument bounds how long this connection waits on another's lock, so the refused
    // write returns quickly.
    OptionsDatabase second(path, 50);
    // A reader still sees the last committed value, 1, while the other writer holds its lock.
    EXPECT_EQ(second.getInt("A"), 1);
    EXPECT_FALSE(second.setInt("A", 3));
    EXPECT_EQ(second.lastFailure(), OptionsDatabase::Failure::kBusy);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("busy"), std::string::npos) << said;
    EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
    // No .damaged- copy was added: the folder still holds just three files.
    EXPECT_EQ(namesIn(tmp.path()).size(), 3u) << "no file was moved aside";
}

// Names a damaged-file case, together with the function that makes its bytes, given a folder it
// may use for scratch files.
struct DamageCase {
    char const* name;
    std::string (*bytes)(TempFolder const&);
};

class OptionsDatabaseDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(OptionsDatabaseDamage, IsMovedAsideIntactWithOneMessageAndAFreshStoreWorks) {
    TempFolder tmp;
    std::string path = tmp.path("o.sqlite");
    // A case may build a valid store in the same folder to get its bytes. Those files are removed,
    // so the folder holds only the damaged file and what the store makes.
    std::string damaged = GetParam().bytes(tmp);
    std::filesystem::remove(tmp.path("valid.sqlite"));
    std::filesystem::remove(tmp.path("valid.sqlite-wal"));
    std::filesystem::remove(tmp.path("valid.sqlite-shm"));
    std::ofstream(path, std::ios::binary) << damaged;

    testing::internal::CaptureStderr();
    {
        OptionsDatabase db(path);
        EXPECT_FALSE(db.getInt("PIECES"));
        EXPECT_TRUE(db.setInt("PIECES", 5));
    }
    std::string said = testing::internal::GetCapturedStderr();
    // The open, the read and the write together produce exactly one line on standard error.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    std::string aside;
    // The moved copy carries .damaged- in its name. Its full path must appear in the message, and
    // it must hold the damaged bytes unchanged.
    for (auto const& name : namesIn(tmp.path()))
        if (name.find(".damaged-") != std::string::npos)
            aside = tmp.path(name);
    ASSERT_NE(aside, "") << said;
    EXPECT_NE(said.find(aside), std::string::npos) << said;
    EXPECT_EQ(readFile(aside), damaged);
    // A new store at the same path reads the value written after recovery, so the fresh file was
    // kept.
    EXPECT_EQ(OptionsDatabase(path).getInt("PIECES"), 5);
}

INSTANTIATE_TEST_SUITE_P(Files, OptionsDatabaseDamage,
                         testing::Values(DamageCase{"RandomBytes",
                                                    [](TempFolder const&) {
                                                        std::string s;
                                                        // Fixed junk, so every run sees the same bytes.
                                                        for (int i = 0; i < 3000; ++i)
                                                            s += char((i * 7919 + 13) & 0xFF);
                                                        return s;
                                                    }},
                                         DamageCase{"CutShort",
                                                    [](TempFolder const& tmp) {
                                                        std::string valid = validDatabaseBytes(tmp);
                                                        // Keeps only the start of a real database file and
                                                        // drops the rest.
                                                        return valid.substr(0, 100);
                                                    }},
                                         DamageCase{"ForeignTable",
                                                    [](TempFolder const& tmp) {
                                                        // A database of another shape: our table
                                                        // and one more.
                                                        std::string path = tmp.path("valid.sqlite");
                                                        {
                                                            OptionsDatabase db(path);
                                                            db.setInt("A", 1);
                                                        }
                                                        std::string valid = readFile(path);
                                                        // Rename the table inside the schema text:
                                                        // same length, other name.
                                                        auto at =
                                                            valid.find("CREATE TABLE options(");
                                                        EXPECT_NE(at, std::string::npos);
                                                        // Offset 13 is just past "CREATE TABLE ", so the
                                                        // seven letters of "options" become "others_", and
                                                        // the file keeps its length and layout.
                                                        valid.replace(at + 13, 7, "others_");
                                                        return valid;
                                                    }}),
                         [](testing::TestParamInfo<DamageCase> const& c) {
                             // The case's name becomes the suffix of the test's name.
                             return std::string(c.param.name);
                         });

// ---- files that cannot be written

// The stored values of one game, in a folder of their own.
struct StoredGame {
    // Writes one value of each kind into a fresh cfg folder and closes the store, so each test
    // starts from the same three keys.
    explicit StoredGame(TempFolder const& tmp)
        : folder(tmp.path("cfg")), path(folder + "/o.sqlite") {
        std::filesystem::create_directory(folder);
        OptionsDatabase db(path);
        db.setInt("BACKGROUND", 7);
        db.setString("fontName", "Caf\xE9");
        db.setData("Animals:grey.jig", record.data(), record.size());
    }
    std::string folder;
    std::string path;
    // A default member initializer is applied before the constructor body runs, so the body can
    // already store record.
    std::vector<uint8_t> record{6, 15, 0x74};
};

// Either the folder and the file both refuse writes, or only the file does and the folder stays
// writable.
enum class Unwritable { kFolderAndFile, kFileAlone };

class OptionsDatabaseReadOnly : public testing::TestWithParam<Unwritable> {};

TEST_P(OptionsDatabaseReadOnly, AnIntactFileIsReadAsStoredAndNoWriteTouchesIt) {
    TempFolder tmp;
    StoredGame game(tmp);
    std::string const before = readFile(game.path);
    // When no read-only folder can be made, stillWritable gives the reason, and the test is
    // skipped rather than failed.
    ReadOnlyFolder readOnly(game.folder);
    if (std::string why = readOnly.stillWritable(); !why.empty())
        GTEST_SKIP() << "no read-only folder can be made here: " << why;
    if (GetParam() == Unwritable::kFileAlone) // the folder can take SQLite's index files
        std::filesystem::permissions(game.folder, std::filesystem::perms(0755));

    testing::internal::CaptureStderr();
    {
        OptionsDatabase db(game.path);
        // The store opens read-only rather than moving the file aside or falling back to memory.
        EXPECT_EQ(db.access(), OptionsDatabase::Access::kReadOnly);
        EXPECT_EQ(db.getInt("BACKGROUND"), 7);
        EXPECT_EQ(db.getString("fontName"), "Caf\xE9");
        EXPECT_EQ(db.getData("Animals:grey.jig"), game.record);
        EXPECT_EQ(db.keys(),
                  (std::vector<std::string>{"Animals:grey.jig", "BACKGROUND", "fontName"}));

        std::vector<uint8_t> other{6, 1, 0};
        EXPECT_FALSE(db.setInt("BACKGROUND", 3));
        EXPECT_FALSE(db.setInt("NEW", 1));
        EXPECT_FALSE(db.setData("Animals:grey.jig", other.data(), other.size()));
        EXPECT_FALSE(db.remove({"BACKGROUND"}));
        // Each refused write sets kReadOnly, and the removal is refused too.
        EXPECT_EQ(db.lastFailure(), OptionsDatabase::Failure::kReadOnly);
        {
            // A batch on a read-only store lets no write through.
            OptionsDatabase::Batch batch(db);
            EXPECT_FALSE(db.setInt("BACKGROUND", 4));
        }
        EXPECT_EQ(db.getInt("BACKGROUND"), 7);
        EXPECT_EQ(db.getData("Animals:grey.jig"), game.record);
        EXPECT_FALSE(db.getInt("NEW"));
    }
    std::string const said = testing::internal::GetCapturedStderr();
    // One line covers the whole session, saying the file cannot be written, rather than one line
    // per refused write.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
    EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
    EXPECT_EQ(readFile(game.path), before);
    for (auto const& name : namesIn(game.folder))
        EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Files, OptionsDatabaseReadOnly,
                         testing::Values(Unwritable::kFolderAndFile, Unwritable::kFileAlone),
                         [](testing::TestParamInfo<Unwritable> const& c) {
                             return std::string(c.param == Unwritable::kFolderAndFile
                                                    ? "InAReadOnlyFolder"
                                                    : "InAWritableFolder");
                         });

namespace {

// Leaves the -wal and -shm files that a plain read-only SQLite connection makes beside a
// read-only file, with that file's mode.
void readWithPlainReadOnlyConnection(std::string const& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM options", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Commits a change that stays in the write-ahead log: the connection does not checkpoint it
// into the file when it closes.
void commitIntoTheLogOnly(std::string const& path, char const* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE keeps close from copying the log into the database file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

bool ownerCanWrite(std::string const& path) {
    struct stat st;
    // Only the owner's write bit is checked, and a failed stat counts as not writable.
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

} // namespace

// The exact sequence of an ordinary user: a store, a run on the file made read-only (its folder
// writable), the file writable again, a run that stores, and the values read back.
TEST(OptionsDatabaseReadOnly, ARunOnAReadOnlyFileLeavesNothingThatStopsLaterWrites) {
    TempFolder tmp;
    StoredGame game(tmp);
    std::vector<std::string> const names = namesIn(game.folder);
    ReadOnlyFolder ordinaryUser(game.folder);
    if (std::string why = ordinaryUser.stillWritable(); !why.empty())
        GTEST_SKIP() << "no read-only folder can be made here: " << why;
    // The folder becomes writable again while the file stays read-only.
    std::filesystem::permissions(game.folder, std::filesystem::perms(0755));
    testing::internal::CaptureStderr();
    {
        OptionsDatabase db(game.path);
        EXPECT_EQ(db.access(), OptionsDatabase::Access::kReadOnly);
        EXPECT_EQ(db.getData("Animals:grey.jig"), game.record);
        EXPECT_FALSE(db.setInt("BACKGROUND", 3));
    }
    testing::internal::GetCapturedStderr();
    // The read-only run added no files to the folder.
    EXPECT_EQ(namesIn(game.folder), names);

    // The file is made writable again, and the next run must open it writable and store without
    // any message.
    std::filesystem::permissions(game.path, std::filesystem::perms(0644));
    std::vector<uint8_t> const played{6, 2, 0x74};
    testing::internal::CaptureStderr();
    {
        OptionsDatabase db(game.path);
        EXPECT_EQ(db.access(), OptionsDatabase::Access::kWritable);
        EXPECT_TRUE(db.setData("Animals:grey.jig", played.data(), played.size()));
        EXPECT_TRUE(db.setInt("BACKGROUND", 3));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    OptionsDatabase db(game.path);
    EXPECT_EQ(db.getData("Animals:grey.jig"), played);
    EXPECT_EQ(db.getInt("BACKGROUND"), 3);
}

// Journal files that an earlier run left read-only are mended at the next start on a writable
// file: a change they hold is kept, and writes work again.
TEST(OptionsDatabaseReadOnly, JournalFilesLeftReadOnlyAreMendedAndKeepWhatTheyHold) {
    struct Case {
        char const* what;
        bool changeInLog;
    } const cases[] = {
        {"left by a read-only connection", false},
        {"holding a committed change", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        StoredGame game(tmp);
        // Leaves BACKGROUND changed from 7 to 8 in the log but not in the file.
        if (c.changeInLog)
            commitIntoTheLogOnly(game.path,
                                 "UPDATE options SET value = 8 WHERE key = CAST('BACKGROUND' AS "
                                 "BLOB)");
        ReadOnlyFolder ordinaryUser(game.folder); // the journal files too, when there are any
        if (std::string why = ordinaryUser.stillWritable(); !why.empty())
            GTEST_SKIP() << "no read-only folder can be made here: " << why;
        std::filesystem::permissions(game.folder, std::filesystem::perms(0755));
        // With no committed change, the journal files come from a plain read-only connection
        // instead, so the log is empty.
        if (!c.changeInLog)
            readWithPlainReadOnlyConnection(game.path);
        ASSERT_TRUE(std::filesystem::exists(game.path + "-wal"));
        ASSERT_TRUE(std::filesystem::exists(game.path + "-shm"));
        // Either way, the log is not writable by its owner when the run starts.
        ASSERT_FALSE(ownerCanWrite(game.path + "-wal"));
        ASSERT_EQ(std::filesystem::file_size(game.path + "-wal") > 0, c.changeInLog);

        // Only the database file is made writable. The journal files stay read-only for the store
        // to mend.
        std::filesystem::permissions(game.path, std::filesystem::perms(0644));
        // 8 when the log held the committed change, otherwise 7, as StoredGame wrote it.
        int const background = c.changeInLog ? 8 : 7;
        std::vector<uint8_t> const played{6, 2, 0x74};
        testing::internal::CaptureStderr();
        {
            OptionsDatabase db(game.path);
            EXPECT_EQ(db.access(), OptionsDatabase::Access::kWritable);
            EXPECT_EQ(db.getInt("BACKGROUND"), background);
            EXPECT_TRUE(db.setData("Animals:grey.jig", played.data(), played.size()));
        }
        std::string const said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("can be written again"), std::string::npos) << said;
        OptionsDatabase db(game.path);
        EXPECT_EQ(db.getData("Animals:grey.jig"), played);
        EXPECT_EQ(db.getInt("BACKGROUND"), background);
    }
}

// Journal files of another user that refuse writes cannot be mended: the store is read as it
// stands, and says so at open rather than failing each write later.
TEST(OptionsDatabaseReadOnly, JournalFilesOfAnotherUserMakeTheStoreReadOnlyFromTheStart) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    TempFolder tmp;
    StoredGame game(tmp);
    commitIntoTheLogOnly(game.path,
                         "UPDATE options SET value = 8 WHERE key = CAST('BACKGROUND' AS BLOB)");
    uid_t const nobody = 65534;
    // Both journal files are handed to another user, while the database file itself is made
    // writable.
    for (char const* suffix : {"-wal", "-shm"})
        ASSERT_EQ(chown((game.path + suffix).c_str(), nobody, nobody), 0);
    ReadOnlyFolder ordinaryUser(game.folder);
    if (std::string why = ordinaryUser.stillWritable(); !why.empty())
        GTEST_SKIP() << "no read-only folder can be made here: " << why;
    std::filesystem::permissions(game.folder, std::filesystem::perms(0755));
    std::filesystem::permissions(game.path, std::filesystem::perms(0644));
    testing::internal::CaptureStderr();
    {
        OptionsDatabase db(game.path);
        // The store settles on read-only at open, and its reads include the change held in the
        // log.
        EXPECT_EQ(db.access(), OptionsDatabase::Access::kReadOnly);
        EXPECT_EQ(db.getInt("BACKGROUND"), 8);
        EXPECT_FALSE(db.setInt("BACKGROUND", 3));
        EXPECT_EQ(db.lastFailure(), OptionsDatabase::Failure::kReadOnly);
    }
    std::string const said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
    // The store reports that the file cannot be written, not that it is busy.
    EXPECT_EQ(said.find("busy"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::exists(game.path + "-wal"));
}

namespace {

uint32_t bigEndian32(std::string const& bytes, size_t at) {
    // Each byte goes through unsigned char, so bytes above 0x7F are not sign-extended before
    // shifting.
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The saved puzzles that a later run commits into the log alone, each past one page.
std::vector<uint8_t> laterRecord(int i) {
    std::vector<uint8_t> record(1500);
    // Every record's bytes depend on i, so a record read from the wrong key or from a stale page
    // would not match.
    for (size_t b = 0; b < record.size(); ++b)
        record[b] = uint8_t(i * 31 + int(b) * 7);
    return record;
}
// Enough records that the log holds at least as many pages as the cases copy, which
// cutACheckpointShort asserts.
constexpr int kLaterRecords = 60;

std::string laterKey(int i) {
    return "Animals:p" + std::to_string(i) + ".jig";
}

// Commits a later state into the log alone, then leaves what a checkpoint cut short by a crash
// leaves: the first `pages` pages of the log, in page order as a checkpoint copies them, each at
// its last committed content, written into the file; the log whole; the index gone.
void cutACheckpointShort(std::string const& path, size_t pages) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Neither close nor an automatic checkpoint may copy the log into the file, so every later
    // change stays in the log alone.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 0; i < kLaterRecords; ++i) {
        sqlite3_stmt* insert = nullptr;
        // Kind 3 is the kind these tests read back through getData.
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO options VALUES(?, 3, ?)", -1, &insert,
                           nullptr);
        std::string const key = laterKey(i);
        std::vector<uint8_t> const record = laterRecord(i);
        // Keys are bound as blobs, like the stored keys that the UPDATE statements match with CAST
        // AS BLOB.
        sqlite3_bind_blob(insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, record.data(), int(record.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    // BACKGROUND changes last, so reading 8 later shows that the log's final commit was applied.
    EXPECT_EQ(sqlite3_exec(db,
                           "UPDATE options SET value = 8 WHERE key = CAST('BACKGROUND' AS BLOB)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // The log: a 32-byte header that gives the page size, then frames of a 24-byte header (the
    // page number, and the database's size in pages on a commit frame) and the page.
    std::string const log = readFile(path + "-wal");
    ASSERT_GE(log.size(), 32u);
    // The page size sits at byte offset 8 of the log header.
    uint32_t const pageSize = bigEndian32(log, 8);
    size_t const frameSize = 24 + pageSize;
    std::map<uint32_t, size_t> latest, committed;
    // Only whole frames are walked, so a trailing partial frame is ignored.
    for (size_t at = 32; at + frameSize <= log.size(); at += frameSize) {
        // For each page number, latest keeps where its newest copy so far begins, and later frames
        // of the same page replace earlier ones.
        latest[bigEndian32(log, at)] = at + 24;
        // A nonzero database size marks a commit frame. The snapshot taken there holds each page's
        // last committed content, so frames after the final commit are never copied.
        if (bigEndian32(log, at + 4) != 0)
            committed = latest;
    }
    ASSERT_GE(committed.size(), pages) << "the log holds too few pages";
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // std::map walks page numbers in ascending order, and pages counts down to stop after the
    // requested number.
    for (auto it = committed.begin(); it != committed.end() && pages > 0; ++it, --pages) {
        // Pages are numbered from 1, so page n begins at (n - 1) times the page size. Page 3 of
        // 4096-byte pages begins at byte 8192.
        file.seekp(std::streamoff(it->first - 1) * pageSize);
        file.write(log.data() + it->second, pageSize);
    }
    ASSERT_TRUE(file.flush());
    file.close();
    // With the index removed, the next opener has to rebuild it from the log, as after a crash.
    std::filesystem::remove(path + "-shm");
}

} // namespace

// As an ordinary user: a store whose last checkpoint a crash cut short, its index removed, the
// file made read-only in a writable folder (or in a read-only one). Read with its log, it holds
// the last committed state; the run changes and moves nothing, and the values are there once
// the file can be written again.
TEST(OptionsDatabaseReadOnly, AFileWhoseCheckpointWasCutShortIsReadWithItsLog) {
    // The cases copy 1, 6 or 40 pages before the crash, and the last case also keeps the folder
    // read-only.
    struct Case {
        size_t pages; // copied into the file before the crash
        bool folderWritable;
    } const cases[] = {{1, true}, {6, true}, {40, true}, {6, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages copied, the folder " +
                     (c.folderWritable ? "writable" : "read-only"));
        TempFolder tmp;
        StoredGame game(tmp);
        cutACheckpointShort(game.path, c.pages);
        ASSERT_TRUE(std::filesystem::exists(game.path + "-wal"));
        ASSERT_FALSE(std::filesystem::exists(game.path + "-shm"));
        std::vector<std::string> const names = namesIn(game.folder);
        std::string const file = readFile(game.path);
        std::string const log = readFile(game.path + "-wal");
        {
            ReadOnlyFolder ordinaryUser(game.folder);
            if (std::string why = ordinaryUser.stillWritable(); !why.empty())
                GTEST_SKIP() << "no read-only folder can be made here: " << why;
            // The log is made readable and writable by its owner again, so only the database file,
            // and in one case the folder, refuse writes.
            std::filesystem::permissions(game.path + "-wal", std::filesystem::perms(0644));
            if (c.folderWritable)
                std::filesystem::permissions(game.folder, std::filesystem::perms(0755));
            testing::internal::CaptureStderr();
            {
                OptionsDatabase db(game.path);
                EXPECT_EQ(db.access(), OptionsDatabase::Access::kReadOnly);
                // The value 8 and every later record can come only from the log, because the file
                // holds a mix of old pages and copied ones.
                EXPECT_EQ(db.getInt("BACKGROUND"), 8);
                EXPECT_EQ(db.getString("fontName"), "Caf\xE9");
                EXPECT_EQ(db.getData("Animals:grey.jig"), game.record);
                int later = 0;
                for (int i = 0; i < kLaterRecords; ++i)
                    later += db.getData(laterKey(i)) == laterRecord(i);
                EXPECT_EQ(later, kLaterRecords) << "saved puzzles read as last committed";
                EXPECT_FALSE(db.setInt("BACKGROUND", 3));
            }
            std::string const said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
            EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
            // The names and bytes of both the file and the log are unchanged, so reading neither
            // wrote nor checkpointed.
            EXPECT_EQ(namesIn(game.folder), names);
            EXPECT_TRUE(readFile(game.path) == file) << "the file was written";
            EXPECT_TRUE(readFile(game.path + "-wal") == log) << "the log was written";

            std::filesystem::permissions(game.folder, std::filesystem::perms(0755));
            std::filesystem::permissions(game.path, std::filesystem::perms(0644));
            testing::internal::CaptureStderr();
            {
                OptionsDatabase db(game.path);
                EXPECT_EQ(db.access(), OptionsDatabase::Access::kWritable);
                EXPECT_EQ(db.getInt("BACKGROUND"), 8);
                // With the file and folder writable, the next run stores normally and keeps the
                // state that the log held.
                EXPECT_TRUE(db.setInt("PIECES", 35));
            }
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        }
        OptionsDatabase db(game.path);
        EXPECT_EQ(db.getInt("BACKGROUND"), 8);
        EXPECT_EQ(db.getInt("PIECES"), 35);
        // The last later record still reads back once the file has been written through the store.
        EXPECT_EQ(db.getData(laterKey(kLaterRecords - 1)), laterRecord(kLaterRecords - 1));
    }
}

// A file that cannot be written is never renamed or changed, whatever it holds: one whose log
// cannot be read here, an empty one beside a log (SQLite would remove the log as it opened
// it), and a damaged one. The store lives in memory for the run and says why.
TEST(OptionsDatabaseReadOnly, AFileThatCannotBeReadWholeIsLeftAsItStands) {
    struct Case {
        char const* what;
        void (*make)(StoredGame const&); // the file as the run finds it
        void (*whileReadOnly)(StoredGame const&);
        char const* says;
    } const cases[] = {
        {"a log that cannot be read", [](StoredGame const& g) { cutACheckpointShort(g.path, 6); },
         [](StoredGame const& g) {
             // perms::none on the log keeps even its owner from reading it.
             std::filesystem::permissions(g.path + "-wal", std::filesystem::perms::none);
         },
         "cannot open"},
        {"an empty file beside a log",
         [](StoredGame const& g) {
             cutACheckpointShort(g.path, 0);
             // Leaves an empty database file next to a log that holds commits.
             std::filesystem::resize_file(g.path, 0);
         },
         [](StoredGame const&) {}, "cannot open"},
        {"a damaged file",
         [](StoredGame const& g) {
             std::ofstream(g.path, std::ios::binary | std::ios::trunc)
                 << "junk that is no database at all";
         },
         [](StoredGame const&) {}, "damaged and cannot be written"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        StoredGame game(tmp);
        c.make(game);
        std::vector<std::string> const names = namesIn(game.folder);
        // Every file's bytes are kept, to check afterwards that none of them changed.
        std::vector<std::string> contents;
        for (auto const& name : names)
            contents.push_back(readFile(game.folder + "/" + name));
        {
            ReadOnlyFolder ordinaryUser(game.folder);
            if (std::string why = ordinaryUser.stillWritable(); !why.empty())
                GTEST_SKIP() << "no read-only folder can be made here: " << why;
            std::filesystem::permissions(game.folder, std::filesystem::perms(0755));
            c.whileReadOnly(game);
            testing::internal::CaptureStderr();
            {
                OptionsDatabase db(game.path);
                // In kMemory the values live only for this run, so the write succeeds but reaches
                // no file.
                EXPECT_EQ(db.access(), OptionsDatabase::Access::kMemory);
                EXPECT_TRUE(db.setInt("PIECES", 5));
            }
            std::string const said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_NE(said.find("kept in memory"), std::string::npos) << said;
            // Nothing is moved aside, not even the damaged file, because the folder refuses the
            // rename.
            EXPECT_EQ(said.find("moved"), std::string::npos) << said;
        }
        EXPECT_EQ(namesIn(game.folder), names);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_TRUE(readFile(game.folder + "/" + names[i]) == contents[i]) << names[i];
    }
}

// Neither a damaged file that cannot be moved aside nor a file that cannot be made is lost or
// called what it is not: the store lives in memory, and the folder keeps what it held.
TEST(OptionsDatabaseReadOnlyFolder, WhatCannotBeUsedIsLeftAsItIsAndTheStoreLivesInMemory) {
    struct Case {
        char const* what;
        char const* bytes; // null: no file
        char const* says;
    } const cases[] = {
        {"no file in a read-only folder", nullptr, "cannot open"},
        {"a damaged file in a read-only folder", "junk that is no database at all",
         "damaged and cannot be written"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        std::string const folder = tmp.path("cfg");
        std::filesystem::create_directory(folder);
        std::string const path = folder + "/o.sqlite";
        if (c.bytes)
            std::ofstream(path, std::ios::binary) << c.bytes;
        std::vector<std::string> const names = namesIn(folder);
        ReadOnlyFolder readOnly(folder);
        if (std::string why = readOnly.stillWritable(); !why.empty())
            GTEST_SKIP() << "no read-only folder can be made here: " << why;
        testing::internal::CaptureStderr();
        {
            OptionsDatabase db(path);
            // With no file and no way to make one, or with a damaged file that cannot be renamed,
            // the store falls back to memory.
            EXPECT_EQ(db.access(), OptionsDatabase::Access::kMemory);
            EXPECT_TRUE(db.setInt("PIECES", 5));
            EXPECT_EQ(db.getInt("PIECES"), 5);
        }
        std::string const said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("kept in memory"), std::string::npos) << said;
        if (!c.bytes) {
            // Without a file there is nothing to call damaged.
            EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        }
        EXPECT_EQ(namesIn(folder), names);
        if (c.bytes) {
            EXPECT_EQ(readFile(path), c.bytes);
        }
    }
}

TEST(OptionsDatabaseAccess, AFileThatCanBeWrittenIsWritableAndNoPathLivesInMemory) {
    TempFolder tmp;
    OptionsDatabase file(tmp.path("o.sqlite"));
    EXPECT_EQ(file.access(), OptionsDatabase::Access::kWritable);
    EXPECT_TRUE(file.setInt("A", 1));
    EXPECT_EQ(file.lastFailure(), OptionsDatabase::Failure::kNone);
    // An empty path gives a store that lives in memory.
    EXPECT_EQ(OptionsDatabase("").access(), OptionsDatabase::Access::kMemory);
}

TEST(OptionsDatabasePath, AFileWhereTheFolderShouldBeGivesNoPath) {
    TempFolder tmp;
    tmp.write("cfg", "a file where the configuration folder should be");
    ScopedEnv config("XDG_CONFIG_HOME", tmp.path("cfg").c_str());
    // A regular file where the configuration folder should be gives no path, and the file is not
    // replaced.
    EXPECT_EQ(OptionsDatabase::pathFor("quarnvale.Jigsaw"), "");
    // folder still names where the folder would be, even though it could not be made.
    EXPECT_EQ(OptionsDatabase::folder(), tmp.path("cfg") + "/tessaloon");
    EXPECT_EQ(readFile(tmp.path("cfg")), "a file where the configuration folder should be");
}

TEST(OptionsDatabaseMoveAside, AnEarlierDamagedCopyIsNeverOverwritten) {
    TempFolder tmp;
    std::string path = tmp.path("o.sqlite");
    testing::internal::CaptureStderr();
    // Each pass writes different junk at the same path and opens it, so the second damaged copy
    // must get its own name instead of replacing the first.
    for (char const* junk :
         {"first junk that is no database at all", "second junk that is no database at all"}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << junk;
        OptionsDatabase db(path);
    }
    testing::internal::GetCapturedStderr();
    int moved = 0;
    for (auto const& name : namesIn(tmp.path()))
        moved += name.find(".damaged-") != std::string::npos;
    EXPECT_EQ(moved, 2);
}

TEST(OptionsDatabaseDurability, AKillDuringRewritesLeavesOneWholeRecord) {
    TempFolder tmp;
    std::string path = tmp.path("o.sqlite");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never returns. It rewrites one 64 KiB record forever, with every byte set to the
    // round number modulo 256, so a torn write would show mixed bytes.
    if (child == 0) {
        OptionsDatabase db(path);
        for (int round = 0;; ++round) {
            std::vector<uint8_t> value(65536, uint8_t(round));
            db.setData("PUZZLE", value.data(), value.size());
            // After the fourth completed write, the child signals through the pipe, so at least
            // one whole record is committed before the kill.
            if (round == 3) {
                char c = 1;
                (void)!write(ready[1], &c, 1);
            }
        }
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // SIGKILL ends the child wherever it is, with no chance to finish a write or clean up.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    testing::internal::CaptureStderr();
    OptionsDatabase db(path);
    // No message means the store found the file intact and did not move it aside.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the file passed its check";
    auto value = db.getData("PUZZLE");
    ASSERT_TRUE(value);
    ASSERT_EQ(value->size(), 65536u);
    EXPECT_TRUE(
        std::all_of(value->begin(), value->end(), [&](uint8_t b) { return b == (*value)[0]; }));
}

TEST(OptionsDatabaseThreads, WritersOnSeveralThreadsKeepEveryValue) {
    TempFolder tmp;
    OptionsDatabase db(tmp.path("o.sqlite"));
    constexpr int kThreads = 3, kWrites = 40;
    // The barrier releases all threads together, so their writes interleave on the one store.
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            std::string own = "OWN" + std::to_string(t);
            for (int i = 1; i <= kWrites; ++i) {
                db.setInt(own, i);
                db.setInt("SHARED", t * 1000 + i);
                db.getInt("SHARED");
            }
        });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(db.getInt("OWN" + std::to_string(t)), kWrites);
    int shared = db.getInt("SHARED").value_or(-1);
    // SHARED ends as some thread's last write, t * 1000 + 40, so its remainder by 1000 is 40
    // whichever thread wrote last. Thread 2's last write, 2040, gives 40.
    EXPECT_EQ(shared % 1000, kWrites);
}

TEST(OptionsDatabaseThreadsDeathTest, ReadsOnAThreadThatMustNotBlockStopADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the rule is checked only in builds without NDEBUG";
#else
    // threadsafe re-runs the test binary for the death check, as the test uses threads elsewhere
    // in the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder tmp;
    struct Case {
        char const* name;
        std::function<void(OptionsDatabase&)> read;
    } const cases[] = {
        {"an integer", [](OptionsDatabase& db) { db.getInt("N"); }},
        {"a string", [](OptionsDatabase& db) { db.getString("S"); }},
        {"data", [](OptionsDatabase& db) { db.getData("D"); }},
        {"the keys", [](OptionsDatabase& db) { db.keys(); }},
        {"the small options", [](OptionsDatabase& db) { db.smallOptions(); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsDatabase db(tmp.path("o.sqlite"));
        c.read(db); // allowed on an unmarked thread
        // disallow marks the current thread as one that must not block. In a debug build, each
        // kind of read then aborts with the given message.
        EXPECT_DEATH(
            {
                host::BlockingCheck::disallow();
                c.read(db);
            },
            "disk work while the canvas lock is held");
    }
#endif
}
