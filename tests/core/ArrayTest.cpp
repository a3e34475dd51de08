/*
 * Tests the core array types: IntArray and ByteArray resizing through one shared template check,
 * ObjectArray slots, resizing and assignment, the StringArray type names, and
 * lang::sortStringArray on small, equal-keyed and pseudo-random inputs. The helpers contents and
 * texts copy arrays into standard vectors so gtest can compare and print them. Strings builds a
 * StringArray whose String objects are owned by unique_ptrs, so the array slots hold bare pointers
 * into the fixture.
 */
#include "core/ByteArray.h"
#include "core/IntArray.h"
#include "core/ObjectArray.h"
#include "core/String.h"
#include "core/StringArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using lang::Object;
using lang::ObjectArray;
using lang::String;
using lang::StringArray;

namespace {

// Copies a[0] to a[length-1] as ints, so IntArray and ByteArray results both compare against one
// std::vector<int> and print on failure.
template <class Array>
std::vector<int> contents(Array const& a) {
    std::vector<int> values;
    for (int i = 0; i < a.length(); ++i)
        values.push_back(int(a[i]));
    return values;
}

// One setSize sequence for an array type: the same length keeps the values, growing pads with
// zeros, and shrinking truncates. A negative size leaves the array as it was. Regrowing to 4 after
// shrinking to 2 must show zeros, not the old 3. A negative constructor length gives an empty
// array, as does the default constructor.
template <class Array>
void checkSizes() {
    Array a(3);
    EXPECT_EQ(contents(a), (std::vector<int>{0, 0, 0}));
    a[0] = 1;
    a[1] = 2;
    a[2] = 3;
    a.setSize(3);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3})) << "same length";
    a.setSize(5);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 0, 0})) << "grown";
    a.setSize(2);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2})) << "shrunk";
    a.setSize(-1);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2})) << "negative size refused";
    a.setSize(4);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 0, 0})) << "grown after a shrink: zeros";
    Array none(-4);
    EXPECT_EQ(none.length(), 0);
    Array empty;
    EXPECT_EQ(empty.length(), 0);
}

// Reads each slot through at() and the String's char const* conversion into std::string, so sorted
// results compare as plain text.
std::vector<std::string> texts(StringArray const& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.length(); ++i)
        out.push_back(static_cast<char const*>(*a.at(i)));
    return out;
}

// A string array over the given texts; the strings belong to the fixture.
struct Strings {
    // The array gets its length from the word count first. The Strings are made afterwards and
    // their pointers stored, so every slot points at a String that owned keeps alive as long as
    // the fixture.
    explicit Strings(std::vector<std::string> const& words) : array(int(words.size())) {
        for (std::string const& w : words)
            owned.push_back(std::make_unique<String>(w.c_str()));
        for (size_t i = 0; i < owned.size(); ++i)
            array[int(i)] = owned[i].get();
    }
    std::vector<std::unique_ptr<String>> owned;
    StringArray array;
};

} // namespace

TEST(Arrays, IntAndByteArraysKeepWhatFitsAndZeroTheRest) {
    checkSizes<lang::IntArray>();
    checkSizes<lang::ByteArray>();
}

// Checks that ObjectArray stores raw pointers. After the setSize calls, the assignment and the
// self-assignment, each of a, b and c still has a reference count of 1, so no slot took a
// reference.
TEST(Arrays, ObjectArraySlotsHoldPointersWithoutReferences) {
    Object a, b, c;
    ObjectArray array(3);
    EXPECT_EQ(array[0], nullptr);
    array[0] = &a;
    array[1] = &b;
    array[2] = &c;
    // The storage address is taken here so setSize with an unchanged length can be shown to keep
    // the same buffer.
    Object** storage = &array[0];
    array.setSize(3);
    EXPECT_EQ(&array[0], storage) << "the same length keeps the storage";
    // Growing keeps the existing pointers and fills the new slots with nullptr.
    array.setSize(5);
    EXPECT_EQ(array[2], &c);
    EXPECT_EQ(array[3], nullptr);
    EXPECT_EQ(array[4], nullptr);
    array.setSize(1);
    EXPECT_EQ(array.length(), 1);
    EXPECT_EQ(array[0], &a);
    array.setSize(-1);
    EXPECT_EQ(array.length(), 1) << "negative size refused";
    EXPECT_EQ(array[0], &a);

    // copy starts with 7 slots; assigning the 2-slot array makes it length 2 rather than writing
    // into the larger buffer.
    ObjectArray copy(7);
    array.setSize(2);
    array[1] = &b;
    copy = array;
    EXPECT_EQ(copy.length(), 2);
    EXPECT_EQ(copy[0], &a);
    EXPECT_EQ(copy[1], &b);
    // Self-assignment through a reference must leave the contents intact, checked on copy[1].
    ObjectArray& same = copy;
    copy = same;
    EXPECT_EQ(copy[1], &b);
    for (Object* o : {&a, &b, &c})
        EXPECT_EQ(o->refCount(), 1);
    EXPECT_EQ(ObjectArray(-2).length(), 0);
}

// typeof walks the class chain, StringArray then ObjectArray then Object, but a StringArray is not
// a String.
TEST(Arrays, StringArrayIsAnObjectArray) {
    StringArray a(1);
    EXPECT_TRUE(a.typeof("StringArray"));
    EXPECT_TRUE(a.typeof("ObjectArray"));
    EXPECT_TRUE(a.typeof("Object"));
    EXPECT_FALSE(a.typeof("String"));
    EXPECT_STREQ(a.classname(), "StringArray");
}

// The comparison ignores case, so "A" and "a" are equal and either order passes. The empty and
// one-element arrays check lengths 0 and 1.
TEST(StringSort, LettersSortWithoutRegardToCase) {
    Strings s({"b", "A", "c", "a"});
    lang::sortStringArray(s.array);
    std::vector<std::string> sorted = texts(s.array);
    EXPECT_TRUE((sorted == std::vector<std::string>{"A", "a", "b", "c"}) ||
                (sorted == std::vector<std::string>{"a", "A", "b", "c"}))
        << sorted[0] << sorted[1] << sorted[2] << sorted[3];

    Strings empty({});
    lang::sortStringArray(empty.array);
    EXPECT_EQ(empty.array.length(), 0);
    Strings one({"only"});
    lang::sortStringArray(one.array);
    EXPECT_EQ(texts(one.array), std::vector<std::string>{"only"});
}

TEST(StringSort, EqualKeysEndInTheOrderThatTheMiddlePivotGives) {
    // All of ab, Ab, aB and AB compare equal; their final order depends on the pivot being
    // the string that stood in the middle slot at the start (a pivot re-read from the slot,
    // or taken from either end, or a stable sort, each give another order).
    Strings s({"ab", "Ab", "b", "aB", "AB"});
    lang::sortStringArray(s.array);
    EXPECT_EQ(texts(s.array), (std::vector<std::string>{"AB", "aB", "ab", "Ab", "b"}));
}

// A linear congruential generator with a fixed seed makes the inputs the same on every run. Words
// are 1 to 4 characters drawn from an alphabet of upper and lower case letters, two bytes with the
// high bit set and a space, for sizes from 2 to 300.
TEST(StringSort, ManyTextsEndInOrderAndNoneIsLost) {
    unsigned seed = 2024;
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper bits of the state, then reduces them into 0 to bound-1.
        return (seed >> 16) % bound;
    };
    char const alphabet[] = "aAbBcC\xe9\xc9 z";
    for (int size : {2, 3, 7, 64, 300}) {
        std::vector<std::string> words;
        for (int i = 0; i < size; ++i) {
            std::string w;
            for (unsigned n = 1 + next(4); n > 0; --n)
                w += alphabet[next(sizeof alphabet - 1)];
            words.push_back(w);
        }
        Strings s(words);
        lang::sortStringArray(s.array);
        // Sortedness is checked pair by pair with compareTo, so equal keys in any order pass.
        for (int i = 0; i + 1 < size; ++i)
            ASSERT_LE(s.array.at(i)->compareTo(*s.array.at(i + 1)), 0) << size << " at " << i;
        // Sorting both pointer sets and comparing them proves the sort only permuted the slots: no
        // String was lost or duplicated.
        std::vector<Object*> before, after;
        for (auto const& o : s.owned)
            before.push_back(o.get());
        for (int i = 0; i < size; ++i)
            after.push_back(s.array[i]);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after) << size;
    }
}
