#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace host {

// One options domain kept in an SQLite file: one table of key, kind and value, keys compared
// and ordered as bytes. Integers are 32-bit, strings are stored as UTF-8 and handed in and out
// as the program's Windows-1252 bytes, data values are blobs of at most kMaxDataBytes.
//
// Durability: every write is its own transaction, committed with a full sync, unless it runs
// inside a Batch, which commits once at its end. A write of the value already stored commits
// nothing. A busy database (another copy of the program writing) is waited for a few seconds;
// then the write fails with a line on standard error. lastFailure() tells why a write failed.
//
// Damage: at open, a file that can be written and that SQLite, reading it with its log, calls
// no database or malformed, that fails a quick integrity check, or that holds anything but the
// options table in its shape is renamed to "<file>.damaged-<UTC date-time>" (its journal files
// too, never over an earlier one), one message on standard error names both paths, and a fresh
// database is made.
//
// Access: an intact file that the process cannot write (its mode, its folder's, a read-only
// file system) is read as it stands, with its log when it has one: every read answers what it
// holds and every write fails at once without touching it. Such a file is never renamed or
// written, not even when it is damaged. A file that cannot be opened at all, one whose log
// cannot be read from here, a damaged one that cannot be written or moved aside, and no path at
// all leave the store in memory for the run. Each of these says so in one line on standard
// error; access() tells the caller which it is. A file that cannot be written is read without
// making the journal files beside it that SQLite would otherwise leave with its read-only mode;
// journal files that an earlier run left so are given the file's mode again at open once the
// file can be written, so that they do not refuse every later write.
//
// Threads: any thread but one that must not block on the disk (host::BlockingCheck: a holder of
// the canvas lock), which reads and writes assert in debug builds. One connection behind one
// recursive mutex; a Batch holds the mutex for its whole length, so other threads' reads and
// writes wait for it, its full sync included.
class OptionsDatabase {
public:
    static constexpr int kMaxDataBytes = 16 * 1024 * 1024;

    enum class Access {
        kWritable, // the file, read and written
        kReadOnly, // the file as it stands; every write fails
        kMemory,   // kept in memory for the run only
        kNone,     // nothing can be kept: reads answer nothing and writes fail
    };

    // Why a write failed.
    enum class Failure {
        kNone,     // it did not
        kReadOnly, // the file, its journal files, folder or file system cannot be written
        kFull,     // no room is left on the disk (or in the user's quota)
        kBusy,     // another copy of the program held the file past the wait
        kTooLarge, // the value is above kMaxDataBytes
        kNoStore,  // nothing can be kept at all
        kOther,    // anything else SQLite reports
    };

    // Opens the file at path, or an in-memory store when path is empty.
    explicit OptionsDatabase(std::string const& path, int busyTimeoutMs = 3000);
    ~OptionsDatabase();
    OptionsDatabase(OptionsDatabase const&) = delete;
    OptionsDatabase& operator=(OptionsDatabase const&) = delete;

    // ${XDG_CONFIG_HOME:-$HOME/.config}/tessaloon/<domain>.sqlite with the domain's bytes other
    // than letters, digits, ".", "-" and "_" percent-encoded; a relative XDG_CONFIG_HOME is
    // ignored. The folders are made (mode 0700) when missing; "" when none can be.
    static std::string pathFor(std::string_view domain);
    // The folder that pathFor puts the files in, made or not; "" without a home folder.
    static std::string folder();

    std::optional<int32_t> getInt(std::string_view key);
    bool setInt(std::string_view key, int32_t value);
    // The Windows-1252 bytes of a stored string; none when missing, of another kind, or
    // without a Windows-1252 form.
    std::optional<std::string> getString(std::string_view key);
    bool setString(std::string_view key, std::string_view windows1252);
    std::optional<std::vector<uint8_t>> getData(std::string_view key);
    // Refuses (false, nothing written) a value above kMaxDataBytes.
    bool setData(std::string_view key, uint8_t const* bytes, size_t length);
    // Removes each key in one transaction; true when the commit succeeded.
    bool remove(std::vector<std::string> const& keys);
    // Every key in byte order.
    std::vector<std::string> keys();

    // An integer or string option as getInt or getString answers it.
    struct SmallOption {
        std::string key;
        bool isInteger = false;
        int32_t integer = 0;
        std::string windows1252;
    };
    // Every integer and string option in byte order of key, in one statement; a row that getInt
    // and getString answer nothing for (data, out of range, no Windows-1252 form) is left out.
    std::vector<SmallOption> smallOptions();

    // The path of the file, "" in memory.
    std::string const& path() const { return m_path; }
    Access access() const { return m_access; }
    // Why the latest write or removal failed, kNone when it succeeded; with writers on several
    // threads, the latest of any of them.
    Failure lastFailure();
    // How many transactions were committed since the open: each is one full sync of the file.
    uint64_t commitCount() const { return m_commits.load(std::memory_order_relaxed); }

    // Runs the writes of its scope as one transaction, committed at its end (rolled back when
    // one of them failed).
    class Batch {
    public:
        explicit Batch(OptionsDatabase& db);
        ~Batch();
        Batch(Batch const&) = delete;
        Batch& operator=(Batch const&) = delete;

    private:
        OptionsDatabase& m_db;
        std::unique_lock<std::recursive_mutex> m_lock;
    };

private:
    enum Kind : int { kInteger = 1, kString = 2, kData = 3 };
    // What opening the file found: usable, damaged (the only answer that moves it aside), or
    // neither (it cannot be opened, written or read from here).
    enum class Found { kUsable, kDamaged, kUnusable, kUnwritable };
    struct Stored;

    void openFile(int busyTimeoutMs);
    void mendJournalFiles();
    Found openAndCheck(int busyTimeoutMs);
    Found openReadOnly(int busyTimeoutMs);
    Found check(bool& hasTable);
    // The file can take writes (not read-only, not closed).
    bool writable() const { return m_db && m_access != Access::kReadOnly; }
    bool canWrite();
    void openInMemory();
    bool moveAside();
    void close();
    bool createTable();

    std::optional<Stored> read(std::string_view key);
    bool write(std::string_view key, Kind kind, void const* value, size_t length, int64_t integer);
    bool begin();
    bool commit();
    void rollback();
    bool exec(char const* sql);
    // Records why the connection's latest call failed; answers false.
    bool failed();
    bool failed(Failure why);

    std::string m_path;
    sqlite3* m_db = nullptr;
    Access m_access = Access::kNone;
    std::recursive_mutex m_mutex;
    int m_batchDepth = 0;
    bool m_batchFailed = false;
    Failure m_lastFailure = Failure::kNone;
    std::atomic<uint64_t> m_commits{0};
};

} // namespace host
