#pragma once

#include "core/ClassDecl.h"
#include "core/Enumeration.h"
#include "core/String.h"

#include <atomic>

namespace util {

// A chained hash table from object keys to object values, holding one reference to each key
// and each value. Keys are found by their hashValue and the searched key's equals. An entry
// put under a key equal to an existing one goes in front of it and hides it until it is
// removed (or a rehash reverses the order of the entries that share a bucket). The table
// keeps at most one entry per two buckets, growing to four buckets per entry; it never
// shrinks.
//
// Threads: any thread may call any operation. Every operation but size() runs under the
// table's own monitor (taken without a reference), which guards the buckets, their chains
// and the count; size() takes no lock. Keys and values are released with the monitor held, so
// their destructors must not wait for another thread that needs this table. get() hands out
// values without a reference: the caller keeps the value alive while it uses it.
class Hashtable : public lang::Object {
public:
    TESS_CLASS(Hashtable, Object);

    // One entry of a chain. Plain pointers, not Refs: the table releases an entry's key and value
    // itself, under its monitor, when it unlinks the entry.
    struct HashItem {
        lang::Object* key;   // one reference
        lang::Object* value; // one reference
        HashItem* next;
    };

    // A snapshot of the table's keys, one reference each, in bucket order and, within a
    // bucket, chain order.
    class HTEnum : public Enumeration {
    public:
        // Adopts the array and the one reference that each of its count keys carries.
        HTEnum(int count, lang::Object** keys) : m_count(count), m_keys(keys) {}
        HTEnum(HTEnum const&) = delete;
        HTEnum& operator=(HTEnum const&) = delete;
        ~HTEnum() override;

        bool hasMoreElements() override { return m_index < m_count; }
        // The next key (no reference of its own), or null past the last one.
        lang::Object* nextElement() override;

    private:
        int m_count;
        int m_index = 0;
        lang::Object** m_keys; // a plain array; the destructor releases each key
    };

    Hashtable();
    Hashtable(Hashtable const&) = delete;
    Hashtable& operator=(Hashtable const&) = delete;
    ~Hashtable() override;

    // Adds an entry holding a reference to key and to value. A null key or value is refused:
    // nothing is added.
    void put(lang::Object* key, lang::Object* value);
    // The same with a copy of the key, whose only reference the table holds.
    void put(lang::String const& key, lang::Object* value);
    void put(char const* key, lang::Object* value);
    // The value of the first entry of key's chain whose key equals the searched one (no
    // reference added); null if none or key is null.
    lang::Object* get(lang::Object const* key);
    lang::Object* get(lang::String const& key);
    bool containsKey(lang::String const& key);
    // Removes the entry that get would find, releasing its key and value.
    void remove(lang::Object const* key);
    // Removes every entry; the bucket count stays.
    void clear();
    // A new enumeration of the keys (one reference, the caller's).
    HTEnum* keys();
    int size() const { return m_count.load(std::memory_order_relaxed); }

    // The number of chains, for tests and assertions.
    int bucketCount() const { return m_bucketCount; }

private:
    HashItem*& bucketOf(lang::Object const& key) const;
    // The link that points at the first entry of key's chain that key equals, or at the null
    // end of that chain.
    HashItem** find(lang::Object const& key) const;
    // Four buckets per entry; entries that share a new bucket end up in reverse order.
    void rehash();

    int m_bucketCount;
    HashItem** m_buckets;
    // Atomic only so that size() may be read without the monitor; changed under it.
    std::atomic<int> m_count{0};
};

} // namespace util
