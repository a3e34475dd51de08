#include "host/OptionsDatabase.h"

#include "host/BlockingCheck.h"

#include "host/PercentEncoding.h"
#include "host/Windows1252.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace host {

namespace {

char const kTableSql[] =
    "CREATE TABLE options(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, char const* sql) {
        if (db)
            sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(Statement const&) = delete;
    Statement& operator=(Statement const&) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    void bindKey(int index, std::string_view key) {
        sqlite3_bind_blob(m_stmt, index, key.data(), int(key.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_stmt); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool isPlainDomainByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Makes each missing folder of path with mode 0700; false when one cannot be made.
bool makeFolders(std::filesystem::path const& path) {
    std::filesystem::path partial;
    for (auto const& part : path) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

bool exists(std::string const& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// What a failed SQLite call means for the one who wanted to write, from its result code and the
// system's error number behind it.
OptionsDatabase::Failure failureOf(int rc, int systemError) {
    using Failure = OptionsDatabase::Failure;
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Failure::kBusy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Failure::kReadOnly;
    case SQLITE_FULL:
        return Failure::kFull;
    default:
        break;
    }
    if (systemError == ENOSPC || systemError == EDQUOT)
        return Failure::kFull;
    if (systemError == EROFS || systemError == EACCES || systemError == EPERM)
        return Failure::kReadOnly;
    return Failure::kOther;
}

// The reason in a line on standard error.
char const* reasonOf(OptionsDatabase::Failure failure) {
    using Failure = OptionsDatabase::Failure;
    switch (failure) {
    case Failure::kBusy:
        return "it is busy";
    case Failure::kReadOnly:
        return "it cannot be written";
    case Failure::kFull:
        return "the disk is full";
    case Failure::kTooLarge:
        return "the value is too large";
    case Failure::kNoStore:
        return "there is no store";
    case Failure::kNone:
    case Failure::kOther:
        break;
    }
    return "SQLite refused it";
}

// An SQLite "file:" URI of an absolute path.
std::string fileUri(std::string const& path) {
    return "file:" + percentEncodedPath(path);
}

} // namespace

struct OptionsDatabase::Stored {
    int kind = 0;
    int type = SQLITE_NULL;
    int64_t integer = 0;
    std::string bytes;
};

OptionsDatabase::OptionsDatabase(std::string const& path, int busyTimeoutMs) : m_path(path) {
    if (m_path.empty())
        openInMemory();
    else
        openFile(busyTimeoutMs);
}

OptionsDatabase::~OptionsDatabase() {
    close();
}

std::string OptionsDatabase::folder() {
    std::filesystem::path base;
    char const* config = std::getenv("XDG_CONFIG_HOME");
    char const* home = std::getenv("HOME");
    if (config && config[0] == '/')
        base = config;
    else if (home && home[0] == '/')
        base = std::filesystem::path(home) / ".config";
    else
        return "";
    return (base / "tessaloon").string();
}

std::string OptionsDatabase::pathFor(std::string_view domain) {
    std::filesystem::path folder = OptionsDatabase::folder();
    if (folder.empty() || !makeFolders(folder))
        return "";
    std::string name;
    for (unsigned char c : domain) {
        if (isPlainDomainByte(c)) {
            name += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            name += escaped;
        }
    }
    return (folder / (name + ".sqlite")).string();
}

void OptionsDatabase::openFile(int busyTimeoutMs) {
    mendJournalFiles();
    Found found = openAndCheck(busyTimeoutMs);
    if (found == Found::kUsable) {
        m_access = Access::kWritable;
        return;
    }
    close();
    if (found == Found::kUnwritable) {
        found = openReadOnly(busyTimeoutMs);
        if (found == Found::kUsable) {
            m_access = Access::kReadOnly;
            std::fprintf(stderr,
                         "tessaloon: the options database %s cannot be written; it is read as "
                         "it stands and changes are not kept\n",
                         m_path.c_str());
            return;
        }
        close();
        // A file that cannot be written is left as it stands, damaged or not: it was made so on
        // purpose, or another user's copy of the program may still mend it.
        if (found == Found::kDamaged)
            std::fprintf(stderr,
                         "tessaloon: the options database %s is damaged and cannot be written; "
                         "it is left as it is\n",
                         m_path.c_str());
    } else if (found == Found::kDamaged && moveAside()) {
        // Only a file that failed its checks as SQLite reads it, with its log, is moved aside:
        // one that cannot be opened or read from here is left as it is.
        if (openAndCheck(busyTimeoutMs) == Found::kUsable) {
            m_access = Access::kWritable;
            return;
        }
        close();
    }
    std::fprintf(stderr,
                 "tessaloon: cannot open the options database %s; options are kept in "
                 "memory for this run\n",
                 m_path.c_str());
    openInMemory();
}

// Opens the file for reading and writing (making it when missing) and checks it; a new file
// gets the table.
OptionsDatabase::Found OptionsDatabase::openAndCheck(int busyTimeoutMs) {
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return Found::kUnusable;
    // SQLite falls back to reading alone when the file cannot be written.
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return Found::kUnwritable;
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 0);
    bool hasTable = false;
    Found found = check(hasTable);
    // A file that can be written in a folder that cannot: its journal cannot be made there.
    if (found == Found::kUnusable)
        return Found::kUnwritable;
    if (found != Found::kUsable)
        return found;
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    if (!hasTable && !createTable())
        return Found::kUnusable;
    // Journal files that refuse writes (another user's, left read-only) let the file be read
    // alone, which only a write shows; another copy of the program writing is no refusal.
    if (!exec("BEGIN IMMEDIATE"))
        return failureOf(sqlite3_errcode(m_db), sqlite3_system_errno(m_db)) == Failure::kReadOnly
                   ? Found::kUnwritable
                   : Found::kUsable;
    rollback();
    return Found::kUsable;
}

// A run that could not write the file may have left its journal files beside it with the
// file's read-only mode, which SQLite gives them when it makes them; they would refuse every
// later write. Once the file's mode lets its owner write, the user's own journal files get that
// mode again. Nothing is removed or read here: at open SQLite itself replays a log that holds
// changes, and checkpoints it into the file and removes both files once the last connection
// closes, under its own locks, so that a copy of the program that has the file open loses
// nothing.
void OptionsDatabase::mendJournalFiles() {
    struct stat file;
    if (stat(m_path.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || !(file.st_mode & S_IWUSR))
        return;
    bool mended = false;
    for (char const* suffix : {"-wal", "-shm"}) {
        std::string const journal = m_path + suffix;
        struct stat st;
        if (lstat(journal.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) ||
            st.st_uid != geteuid())
            continue;
        mended = chmod(journal.c_str(), file.st_mode & 0777) == 0 || mended;
    }
    if (mended)
        std::fprintf(stderr,
                     "tessaloon: the journal files of the options database %s were left "
                     "read-only by a run that could not write it; they can be written again\n",
                     m_path.c_str());
}

// Opens the file for reading alone, with its log when it has one, and makes nothing beside it.
// A plain reader of a database in WAL mode makes a missing log or shared-memory index with the
// file's read-only mode and leaves it there to refuse later writes, so:
// - without a log, the file is opened as immutable, which reads it as it stands;
// - with a log and its index (a copy of the program has it open, or a crash left them), as
//   SQLite opens it, under its locks;
// - with a log alone (a crash, then the index removed), in exclusive locking mode, which keeps
//   the index in private memory, on the VFS that takes no locks (a lock for that mode needs a
//   file open for writing). A writer keeps the index while it has the file open, so none is
//   there to be waited for, and what is read here is never written back.
// A log that cannot be read leaves the file unusable from here: read without it, the file may
// look damaged or old.
OptionsDatabase::Found OptionsDatabase::openReadOnly(int busyTimeoutMs) {
    struct stat file;
    if (stat(m_path.c_str(), &file) != 0)
        return Found::kUnusable;
    bool const log = exists(m_path + "-wal");
    bool const index = exists(m_path + "-shm");
    // SQLite removes the log of an empty file as it opens it.
    if (log && !index && file.st_size == 0)
        return Found::kUnusable;
    std::string const name = log ? m_path : fileUri(m_path) + "?immutable=1";
    int const flags = SQLITE_OPEN_READONLY | (log ? 0 : SQLITE_OPEN_URI);
    char const* const vfs = log && !index ? "unix-none" : nullptr;
    if (sqlite3_open_v2(name.c_str(), &m_db, flags, vfs) != SQLITE_OK)
        return Found::kUnusable;
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 0);
    // A reader never checkpoints the log of another copy into a file it cannot write.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (vfs && !exec("PRAGMA locking_mode=EXCLUSIVE"))
        return Found::kUnusable;
    bool hasTable = false;
    return check(hasTable);
}

// Whether the open file is whole and ours: a quick integrity check and the schema. Only
// SQLite's own verdicts (no database, malformed, a failed check, a foreign schema) are damage;
// another copy of the program holding it is not.
OptionsDatabase::Found OptionsDatabase::check(bool& hasTable) {
    auto verdict = [](int rc) {
        if (rc == SQLITE_BUSY)
            return Found::kUsable;
        return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB ? Found::kDamaged : Found::kUnusable;
    };
    hasTable = true;
    {
        Statement check(m_db, "PRAGMA quick_check");
        if (!check)
            return verdict(sqlite3_errcode(m_db));
        int rc = check.step();
        if (rc != SQLITE_ROW)
            return verdict(rc);
        if (std::strcmp(reinterpret_cast<char const*>(sqlite3_column_text(check.get(), 0)), "ok") !=
            0)
            return Found::kDamaged;
    }
    int tables = 0;
    bool ours = true;
    {
        Statement schema(m_db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL");
        if (!schema)
            return verdict(sqlite3_errcode(m_db));
        int rc;
        while ((rc = schema.step()) == SQLITE_ROW) {
            ++tables;
            auto sql = reinterpret_cast<char const*>(sqlite3_column_text(schema.get(), 0));
            ours = ours && sql && std::strcmp(sql, kTableSql) == 0;
        }
        if (rc != SQLITE_DONE)
            return verdict(rc);
    }
    if (tables > 1 || !ours)
        return Found::kDamaged;
    hasTable = tables == 1;
    return Found::kUsable;
}

void OptionsDatabase::openInMemory() {
    m_path.clear();
    m_access = Access::kMemory;
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK || !createTable()) {
        close();
        m_access = Access::kNone;
        std::fprintf(stderr, "tessaloon: options cannot be kept at all for this run\n");
    }
}

bool OptionsDatabase::createTable() {
    return exec(kTableSql);
}

// Renames the file and its journals to "<name>.damaged-<stamp>", never over an earlier one.
bool OptionsDatabase::moveAside() {
    std::string target = m_path + ".damaged-" + utcStamp();
    for (int n = 2; exists(target); ++n)
        target = m_path + ".damaged-" + utcStamp() + "-" + std::to_string(n);
    if (std::rename(m_path.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr,
                     "tessaloon: the options database %s is damaged and cannot be moved "
                     "aside\n",
                     m_path.c_str());
        return false;
    }
    for (char const* journal : {"-wal", "-shm", "-journal"}) {
        std::string from = m_path + journal;
        if (exists(from))
            std::rename(from.c_str(), (target + journal).c_str());
    }
    std::fprintf(stderr,
                 "tessaloon: the options database %s was damaged; it was moved to %s and a new "
                 "one was made\n",
                 m_path.c_str(), target.c_str());
    return true;
}

void OptionsDatabase::close() {
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool OptionsDatabase::exec(char const* sql) {
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool OptionsDatabase::begin() {
    if (exec("BEGIN IMMEDIATE"))
        return true;
    failed();
    std::fprintf(stderr, "tessaloon: a change to the options database %s was not saved: %s\n",
                 m_path.empty() ? "in memory" : m_path.c_str(), reasonOf(m_lastFailure));
    return false;
}

bool OptionsDatabase::commit() {
    if (exec("COMMIT")) {
        m_commits.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    failed();
    rollback();
    std::fprintf(stderr, "tessaloon: a change to the options database %s was not saved: %s\n",
                 m_path.c_str(), reasonOf(m_lastFailure));
    return false;
}

bool OptionsDatabase::failed() {
    return failed(failureOf(sqlite3_errcode(m_db), sqlite3_system_errno(m_db)));
}

bool OptionsDatabase::failed(Failure why) {
    m_lastFailure = why;
    return false;
}

// Whether writes can be tried; records why not.
bool OptionsDatabase::canWrite() {
    if (writable())
        return true;
    return failed(m_db ? Failure::kReadOnly : Failure::kNoStore);
}

OptionsDatabase::Failure OptionsDatabase::lastFailure() {
    std::lock_guard lock(m_mutex);
    return m_lastFailure;
}

void OptionsDatabase::rollback() {
    exec("ROLLBACK");
}

std::optional<OptionsDatabase::Stored> OptionsDatabase::read(std::string_view key) {
    Statement select(m_db, "SELECT kind, value FROM options WHERE key = ?");
    if (!select)
        return std::nullopt;
    select.bindKey(1, key);
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    Stored s;
    s.kind = sqlite3_column_int(select.get(), 0);
    s.type = sqlite3_column_type(select.get(), 1);
    if (s.type == SQLITE_INTEGER) {
        s.integer = sqlite3_column_int64(select.get(), 1);
    } else if (s.type == SQLITE_TEXT || s.type == SQLITE_BLOB) {
        auto data = static_cast<char const*>(sqlite3_column_blob(select.get(), 1));
        s.bytes.assign(data ? data : "", size_t(sqlite3_column_bytes(select.get(), 1)));
    }
    return s;
}

bool OptionsDatabase::write(std::string_view key, Kind kind, void const* value, size_t length,
                            int64_t integer) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::lock_guard lock(m_mutex);
    // In a batch that failed, its failure stands.
    if (!canWrite() || (m_batchDepth > 0 && m_batchFailed))
        return false;
    m_lastFailure = Failure::kNone;
    auto stored = read(key);
    if (stored && stored->kind == kind &&
        (kind == kInteger ? stored->type == SQLITE_INTEGER && stored->integer == integer
                          : stored->type == (kind == kString ? SQLITE_TEXT : SQLITE_BLOB) &&
                                std::string_view(stored->bytes) ==
                                    std::string_view(static_cast<char const*>(value), length)))
        return true;
    bool own = m_batchDepth == 0;
    if (own && !begin())
        return false;
    Statement insert(m_db, "INSERT OR REPLACE INTO options(key, kind, value) VALUES(?, ?, ?)");
    bool ok = bool(insert);
    if (ok) {
        insert.bindKey(1, key);
        sqlite3_bind_int(insert.get(), 2, kind);
        if (kind == kInteger)
            sqlite3_bind_int64(insert.get(), 3, integer);
        else if (kind == kString)
            sqlite3_bind_text(insert.get(), 3, static_cast<char const*>(value), int(length),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_blob(insert.get(), 3, value, int(length), SQLITE_TRANSIENT);
        ok = insert.step() == SQLITE_DONE;
    }
    if (!ok)
        failed();
    if (!own) {
        m_batchFailed = m_batchFailed || !ok;
        return ok;
    }
    if (!ok) {
        rollback();
        return false;
    }
    return commit();
}

namespace {

bool isInt32(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

} // namespace

std::optional<int32_t> OptionsDatabase::getInt(std::string_view key) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::lock_guard lock(m_mutex);
    auto s = read(key);
    if (!s || s->kind != kInteger || s->type != SQLITE_INTEGER || !isInt32(s->integer))
        return std::nullopt;
    return int32_t(s->integer);
}

bool OptionsDatabase::setInt(std::string_view key, int32_t value) {
    return write(key, kInteger, nullptr, 0, value);
}

std::optional<std::string> OptionsDatabase::getString(std::string_view key) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::optional<Stored> s;
    {
        std::lock_guard lock(m_mutex);
        s = read(key);
    }
    std::string out;
    if (!s || s->kind != kString || s->type != SQLITE_TEXT || !Windows1252::fromUtf8(s->bytes, out))
        return std::nullopt;
    return out;
}

bool OptionsDatabase::setString(std::string_view key, std::string_view windows1252) {
    std::string utf8 = Windows1252::toUtf8(windows1252.data(), windows1252.size());
    return write(key, kString, utf8.data(), utf8.size(), 0);
}

std::optional<std::vector<uint8_t>> OptionsDatabase::getData(std::string_view key) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::lock_guard lock(m_mutex);
    auto s = read(key);
    if (!s || s->kind != kData || s->type != SQLITE_BLOB || s->bytes.size() > kMaxDataBytes)
        return std::nullopt;
    return std::vector<uint8_t>(s->bytes.begin(), s->bytes.end());
}

bool OptionsDatabase::setData(std::string_view key, uint8_t const* bytes, size_t length) {
    if (length > size_t(kMaxDataBytes)) {
        {
            std::lock_guard lock(m_mutex);
            failed(Failure::kTooLarge);
        }
        std::fprintf(stderr, "tessaloon: an option of %zu bytes is too large to be saved\n",
                     length);
        return false;
    }
    // SQLite binds an empty blob from a null pointer as NULL: give it a real address.
    static uint8_t const none = 0;
    return write(key, kData, length ? bytes : &none, length, 0);
}

bool OptionsDatabase::remove(std::vector<std::string> const& keys) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::lock_guard lock(m_mutex);
    if (!canWrite() || (m_batchDepth > 0 && m_batchFailed))
        return false;
    m_lastFailure = Failure::kNone;
    bool own = m_batchDepth == 0;
    if (own && !begin())
        return false;
    bool ok = true;
    for (auto const& key : keys) {
        Statement erase(m_db, "DELETE FROM options WHERE key = ?");
        ok = bool(erase);
        if (!ok)
            break;
        erase.bindKey(1, key);
        ok = erase.step() == SQLITE_DONE;
        if (!ok)
            break;
    }
    if (!ok)
        failed();
    if (!own) {
        m_batchFailed = m_batchFailed || !ok;
        return ok;
    }
    if (!ok) {
        rollback();
        return false;
    }
    return commit();
}

std::vector<std::string> OptionsDatabase::keys() {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    Statement select(m_db, "SELECT key FROM options ORDER BY key");
    if (!select)
        return out;
    while (select.step() == SQLITE_ROW) {
        auto data = static_cast<char const*>(sqlite3_column_blob(select.get(), 0));
        out.emplace_back(data ? data : "", size_t(sqlite3_column_bytes(select.get(), 0)));
    }
    return out;
}

std::vector<OptionsDatabase::SmallOption> OptionsDatabase::smallOptions() {
    TESS_ASSERT_BLOCKING_ALLOWED();
    std::vector<SmallOption> out;
    std::lock_guard lock(m_mutex);
    Statement select(m_db,
                     "SELECT key, kind, value FROM options WHERE kind IN (1, 2) ORDER BY key");
    if (!select)
        return out;
    while (select.step() == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        int const kind = sqlite3_column_int(row, 1);
        int const type = sqlite3_column_type(row, 2);
        auto key = static_cast<char const*>(sqlite3_column_blob(row, 0));
        SmallOption option;
        option.key.assign(key ? key : "", size_t(sqlite3_column_bytes(row, 0)));
        if (kind == kInteger && type == SQLITE_INTEGER) {
            int64_t const v = sqlite3_column_int64(row, 2);
            if (!isInt32(v))
                continue;
            option.isInteger = true;
            option.integer = int32_t(v);
        } else if (kind == kString && type == SQLITE_TEXT) {
            auto text = static_cast<char const*>(sqlite3_column_blob(row, 2));
            std::string utf8(text ? text : "", size_t(sqlite3_column_bytes(row, 2)));
            if (!Windows1252::fromUtf8(utf8, option.windows1252))
                continue;
        } else {
            continue;
        }
        out.push_back(std::move(option));
    }
    return out;
}

OptionsDatabase::Batch::Batch(OptionsDatabase& db) : m_db(db), m_lock(db.m_mutex) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    if (m_db.m_batchDepth++ == 0) {
        m_db.m_lastFailure = Failure::kNone;
        m_db.m_batchFailed = !m_db.canWrite() || !m_db.begin();
    }
}

OptionsDatabase::Batch::~Batch() {
    if (--m_db.m_batchDepth > 0)
        return;
    if (!m_db.writable())
        return;
    if (m_db.m_batchFailed) {
        m_db.rollback();
        return;
    }
    m_db.commit();
}

} // namespace host
