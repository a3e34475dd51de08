/*
 * Keeps one player's options and high scores in a per-name options database, with caches in memory
 * in front of it. loadOptions picks the domain and key prefix from the name and opens the
 * database. It then fills the integer and string caches and the overrides from the resources
 * folder, and only then reads credits, scores and font settings. Reads look at the overrides
 * first, then the caches. Writes go to the database under m_writer and change a cache only after
 * the store accepts them. High scores live in a table from mode to ranked rows and are written as
 * numbered keys in one batch.
 */
#include "sprite/User.h"

#include "core/PlatformIndependent.h"
#include "core/Vector.h"
#include "host/Folders.h"
#include "host/OptionsDatabase.h"
#include "host/RegularFile.h"
#include "host/ResourcesFolder.h"
#include "host/Windows1252.h"
#include "sprite/NewFontSprite.h"
#include "sprite/ScoreObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace sprite {

namespace {

constexpr int kMaxScoreRows = 10;
constexpr int kMaxStringBytes = 255;
constexpr int kNoCredits = 500000;

// A view of the string's bytes, valid only while s lives unchanged.
std::string_view bytesOf(lang::String const& s) {
    return std::string_view(static_cast<char const*>(s), size_t(s.length()));
}

lang::String stringOf(std::string_view bytes) {
    lang::String s;
    for (char c : bytes)
        s.append(c);
    return s;
}

// The bytes of <folder>/<name>, at most limit of them; none when the name would leave that
// folder or it names no readable regular file (a pipe there would block).
std::optional<std::string> readOverride(std::string const& folder, std::string_view n,
                                        size_t limit) {
    // The name must be one path component: not empty, not . or .., at most 255 bytes, and without
    // a slash or zero byte. This keeps the joined path inside folder.
    if (n.empty() || n == "." || n == ".." || n.size() > 255 ||
        n.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    host::RegularFile file;
    if (!file.open((folder + "/" + std::string(n)).c_str()))
        return std::nullopt;
    // At most limit bytes are read, however large the file. A failed or short read keeps only the
    // bytes already obtained.
    std::string bytes(std::min(limit, size_t(file.size())), '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        long got = file.readAt(int64_t(filled), bytes.data() + filled, bytes.size() - filled);
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    bytes.resize(filled);
    return bytes;
}

// The value of a "RegI" item: four bytes, big-endian.
std::optional<int32_t> intOverride(std::string const& bytes) {
    if (bytes.size() != 4)
        return std::nullopt;
    auto u = [&](int i) { return uint32_t(static_cast<unsigned char>(bytes[size_t(i)])); };
    // Example: the bytes 00 00 01 2C give 300.
    return int32_t(u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3));
}

// The part of a key before its first backslash, when it takes part in sub-key sweeps.
std::optional<std::string_view> subKeyPart(std::string const& key) {
    size_t b = key.find('\\');
    // A key with no backslash, or one that starts with a backslash, belongs to no sub-key group.
    if (b == std::string::npos || b == 0)
        return std::nullopt;
    return std::string_view(key).substr(0, b);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only ASCII letters are folded; all other bytes must match exactly.
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The stored keys whose part before their first backslash is key (any letter case), or key
// itself when there is none such: deleting a name deletes its sub-keys.
std::vector<std::string> keysDeletedBy(std::string_view key, host::OptionsDatabase& domain) {
    std::vector<std::string> doomed;
    // Example: deleting Score while Score\1 and SCORE\2 are stored removes both. When no such key
    // is stored, only Score is removed.
    for (auto& stored : domain.keys()) {
        auto part = subKeyPart(stored);
        if (part && sameIgnoringCase(*part, key))
            doomed.push_back(std::move(stored));
    }
    if (doomed.empty())
        doomed.emplace_back(key);
    return doomed;
}

void setPascal(unsigned char* out, lang::String const& s) {
    // Values longer than 255 bytes are cut to 255, the most the length byte can count. out needs
    // room for 256 bytes.
    int n = std::min(s.length(), kMaxStringBytes);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, static_cast<char const*>(s), size_t(n));
}

lang::String fromPascal(unsigned char const* p) {
    return stringOf(std::string_view(reinterpret_cast<char const*>(p + 1), p[0]));
}

// what, followed by the path in brackets when it has a Windows-1252 form.
std::string named(std::string const& what, std::string const& utf8) {
    std::string shown;
    // An empty path, or one with no Windows-1252 form, is left out of the text.
    if (utf8.empty() || !host::Windows1252::fromUtf8(utf8, shown))
        return what;
    return what + " (" + shown + ")";
}

} // namespace

User::User() : m_scores(lang::adoptRef(new util::Hashtable)) {}

User::~User() {
    // Credits are written back only when nonzero, so a zero balance leaves any stored value as it
    // was.
    if (m_credits != 0)
        setIntOption("CREDITS", m_credits);
}

void User::loadOptions(lang::String const& name) {
    int b = name.indexOf('\\');
    if (b < 0 || b == name.length() - 1) {
        m_domainName = lang::String("quarnvale.") + (b < 0 ? name : name.substring(0, b));
        m_keyPrefix = "";
    } else {
        m_domainName = lang::String("quarnvale.") + name.substring(0, b);
        m_keyPrefix = name.substring(b + 1);
        m_keyPrefix += "\\";
    }
    std::string path = host::OptionsDatabase::pathFor(bytesOf(m_domainName));
    if (path.empty())
        std::fprintf(stderr, "tessaloon: no folder for the options; they are kept in memory for "
                             "this run\n");
    // The old database is destroyed before the new one is made, so the two are never open
    // together.
    m_domain.reset();
    m_domain = std::make_unique<host::OptionsDatabase>(path);
    // noteStorage reads m_domain, so it must follow its creation. The caches must be filled before
    // the reads below, because getIntOption and getStringOption consult only the caches.
    noteStorage(path);
    loadCache();
    loadOverrides();

    m_credits = getIntOption("CREDITS", 0);
    initHighScores();
    lang::String font = getStringOption("fontName", "");
    if (font.length() > 0)
        platform_independent::SetFontName(font);
    NewFontSprite::g_nonAscentDescent = getIntOption("nonAscentDescent", 2);
}

// Every integer and string option of the domain, in one read.
void User::loadCache() {
    // The maps are built without the lock and moved in under m_cacheLock. Readers therefore see
    // either the old caches or the new ones in full.
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::string> strings;
    for (auto& option : m_domain->smallOptions()) {
        if (option.isInteger)
            ints.emplace(std::move(option.key), option.integer);
        else
            strings.emplace(std::move(option.key), std::move(option.windows1252));
    }
    std::lock_guard hold(m_cacheLock);
    m_ints = std::move(ints);
    m_strings = std::move(strings);
}

// Every well-formed "RegI" and "RegS" item of the resources folder.
void User::loadOverrides() {
    std::map<std::string, int32_t> ints;
    std::map<std::string, lang::String> strings;
    std::string const resources = host::ResourcesFolder::path();
    // Lists <resources>/named/<type> and hands each non-folder entry's bytes, read up to limit, to
    // keep. A missing resources path or folder adds nothing.
    auto items = [&](char const* type, size_t limit, auto keep) {
        std::string const folder = resources + "/named/" + type;
        std::vector<host::Folders::Entry> entries;
        if (resources.empty() || !host::Folders::list(folder, entries))
            return;
        for (auto const& entry : entries) {
            if (auto bytes =
                    entry.isFolder ? std::nullopt : readOverride(folder, entry.name, limit))
                keep(entry.name, *bytes);
        }
    };
    // Only the first four bytes of a file are read, and a value is kept only when all four are
    // present.
    items("RegI", 4, [&](std::string const& name, std::string const& bytes) {
        if (auto value = intOverride(bytes))
            ints.emplace(name, *value);
    });
    items("RegS", 256, [&](std::string const& name, std::string const& bytes) {
        // The first byte is the length. An item is kept only when that many bytes follow it.
        // Example: 03 a b c gives abc, and 05 a is dropped.
        if (!bytes.empty() && bytes.size() >= 1 + size_t(static_cast<uint8_t>(bytes[0])))
            strings.emplace(name, fromPascal(reinterpret_cast<unsigned char const*>(bytes.data())));
    });
    std::lock_guard hold(m_cacheLock);
    m_intOverrides = std::move(ints);
    m_stringOverrides = std::move(strings);
}

void User::inBatch(std::function<void()> const& work) {
    // The work calls the setters, which lock m_writer again on the same thread.
    std::lock_guard writer(m_writer);
    {
        // Without a database the work still runs, outside any transaction.
        std::optional<host::OptionsDatabase::Batch> batch;
        if (m_domain)
            batch.emplace(*m_domain);
        ++m_batchDepth;
        // Leave lowers the depth even when work throws. The batch ends with this inner scope,
        // before the failure check below, and only the outermost batch reloads.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_batchDepth};
        work();
    }
    // A rolled-back transaction took back writes that the copy had taken.
    if (m_batchDepth == 0 && m_domain &&
        m_domain->lastFailure() != host::OptionsDatabase::Failure::kNone)
        loadCache();
}

void User::forget(std::vector<std::string> const& keys) {
    // Only the caches lose these keys; any override for them stays.
    std::lock_guard hold(m_cacheLock);
    for (auto const& key : keys) {
        m_ints.erase(key);
        m_strings.erase(key);
    }
}

uint64_t User::getCommitCount() const {
    return m_domain ? m_domain->commitCount() : 0;
}

bool User::isReadOnly() const {
    return m_domain && m_domain->access() == host::OptionsDatabase::Access::kReadOnly;
}

bool User::losesChangesAtQuit() const {
    // Also true in the memory and no-store modes, where writes last only until quit.
    return isReadOnly() ||
           (m_domain && m_domain->access() != host::OptionsDatabase::Access::kWritable);
}

// The notice for a domain that cannot keep every change; a path is named when it has a
// Windows-1252 form.
void User::noteStorage(std::string const& path) {
    std::string const lost = " Puzzles you play and options you change now are kept only until "
                             "you quit.";
    std::string text;
    switch (m_domain->access()) {
    case host::OptionsDatabase::Access::kWritable:
        break;
    case host::OptionsDatabase::Access::kReadOnly:
        text = "Your saved puzzles and options are shown as they were stored, but " +
               named("the file that keeps them", path) +
               " cannot be written. Puzzles you play and options you change now will not be "
               "kept.";
        break;
    case host::OptionsDatabase::Access::kMemory:
        text = path.empty() ? "There is no folder to keep your saved puzzles and options in: " +
                                  named("the folder", host::OptionsDatabase::folder()) +
                                  " cannot be made." + lost
                            : named("The file that keeps your saved puzzles and options", path) +
                                  " cannot be opened." + lost;
        break;
    case host::OptionsDatabase::Access::kNone:
        text = "Your saved puzzles and options cannot be kept at all in this game.";
        break;
    }
    // Stays empty for a writable domain.
    m_storageNotice = text.c_str();
}

lang::String User::getWriteFailure() {
    using Failure = host::OptionsDatabase::Failure;
    if (!m_domain)
        return "";
    std::string const file = named("The file that keeps your saved puzzles", m_domain->path());
    std::string text;
    switch (m_domain->lastFailure()) {
    case Failure::kNone:
        break;
    case Failure::kReadOnly:
        text = file + " cannot be written: it, its folder or its disk is read-only.";
        break;
    case Failure::kFull:
        text = "The disk that keeps your saved puzzles is full.";
        break;
    case Failure::kBusy:
        text = "Another copy of the game is using the file that keeps your saved puzzles.";
        break;
    case Failure::kTooLarge:
        text = "The puzzle is too large to be kept.";
        break;
    case Failure::kNoStore:
        text = "Your saved puzzles cannot be kept at all in this game.";
        break;
    case Failure::kOther:
        text = file + " could not be written.";
        break;
    }
    return text.c_str();
}

lang::String User::fullKey(lang::String const& key) const {
    return m_keyPrefix + key;
}

// A resources override wins over the stored value. Without a database, def is answered even when
// an override exists.
int User::getIntOption(lang::String const& key, int def) {
    if (!m_domain)
        return def;
    std::string const full(bytesOf(fullKey(key)));
    std::lock_guard hold(m_cacheLock);
    if (auto it = m_intOverrides.find(full); it != m_intOverrides.end())
        return it->second;
    auto it = m_ints.find(full);
    return it == m_ints.end() ? def : it->second;
}

void User::setIntOption(lang::String const& key, int value) {
    lang::String full = fullKey(key);
    IntOptionParam p{&full, value, m_domain.get()};
    std::lock_guard writer(m_writer);
    // The cache changes only after the database accepts the write, so after a refused write the
    // old value is still read.
    if (!safeSetIntOption(&p))
        return;
    std::string k(bytesOf(full));
    std::lock_guard hold(m_cacheLock);
    // A key holds one kind of value at a time, so any string cached for it is dropped.
    m_strings.erase(k);
    m_ints[std::move(k)] = value;
}

lang::String User::getStringOption(lang::String const& key, lang::String const& def) {
    auto clipped = [](lang::String const& s) {
        // Defaults and stored strings are cut to 255 bytes, the most setStringOption keeps.
        return s.length() > kMaxStringBytes ? s.substring(0, kMaxStringBytes) : s;
    };
    if (!m_domain)
        return clipped(def);
    std::string const full(bytesOf(fullKey(key)));
    std::lock_guard hold(m_cacheLock);
    if (auto it = m_stringOverrides.find(full); it != m_stringOverrides.end())
        return it->second;
    auto it = m_strings.find(full);
    return it == m_strings.end() ? clipped(def) : clipped(stringOf(it->second));
}

void User::setStringOption(lang::String const& key, lang::String const& value) {
    lang::String full = fullKey(key);
    StringOptionParam p{&full, {}, m_domain.get()};
    // The value is cut to 255 bytes here, and the cache below keeps this cut form.
    setPascal(p.value, value);
    std::lock_guard writer(m_writer);
    if (!safeSetStringOption(&p))
        return;
    std::string k(bytesOf(full));
    std::lock_guard hold(m_cacheLock);
    m_ints.erase(k);
    m_strings[std::move(k)].assign(reinterpret_cast<char const*>(p.value + 1), p.value[0]);
}

// A key that held an integer or a string holds data now, which their reads answer nothing for.
bool User::setDataOption(lang::String const& key, lang::ByteArray& data) {
    lang::String full = fullKey(key);
    DataOptionParam p{&full, data, m_domain.get()};
    std::lock_guard writer(m_writer);
    if (!safeSetDataOption(&p))
        return false;
    forget({std::string(bytesOf(full))});
    return true;
}

bool User::setLargeDataOption(lang::String const& key, lang::ByteArray& data) {
    return setDataOption(key, data);
}

bool User::getDataOption(lang::String const& key, lang::ByteArray& data) {
    lang::String full = fullKey(key);
    DataOptionParam p{&full, data, m_domain.get()};
    return safeGetDataOption(&p);
}

bool User::getLargeDataOption(lang::String const& key, lang::ByteArray& data) {
    return getDataOption(key, data);
}

void User::deleteOption(lang::String const& name) {
    if (!m_domain)
        return;
    lang::String full = fullKey(name);
    std::lock_guard writer(m_writer);
    // Sub-keys are removed as well. The cache drops them only when the removal succeeds.
    auto const doomed = keysDeletedBy(bytesOf(full), *m_domain);
    if (m_domain->remove(doomed))
        forget(doomed);
}

void User::getSubKeys(lang::StringArray& out) {
    if (!m_domain)
        return;
    // The entries are views into keys, which stays alive until the copies below are made. Groups
    // are compared without letter case, and the first spelling seen names the group.
    std::vector<std::string_view> parts;
    auto keys = m_domain->keys();
    for (auto const& key : keys) {
        auto part = subKeyPart(key);
        if (part && std::none_of(parts.begin(), parts.end(),
                                 [&](std::string_view p) { return sameIgnoringCase(p, *part); }))
            parts.push_back(*part);
    }
    // out grows to fit but never shrinks, so slots past the last group keep their earlier strings.
    if (out.length() < int(parts.size()))
        out.setSize(int(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        // Each slot's earlier string is released before a new one takes its place.
        if (out[int(i)])
            out[int(i)]->release();
        out[int(i)] = new lang::String(stringOf(parts[i]));
    }
}

void User::safeGetIntOption(IntOptionParam* p) {
    if (!p->domain)
        return;
    // A missing key leaves p->value as the caller's default.
    if (auto v = p->domain->getInt(bytesOf(*p->key)))
        p->value = *v;
}

bool User::safeSetIntOption(IntOptionParam* p) {
    return p->domain && p->domain->setInt(bytesOf(*p->key), p->value);
}

void User::safeGetStringOption(StringOptionParam* p) {
    if (!p->domain)
        return;
    // A missing key leaves p->value holding the default that the caller placed there.
    if (auto v = p->domain->getString(bytesOf(*p->key)))
        setPascal(p->value, stringOf(*v));
}

bool User::safeSetStringOption(StringOptionParam* p) {
    return p->domain &&
           p->domain->setString(
               bytesOf(*p->key),
               std::string_view(reinterpret_cast<char const*>(p->value + 1), p->value[0]));
}

bool User::safeGetDataOption(DataOptionParam* p) {
    if (!p->domain)
        return false;
    auto v = p->domain->getData(bytesOf(*p->key));
    if (!v)
        return false;
    // data is resized to the stored length, then filled byte for byte.
    p->data.setSize(int(v->size()));
    std::copy(v->begin(), v->end(), static_cast<unsigned char*>(p->data));
    return true;
}

bool User::safeSetDataOption(DataOptionParam* p) {
    return p->domain && p->domain->setData(bytesOf(*p->key), p->data, size_t(p->data.length()));
}

void User::safeDeleteOption(lang::String const* key, host::OptionsDatabase* domain) {
    // Unlike deleteOption, this leaves the caches as they are.
    if (domain)
        domain->remove(keysDeletedBy(bytesOf(*key), *domain));
}

lang::String User::scoreKey(char const* stem, int i) const {
    lang::String key = m_scoreKeyPrefix + stem;
    key += i;
    return key;
}

util::Vector* User::table(lang::String const& mode) {
    return static_cast<util::Vector*>(m_scores->get(mode));
}

// Reads rows from number 0 up to the first SCORE that is missing or stored as -1. Each row joins
// its mode's table in stored order. m_rowCount records how many numbers were read, so
// removeStoredRows knows how far to delete.
void User::initHighScores() {
    m_scores->clear();
    int i = 0;
    for (;; ++i) {
        int score = getIntOption(scoreKey("SCORE", i), -1);
        if (score == -1)
            break;
        lang::String name = getStringOption(scoreKey("SCORENAME", i), "");
        lang::String mode = getStringOption(scoreKey("SCOREMODE", i), "");
        int setting = getIntOption(scoreKey("SCORESETTING", i), 0);
        int level = getIntOption(scoreKey("LEVEL", i), 0);
        util::Vector* rows = table(mode);
        if (!rows) {
            auto fresh = lang::adoptRef(new util::Vector);
            m_scores->put(mode, fresh);
            rows = fresh;
        }
        auto row = lang::adoptRef(new ScoreObject(name, score, level, setting));
        rows->addElement(row);
    }
    m_rowCount = i;
}

void User::setHighScoreKey(lang::String const& prefix) {
    m_scoreKeyPrefix = prefix;
    if (!prefix.endsWith("\\"))
        m_scoreKeyPrefix += "\\";
}

int User::saveHighScore(lang::String const& name, lang::String const& mode, int level, int score,
                        int setting) {
    util::Vector* rows = table(mode);
    if (!rows) {
        auto fresh = lang::adoptRef(new util::Vector);
        m_scores->put(mode, fresh);
        rows = fresh;
    }
    int index = -1;
    // A new score goes just above the first row it beats strictly, so an earlier equal score stays
    // higher. Example: with rows 90, 80, 80, a score of 80 beats none and goes last at index 3.
    for (int i = 0; i < rows->size(); ++i) {
        if (static_cast<ScoreObject*>(rows->elementAt(i))->score < score) {
            index = i;
            break;
        }
    }
    // When no row is beaten, the score is added at the end only while the table has fewer than ten
    // rows. Otherwise the answer is -1 and nothing is stored.
    if (index < 0 && rows->size() < kMaxScoreRows)
        index = rows->size();
    if (index < 0)
        return -1;
    auto row = lang::adoptRef(new ScoreObject(name, score, level, setting));
    // After an insert the table can hold eleven rows; writeScores stores at most ten for each
    // mode.
    rows->insertElementAt(row, index);
    saveScores();
    return index;
}

int User::saveHighScore(lang::String const& name, int level, int score, int setting) {
    return saveHighScore(name, "", level, score, setting);
}

void User::saveScores() {
    inBatch([this] { writeScores(); });
}

// Numbers rows across all modes in one sequence, in the hashtable's key order. A row's number
// therefore depends on the modes written before it.
void User::writeScores() {
    int i = 0;
    lang::Ref<util::Hashtable::HTEnum> modes = lang::adoptRef(m_scores->keys());
    while (modes->hasMoreElements()) {
        auto* mode = static_cast<lang::String*>(modes->nextElement());
        util::Vector* rows = table(*mode);
        for (int r = 0; rows && r < rows->size() && r < kMaxScoreRows; ++r, ++i) {
            auto* row = static_cast<ScoreObject*>(rows->elementAt(r));
            setStringOption(scoreKey("SCORENAME", i), row->name);
            setStringOption(scoreKey("SCOREMODE", i), *mode);
            setIntOption(scoreKey("SCORE", i), row->score);
            setIntOption(scoreKey("LEVEL", i), row->level);
            setIntOption(scoreKey("SCORESETTING", i), row->setting);
        }
    }
    // The count of numbers written, which removeStoredRows uses to delete every stored row.
    m_rowCount = i;
}

void User::removeStoredRows() {
    // Deletes the five keys of each stored row number.
    for (int i = 0; i < m_rowCount; ++i)
        for (char const* stem : {"SCORENAME", "SCOREMODE", "SCORE", "LEVEL", "SCORESETTING"})
            deleteOption(scoreKey(stem, i));
}

void User::clearHighScores() {
    inBatch([this] { removeStoredRows(); });
    m_scores->clear();
    m_rowCount = 0;
}

// One transaction: a crash half-way keeps every other mode's stored rows.
void User::clearHighScores(lang::String const& mode) {
    // A mode with no table leaves storage untouched.
    if (!table(mode))
        return;
    lang::String key(mode);
    m_scores->remove(&key);
    // Rows are numbered across modes, so the remaining modes are renumbered: every old row is
    // deleted and the rest are written again.
    inBatch([this] {
        removeStoredRows();
        writeScores();
    });
}

namespace {
ScoreObject* rowAt(util::Vector* rows, int i) {
    return rows && i >= 0 && i < rows->size() ? static_cast<ScoreObject*>(rows->elementAt(i))
                                              : nullptr;
}
} // namespace

lang::String User::getHighScoreName(lang::String const& mode, int i) {
    ScoreObject* row = rowAt(table(mode), i);
    return row ? row->name : lang::String("");
}
int User::getHighScoreLevel(lang::String const& mode, int i) {
    ScoreObject* row = rowAt(table(mode), i);
    return row ? row->level : 0;
}
int User::getHighScoreScore(lang::String const& mode, int i) {
    ScoreObject* row = rowAt(table(mode), i);
    // A missing row answers -1, the same mark that ends the read in initHighScores.
    return row ? row->score : -1;
}
int User::getHighScoreSetting(lang::String const& mode, int i) {
    ScoreObject* row = rowAt(table(mode), i);
    return row ? row->setting : 0;
}
lang::String User::getHighScoreName(int i) {
    return getHighScoreName("", i);
}
int User::getHighScoreLevel(int i) {
    return getHighScoreLevel("", i);
}
int User::getHighScoreScore(int i) {
    return getHighScoreScore("", i);
}

int User::getCreditsWithoutResetting() {
    return m_credits;
}
int User::getCredits() {
    // A zero balance becomes kNoCredits here and stays at that value.
    if (m_credits == 0)
        m_credits = kNoCredits;
    return m_credits;
}
// Balances wrap rather than overflow.
int User::addCredits(int n) {
    // Example: adding 1 to the largest int gives the smallest.
    return m_credits = int(unsigned(m_credits) + unsigned(n));
}
int User::deductCredits(int n) {
    return m_credits = int(unsigned(m_credits) - unsigned(n));
}
void User::resetCredits() {
    m_credits = kNoCredits;
}
lang::Object* User::getObjectInstance(char*) {
    // Always null, whatever the argument.
    return nullptr;
}

} // namespace sprite
