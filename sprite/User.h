#pragma once

#include "core/ByteArray.h"
#include "core/ClassDecl.h"
#include "core/Hashtable.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/StringArray.h"
#include "sprite/DataOptionParam.h"
#include "sprite/IntOptionParam.h"
#include "sprite/StringOptionParam.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace util {
class Vector;
}

namespace host {
class OptionsDatabase;
}

namespace sprite {

// The options store: every setting, saved puzzle and high-score table of the program, kept in
// one options domain of the user (host::OptionsDatabase). Named resources of the types "RegI"
// (<resources>/named/RegI/<full key>: four bytes, big-endian) and "RegS" (<resources>/named/
// RegS/<full key>: a length byte and the bytes) override integer and string options.
//
// Until loadOptions there is no domain: reads answer their defaults and writes store nothing.
// A domain whose file cannot be written is read as it stands and keeps no change; one without a
// usable file lives in memory for the run. Either way getStorageNotice says so for the player.
//
// Integer and string reads answer from memory: loadOptions reads every such option of the
// domain and every "RegI" and "RegS" item once, and a write that the store took changes the
// copy too (a refused one leaves it as stored). Changes that another copy of the game makes
// meanwhile are seen at the next start. Saved-puzzle data and the sub-keys are read from the
// disk at each call.
//
// Threads: loadOptions runs at start-up before other threads use the store; afterwards the
// option operations may be called from any thread. Integer and string reads take only a short
// lock of the copy, so they may run while the canvas lock is held. Writes, data reads and
// getSubKeys may wait for the disk, or for another copy of the game, for seconds, so they never
// run under the canvas lock (GameCanvas::afterCanvasLock stores once the lock is let go); the
// store asserts it in debug builds. Locks in this order: m_writer (a writer holds it across the
// store write and the change to the copy), the store's own, m_cacheLock (never held across disk
// work). The high-score tables and credits are used by one thread at a time.
class User : public lang::Object {
public:
    TESS_CLASS(User, Object);

    User();
    ~User() override;
    User(User const&) = delete;
    User& operator=(User const&) = delete;

    virtual void loadOptions(lang::String const& name);
    virtual int getIntOption(lang::String const& key, int def);
    virtual void setIntOption(lang::String const& key, int value);
    virtual lang::String getStringOption(lang::String const& key, lang::String const& def);
    virtual void setStringOption(lang::String const& key, lang::String const& value);
    virtual void deleteOption(lang::String const& name);
    // Answers whether the value was stored (a failed write keeps the old one).
    virtual bool setDataOption(lang::String const& key, lang::ByteArray& data);
    virtual bool setLargeDataOption(lang::String const& key, lang::ByteArray& data);
    virtual bool getDataOption(lang::String const& key, lang::ByteArray& data);
    virtual bool getLargeDataOption(lang::String const& key, lang::ByteArray& data);
    // Fills out from index 0 with new strings (one reference each, for the array's owner).
    virtual void getSubKeys(lang::StringArray& out);
    virtual void initHighScores();
    virtual void setHighScoreKey(lang::String const& prefix);
    virtual int saveHighScore(lang::String const& name, int level, int score, int setting);
    virtual lang::String getHighScoreName(int i);
    virtual int getHighScoreLevel(int i);
    virtual int getHighScoreScore(int i);
    virtual void clearHighScores();
    virtual void clearHighScores(lang::String const& mode);
    virtual int saveHighScore(lang::String const& name, lang::String const& mode, int level,
                              int score, int setting);
    virtual lang::String getHighScoreName(lang::String const& mode, int i);
    virtual int getHighScoreLevel(lang::String const& mode, int i);
    virtual int getHighScoreScore(lang::String const& mode, int i);
    virtual int getHighScoreSetting(lang::String const& mode, int i);
    virtual int getCreditsWithoutResetting();
    virtual int getCredits();
    virtual int addCredits(int n);
    virtual int deductCredits(int n);
    virtual void resetCredits();
    virtual lang::Object* getObjectInstance(char* name);

    // The operations on the domain, one per parameter block, on the calling thread.
    static void safeGetIntOption(IntOptionParam* p);
    // The writes answer whether the store took the value.
    static bool safeSetIntOption(IntOptionParam* p);
    static void safeGetStringOption(StringOptionParam* p);
    static bool safeSetStringOption(StringOptionParam* p);
    static bool safeGetDataOption(DataOptionParam* p);
    static bool safeSetDataOption(DataOptionParam* p);
    static void safeDeleteOption(lang::String const* key, host::OptionsDatabase* domain);

    // What the player is to be told once, when the domain cannot keep what changes: it is read
    // only, or it lives in memory for this run. Empty when it keeps every change (and before
    // loadOptions). Windows-1252 text.
    lang::String const& getStorageNotice() const { return m_storageNotice; }
    // The domain is read as stored and every write fails.
    virtual bool isReadOnly() const;
    // Nothing written now is there at the next start: the domain is read only, kept in memory
    // for this run, or keeps nothing (the storage notice says which). False before loadOptions.
    bool losesChangesAtQuit() const;
    // Why the latest write to the domain failed, in one sentence for the player (Windows-1252);
    // empty when it did not fail. With writers on several threads, the latest of any of them.
    virtual lang::String getWriteFailure();

    // The domain's name ("quarnvale." and the application part) and the key prefix.
    lang::String const& getDomainName() const { return m_domainName; }
    lang::String const& getKeyPrefix() const { return m_keyPrefix; }
    int getRowCount() const { return m_rowCount; }
    // How many durable commits (each a full sync of the file) the domain made since loadOptions.
    uint64_t getCommitCount() const;

protected:
    // The domain's database (none before loadOptions), for a subclass that holds a transaction
    // of its own open; what it writes there directly is read only after the next loadOptions.
    host::OptionsDatabase* domain() { return m_domain.get(); }

private:
    void saveScores();
    void writeScores();
    void removeStoredRows();
    util::Vector* table(lang::String const& mode);
    lang::String scoreKey(char const* stem, int i) const;
    lang::String fullKey(lang::String const& key) const;
    void noteStorage(std::string const& path);
    void loadCache();
    void loadOverrides();
    // Runs work's writes as one transaction; one that was not committed leaves the copy as the
    // store holds it.
    void inBatch(std::function<void()> const& work);
    void forget(std::vector<std::string> const& keys);

    lang::Ref<util::Hashtable> m_scores;
    lang::String m_scoreKeyPrefix;
    int m_rowCount = 0;
    int m_credits = 0;
    std::unique_ptr<host::OptionsDatabase> m_domain;
    lang::String m_domainName;
    lang::String m_keyPrefix;
    lang::String m_storageNotice;

    std::recursive_mutex m_writer;
    int m_batchDepth = 0; // guarded by m_writer
    std::mutex m_cacheLock;
    // Guarded by m_cacheLock: the stored options by full key (strings as Windows-1252 bytes),
    // and the named items that override them.
    std::map<std::string, int32_t> m_ints;
    std::map<std::string, std::string> m_strings;
    std::map<std::string, int32_t> m_intOverrides;
    std::map<std::string, lang::String> m_stringOverrides;
};

} // namespace sprite
