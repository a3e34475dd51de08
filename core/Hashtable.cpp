/*
 * Keeps chains of HashItem entries, each holding one reference to its key and its value. put
 * pushes onto the head of a chain, get and remove follow find to the first equal key, and rehash
 * relinks every entry into four buckets per entry once the count passes half the buckets. Every
 * operation but size() takes the table's monitor.
 */
#include "core/Hashtable.h"

#include "core/Lock.h"
#include "core/TRelease.h"

#include <vector>

namespace util {
namespace {

// Drops both references the entry held, then frees the entry itself.
void releaseEntry(Hashtable::HashItem* item) {
    item->key->release();
    item->value->release();
    delete item;
}

} // namespace

// Drops the reference that keys() took for each key.
Hashtable::HTEnum::~HTEnum() {
    for (int i = 0; i < m_count; ++i)
        m_keys[i]->release();
    delete[] m_keys;
}

lang::Object* Hashtable::HTEnum::nextElement() {
    if (m_index >= m_count)
        return nullptr;
    return m_keys[m_index++];
}

// Starts with 100 buckets; the () zeroes the pointer array so every chain is empty.
Hashtable::Hashtable() : m_bucketCount(100), m_buckets(new HashItem*[100]()) {}

Hashtable::~Hashtable() {
    clear();
    delete[] m_buckets;
}

Hashtable::HashItem*& Hashtable::bucketOf(lang::Object const& key) const {
    // The remainder keeps the hash's sign (truncating division) and is then made positive.
    int bucket = key.hashValue() % m_bucketCount;
    // Example: a hash of -250 leaves -50, which picks bucket 50.
    return m_buckets[bucket < 0 ? -bucket : bucket];
}

Hashtable::HashItem** Hashtable::find(lang::Object const& key) const {
    HashItem** link = &bucketOf(key);
    // Compares with the searched key's equals, so the argument's type decides equality.
    while (*link && !key.equals(*(*link)->key))
        link = &(*link)->next;
    return link;
}

void Hashtable::put(lang::Object* key, lang::Object* value) {
    if (key == nullptr || value == nullptr)
        return;
    lang::Lock lock(*this, 1);
    HashItem*& head = bucketOf(*key);
    head = new HashItem{key, value, head};
    key->addRef();
    value->addRef();
    // The count changes only under the monitor; the atomic store just lets size() read it without
    // one. Example: with 100 buckets the 51st entry starts a rehash to 204 buckets.
    int count = size() + 1;
    m_count.store(count, std::memory_order_relaxed);
    if (m_bucketCount < 2 * count)
        rehash();
}

void Hashtable::put(lang::String const& key, lang::Object* value) {
    if (value == nullptr)
        return;
    // TRelease drops the construction reference afterwards, leaving the table's as the only one.
    lang::TRelease<lang::String> copy(new lang::String(key));
    put(copy.get(), value);
}

void Hashtable::put(char const* key, lang::Object* value) {
    if (key == nullptr)
        return;
    put(lang::String(key, static_cast<unsigned char>(1)), value); // borrowed: put copies it
}

void Hashtable::rehash() {
    // Sized from the count, which already includes the entry just added.
    int bucketCount = 4 * size();
    HashItem** buckets = new HashItem*[size_t(bucketCount)]();
    for (int b = 0; b < m_bucketCount; ++b) {
        // Entries are relinked, not copied, so no reference changes.
        for (HashItem* item = m_buckets[b]; item != nullptr;) {
            HashItem* next = item->next;
            int bucket = item->key->hashValue() % bucketCount;
            HashItem*& head = buckets[bucket < 0 ? -bucket : bucket];
            item->next = head;
            head = item;
            item = next;
        }
    }
    delete[] m_buckets;
    m_buckets = buckets;
    m_bucketCount = bucketCount;
}

lang::Object* Hashtable::get(lang::Object const* key) {
    if (key == nullptr)
        return nullptr;
    lang::Lock lock(*this, 1);
    HashItem* item = *find(*key);
    return item ? item->value : nullptr;
}

lang::Object* Hashtable::get(lang::String const& key) {
    return get(static_cast<lang::Object const*>(&key));
}

bool Hashtable::containsKey(lang::String const& key) {
    lang::Lock lock(*this, 1);
    return *find(key) != nullptr;
}

void Hashtable::remove(lang::Object const* key) {
    if (key == nullptr)
        return;
    lang::Lock lock(*this, 1);
    HashItem** link = find(*key);
    HashItem* item = *link;
    if (item == nullptr)
        return;
    *link = item->next;
    m_count.store(size() - 1, std::memory_order_relaxed);
    releaseEntry(item); // after unlinking: the table is sound if a destructor reaches it
}

void Hashtable::clear() {
    lang::Lock lock(*this, 1);
    // Entries are collected and every bucket emptied before any release, so a destructor that
    // reaches the table finds it empty.
    std::vector<HashItem*> removed;
    for (int b = 0; b < m_bucketCount; ++b) {
        for (HashItem* item = m_buckets[b]; item != nullptr; item = item->next)
            removed.push_back(item);
        m_buckets[b] = nullptr;
    }
    m_count.store(0, std::memory_order_relaxed);
    for (HashItem* item : removed)
        releaseEntry(item);
}

Hashtable::HTEnum* Hashtable::keys() {
    lang::Lock lock(*this, 1);
    int count = size();
    // An empty table gives a zero-length array and an enumeration with nothing in it.
    lang::Object** keys = new lang::Object*[size_t(count)];
    int n = 0;
    for (int b = 0; b < m_bucketCount; ++b)
        for (HashItem* item = m_buckets[b]; item != nullptr; item = item->next) {
            item->key->addRef();
            keys[n++] = item->key;
        }
    return new HTEnum(n, keys);
}

} // namespace util
