/*
 * Checks util::Hashtable from outside: when its bucket array grows, the order in which keys()
 * yields keys, how entries with equal keys stack, which references the table takes and gives back,
 * how null input is ignored, and use from several threads. keyTexts turns a keys() snapshot into
 * strings so that an expected order can be written as a list. Most tests point the table at stack
 * Objects declared before it, so those objects are still alive when the table releases them.
 */
#include "core/Hashtable.h"
#include "core/Integer.h"
#include "core/Lock.h"
#include "core/String.h"
#include "core/TRelease.h"
#include "core/Vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

using lang::Integer;
using lang::Object;
using lang::String;
using lang::TRelease;
using util::Hashtable;

namespace {

// The keys in the order that keys() gives them, as text.
std::vector<std::string> keyTexts(Hashtable& table) {
    TRelease<Hashtable::HTEnum> keys(table.keys());
    std::vector<std::string> texts;
    while (keys->hasMoreElements())
        texts.push_back(static_cast<char const*>(keys->nextElement()->toString()));
    return texts;
}

} // namespace

TEST(HashtableBuckets, RehashesToFourBucketsPerEntryWhenEntriesPassHalfTheBuckets) {
    struct Case {
        int entries;
        int buckets;
    };
    // Each pair is the number of entries and the expected bucket count. A table starts with 100
    // buckets. 51 entries pass half of 100, so it grows to 4 × 51 = 204. 103 passes 102 and gives
    // 412, and 207 passes 206 and gives 828. The cases at exactly half (50 and 102) show that
    // reaching half is not enough to grow.
    Case cases[] = {{1, 100}, {50, 100}, {51, 204}, {102, 204}, {103, 412}, {207, 828}};
    for (Case const& c : cases) {
        Object value; // outlives the table
        Hashtable table;
        for (int i = 0; i < c.entries; ++i)
            table.put(String(i), &value);
        EXPECT_EQ(table.bucketCount(), c.buckets) << c.entries << " entries";
        EXPECT_EQ(table.size(), c.entries);
        table.clear();
        EXPECT_EQ(table.bucketCount(), c.buckets) << "clear keeps the buckets";
        EXPECT_EQ(table.size(), 0);
        // A count back at 1 shows that clear released the reference that each entry had taken on
        // value.
        EXPECT_EQ(value.refCount(), 1);
    }
}

TEST(HashtableKeys, KeysComeInBucketOrderThenChainOrder) {
    Object value; // outlives the table
    Hashtable table;
    // Integer keys hash to their value: 101 and 1 share bucket 1, the later one in front.
    for (int key : {2, 1, 101, -3, INT_MIN, 99})
        table.put(TRelease<Integer>(new Integer(key)), &value);
    // INT_MIN % 100 is -48: bucket 48; -3 is bucket 3.
    EXPECT_EQ(keyTexts(table),
              (std::vector<std::string>{"101", "1", "2", "-3", "-2147483648", "99"}));
    for (int key : {2, 1, 101, -3, INT_MIN, 99}) {
        Integer probe(key);
        EXPECT_EQ(table.get(&probe), &value) << key;
    }
}

TEST(HashtableKeys, ARehashReversesEntriesThatShareABucketAndUncoversAHiddenKey) {
    Object first, second, other; // outlive the table
    Hashtable table;
    auto put = [&table](int key, Object* value) {
        table.put(TRelease<Integer>(new Integer(key)), value);
    };
    // 1, 101 and 5101 share bucket 1 of 100; 1 and 5101 share bucket 1 of 204 too.
    put(1, &first);
    put(5101, &other);
    put(101, &other);
    // A second key 1 goes to the front of the chain in bucket 1. Front to back the chain is now 1
    // (second), 101, 5101, 1 (first), and get finds the front one.
    put(1, &second);
    Integer one(1);
    EXPECT_EQ(keyTexts(table), (std::vector<std::string>{"1", "101", "5101", "1"}));
    EXPECT_EQ(table.get(&one), &second);
    // Keys 10 to 56 add 47 entries and take the size from 4 to 51, the first size past half of
    // 100. So the last put rehashes to 204 buckets.
    for (int key = 10; table.size() < 51; ++key) // buckets 10 to 56, before and after
        put(key, &other);
    ASSERT_EQ(table.bucketCount(), 204);
    std::vector<std::string> keys = keyTexts(table);
    // The rehash walks the old chain from the front and pushes each entry onto the front of its
    // new bucket. 101 moves to bucket 101, after buckets 10 to 56, so it comes last. 1, 5101 (5101
    // % 204 is 1) and 1 stay in bucket 1 but reversed: 1 (first), 5101, 1 (second).
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
              (std::vector<std::string>{"1", "5101", "1"}));
    EXPECT_EQ(keys.back(), "101");
    EXPECT_EQ(table.get(&one), &first); // the earlier entry is in front now
}

TEST(HashtableKeys, AKeySnapshotHoldsItsKeysAfterTheTableLetsThemGo) {
    Object value; // outlives the table
    Hashtable table;
    TRelease<Hashtable::HTEnum> empty(table.keys());
    EXPECT_FALSE(empty->hasMoreElements());
    EXPECT_EQ(empty->nextElement(), nullptr);

    Integer* key = new Integer(7);
    table.put(key, &value);
    TRelease<Hashtable::HTEnum> keys(table.keys());
    EXPECT_EQ(key->refCount(), 3); // creator, table, snapshot
    table.clear();
    key->release();
    ASSERT_TRUE(keys->hasMoreElements());
    EXPECT_EQ(keys->nextElement(), key);
    // Handing the key out adds no reference, so the one left is the snapshot's.
    EXPECT_EQ(key->refCount(), 1);
    EXPECT_FALSE(keys->hasMoreElements());
    EXPECT_EQ(keys->nextElement(), nullptr);
}

TEST(HashtableEqualKeys, TheLaterEntryHidesTheEarlierUntilRemoved) {
    Object first, second; // outlive the table
    Hashtable table;
    table.put("name", &first);
    table.put(String("name"), &second);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.get("name"), &second);
    EXPECT_TRUE(table.containsKey("name"));
    String probe("name");
    // Each remove takes out only the frontmost matching entry and releases its value, which
    // uncovers the earlier entry.
    table.remove(&probe);
    EXPECT_EQ(table.get(probe), &first);
    EXPECT_EQ(second.refCount(), 1);
    table.remove(&probe);
    EXPECT_EQ(table.get(probe), nullptr);
    EXPECT_FALSE(table.containsKey("name"));
    EXPECT_EQ(table.size(), 0);
    table.remove(&probe); // nothing left: nothing happens
    EXPECT_EQ(table.size(), 0);
}

TEST(HashtableEqualKeys, KeysMatchByValueNotIdentity) {
    Object value; // outlives the table
    Hashtable table;
    table.put(TRelease<Integer>(new Integer(42)), &value);
    // An Integer 42 and a String "42" live side by side, because lookup compares with equals and
    // an Integer never equals a String.
    table.put("42", &value);
    Integer number(42);
    String text("42");
    EXPECT_EQ(table.get(&number), &value);
    EXPECT_EQ(table.get(text), &value);
    Integer other(43);
    EXPECT_EQ(table.get(&other), nullptr);
    table.remove(&number);
    EXPECT_EQ(table.get(&number), nullptr);
    EXPECT_EQ(table.get(text), &value); // a string "42" is no Integer 42
}

TEST(HashtableReferences, KeysAndValuesGoBackToTheirCountsEveryWayOut) {
    Integer* key = new Integer(1);
    Object* value = new Object;
    {
        Hashtable table;
        table.put(key, value);
        table.put(key, value);
        EXPECT_EQ(key->refCount(), 3);
        EXPECT_EQ(value->refCount(), 3);
        table.remove(key);
        EXPECT_EQ(key->refCount(), 2);
        table.clear();
        EXPECT_EQ(key->refCount(), 1);
        EXPECT_EQ(value->refCount(), 1);
        table.put(key, value);
        table.put("copy", value);
    }
    // Leaving the block destroys the table, which releases the two entries still in it. Key and
    // value are then down to the creator's references.
    EXPECT_EQ(key->refCount(), 1);
    EXPECT_EQ(value->refCount(), 1);
    key->release();
    value->release();
}

TEST(HashtableReferences, AStringKeyIsCopiedAndHeldByTheTableAlone) {
    Object value; // outlives the table
    Hashtable table;
    String key("alpha");
    table.put(key, &value);
    key = "beta"; // the table's copy is unaffected
    EXPECT_EQ(table.get("alpha"), &value);
    TRelease<Hashtable::HTEnum> keys(table.keys());
    Object* stored = keys->nextElement();
    EXPECT_NE(stored, &key);
    EXPECT_EQ(stored->refCount(), 2); // the table's and the snapshot's
}

TEST(HashtableNulls, NullKeysAndValuesAreRefusedQuietly) {
    Object value; // outlives the table
    Hashtable table;
    Integer key(1);
    // Each put here has a null key or a null value, across the overloads. Each one is ignored
    // without error and without taking a reference.
    table.put(static_cast<Object*>(nullptr), &value);
    table.put(&key, nullptr);
    table.put(static_cast<char const*>(nullptr), &value);
    table.put(String("k"), nullptr);
    table.put("k", nullptr);
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(value.refCount(), 1);
    EXPECT_EQ(key.refCount(), 1);
    EXPECT_EQ(table.get(static_cast<Object const*>(nullptr)), nullptr);
    table.remove(nullptr);
    EXPECT_FALSE(table.containsKey(static_cast<char const*>(nullptr)));
    EXPECT_EQ(table.size(), 0);
}

TEST(HashtableThreads, SeveralThreadsPuttingAndRemovingKeepEveryEntry) {
    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    // The table lives on the heap so that the test can release it itself and see that its last
    // release gives back the references on value.
    Hashtable* table = new Hashtable;
    Object value;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([table, t, &value] {
            for (int k = 0; k < kEach; ++k) {
                String key(t * kEach + k);
                table->put(key, &value);
                EXPECT_EQ(table->get(key), &value);
                // Odd k keys are removed at once. Keys are t × 300 + k, so no thread touches
                // another's keys, and 150 of each thread's 300 stay: 600 in all.
                if (k % 2 == 1)
                    table->remove(&key);
                // k is even here, so the key this thread just put is still in the table and the
                // snapshot cannot be empty.
                if (k % 50 == 0) {
                    TRelease<Hashtable::HTEnum> snapshot(table->keys());
                    EXPECT_TRUE(snapshot->hasMoreElements());
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(table->size(), kThreads * kEach / 2);
    EXPECT_EQ(int(keyTexts(*table).size()), kThreads * kEach / 2);
    for (int n = 0; n < kThreads * kEach; ++n)
        EXPECT_EQ(table->containsKey(String(n)), n % 2 == 0) << n;
    EXPECT_EQ(value.refCount(), 1 + kThreads * kEach / 2);
    table->release();
    EXPECT_EQ(value.refCount(), 1);
}

TEST(ContainerTypes, ClassNamesAndTypeTests) {
    Hashtable table;
    util::Vector vector(0);
    TRelease<Hashtable::HTEnum> keys(table.keys());
    EXPECT_STREQ(table.classname(), "Hashtable");
    EXPECT_STREQ(vector.classname(), "Vector");
    EXPECT_STREQ(keys->classname(), "Enumeration");
    EXPECT_TRUE(table.typeof("Hashtable"));
    EXPECT_TRUE(table.typeof("Object"));
    EXPECT_FALSE(table.typeof("Vector"));
    EXPECT_TRUE(vector.typeof("Vector"));
    EXPECT_TRUE(vector.typeof("Object"));
    EXPECT_TRUE(keys->typeof("Enumeration"));
    EXPECT_TRUE(keys->typeof("Object"));
    EXPECT_FALSE(keys->typeof("Hashtable"));
}
