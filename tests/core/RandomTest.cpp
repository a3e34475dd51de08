// The compiler's intrinsics define a rotating _rotr macro; the program's own must win over it.
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "core/CRand.h"
#include "core/IntArray.h"
#include "core/Random.h"
#include "core/Rotr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// ISAAC-32 written again from Bob Jenkins' published description, independently of
// util::Random: randinit with a seed array, the isaac step, and the rand macro that reads the
// result array from its last word down.
class ReferenceIsaac {
public:
    // The seed must hold at least 256 words, because the first pass reads seed[0] through
    // seed[255].
    explicit ReferenceIsaac(std::vector<uint32_t> const& seed) {
        uint32_t a, b, c, d, e, f, g, h;
        a = b = c = d = e = f = g = h = 0x9e3779b9;
        auto mix = [&] {
            a ^= b << 11, d += a, b += c;
            b ^= c >> 2, e += b, c += d;
            c ^= d << 8, f += c, d += e;
            d ^= e >> 16, g += d, e += f;
            e ^= f << 10, h += e, f += g;
            f ^= g >> 4, a += f, g += h;
            g ^= h << 8, b += g, h += a;
            h ^= a >> 9, c += h, a += b;
        };
        // Four rounds of mixing scramble the equal starting words before any seed word is added.
        for (int i = 0; i < 4; ++i)
            mix();
        // Pass 0 folds the seed into mm. Pass 1 folds the mm just written back into itself, so
        // every seed word reaches every word of mm.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 256; i += 8) {
                uint32_t const* src = pass == 0 ? seed.data() : mm;
                a += src[i], b += src[i + 1], c += src[i + 2], d += src[i + 3];
                e += src[i + 4], f += src[i + 5], g += src[i + 6], h += src[i + 7];
                mix();
                mm[i] = a, mm[i + 1] = b, mm[i + 2] = c, mm[i + 3] = d;
                mm[i + 4] = e, mm[i + 5] = f, mm[i + 6] = g, mm[i + 7] = h;
            }
        // One step fills rsl before any read. With cnt set to 256, next() returns rsl[255] first
        // and counts down to rsl[0].
        step();
        cnt = 256;
    }

    void step() {
        // cc goes up once per step and is added into bb before the 256 updates, so consecutive
        // steps start from different bb values.
        bb += ++cc;
        for (int i = 0; i < 256; ++i) {
            uint32_t x = mm[i];
            switch (i % 4) {
            case 0:
                aa ^= aa << 13;
                break;
            case 1:
                aa ^= aa >> 6;
                break;
            case 2:
                aa ^= aa << 2;
                break;
            default:
                aa ^= aa >> 16;
                break;
            }
            // aa also takes in the word half the array away: i = 0 reads mm[128], and i = 200
            // reads mm[72].
            aa += mm[(i + 128) % 256];
            // The index (x >> 2) % 256 takes bits 2 to 9 of the old word, and (y >> 10) % 256
            // below takes bits 10 to 17 of the new one. For example, x = 0x404 gives index 0x101 %
            // 256 = 1.
            uint32_t y = mm[(x >> 2) % 256] + aa + bb;
            mm[i] = y;
            bb = mm[(y >> 10) % 256] + x;
            rsl[i] = bb;
        }
    }

    uint32_t next() {
        // After construction cnt is 256, so a refill happens only once all 256 results of a step
        // have been read.
        if (cnt == 0) {
            step();
            cnt = 256;
        }
        return rsl[--cnt];
    }

private:
    // mm is the state, rsl holds the last step's results, and aa, bb and cc carry over between
    // steps. All of them are zero before the constructor seeds them.
    uint32_t mm[256] = {};
    uint32_t rsl[256] = {};
    uint32_t aa = 0, bb = 0, cc = 0;
    int cnt = 0;
};

// The seed array that util::Random::seed draws from the calling thread's generator.
std::vector<uint32_t> seedArrayFor(unsigned s) {
    // After reseeding, one value r is drawn and r mod 10000 more are skipped before the 256 seed
    // words are taken. For example, a first draw of 12345 skips 2345 values.
    lang::srand(s);
    int r = lang::rand();
    for (int i = 0; i < r % 10000; ++i)
        lang::rand();
    std::vector<uint32_t> seeds(256);
    for (auto& w : seeds)
        w = uint32_t(lang::rand());
    return seeds;
}

std::vector<uint32_t> draw(util::Random& r, int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(r.val());
    return v;
}

} // namespace

// The expected values act as a right shift by the count modulo 64, and any shift of 32 or more
// clears the word. A count of 68 shifts by 4, 96 shifts by 32 and gives 0, and -1 acts as 63 and
// gives 0.
TEST(Rotr, IsAShiftNotARotation) {
    struct Case {
        unsigned v;
        int n;
        unsigned expected;
    } const cases[] = {
        {0x80000000u, 31, 1},
        {5, 32, 0},
        {1, 1, 0}, // a rotation would give 0x80000000
        {0xF0000000u, 4, 0x0F000000u},
        {0x12345678u, 0, 0x12345678u},
        {7, 63, 0},
        {0x100u, 64, 0x100u},
        {0x100u, 68, 0x10u},
        {0xFFu, 96, 0},
        {0xFFu, -1, 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(_rotr(c.v, c.n), c.expected) << c.v << " >> " << c.n;
}

TEST(Random, ZeroSeedGivesThePublishedVector) {
    // The first words of the published ISAAC test vector: randinit over a zero seed, then one
    // more isaac step, its results printed from word 0 up.
    util::Random r(1);
    // init reseeds from this array, so the constructor's seed of 1 has no part in the words
    // checked.
    lang::IntArray zeros(256);
    r.init(zeros);
    // val() reads each step's results from the last word down. Draw index 255 of the second batch
    // is therefore the step's word 0, index 254 its word 1, and so on.
    draw(r, 256);
    std::vector<uint32_t> second = draw(r, 256);
    EXPECT_EQ(second[255], 0xf650e4c8u);
    EXPECT_EQ(second[254], 0xe448e96du);
    EXPECT_EQ(second[253], 0x98db2fb4u);
    EXPECT_EQ(second[252], 0xf5fad54fu);

    ReferenceIsaac reference(std::vector<uint32_t>(256, 0));
    util::Random again(1);
    again.init(zeros);
    // 1024 words span four refills, so the whole step logic is compared with the reference, not
    // just the opening words.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(again.val(), reference.next()) << "word " << i;
}

TEST(Random, SeedDrawsTheSeedArrayFromTheThreadGenerator) {
    for (unsigned s : {0u, 1u, 31u, 123456789u, 0xFFFFFFFFu}) {
        ReferenceIsaac reference(seedArrayFor(s));
        // long{s} selects the constructor that seeds through the thread generator, the path that
        // seedArrayFor copies.
        util::Random r(long{s});
        // 600 words: across two refills, each read from word 255 down.
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ(r.val(), reference.next()) << "seed " << s << ", word " << i;
    }
}

TEST(Random, SeedLeavesTheThreadGeneratorAtAKnownPlace) {
    for (unsigned s : {7u, 31u, 2024u}) {
        lang::srand(s);
        int r = lang::rand(); // value 1
        // Seeding draws 1 + r mod 10000 + 256 values after srand. With r mod 10000 = 5, it uses
        // values 1 to 262, and the next rand() returns value 263, which is 258 + 5.
        for (int value = 2; value < 258 + r % 10000; ++value)
            lang::rand();
        int expected = lang::rand(); // value 258 + r mod 10000

        for (int i = 0; i < 1234; ++i)
            lang::rand(); // whatever the thread drew before
        util::Random random(long{s});
        EXPECT_EQ(lang::rand(), expected) << "seed " << s;
    }
}

TEST(Random, SameSeedSameNumbersOnAnyThread) {
    // Each run burns some draws, builds Random(99), notes the next rand(), and reads 300 words and
    // 50 getInt results. The runs differ in thread and in the number of prior draws, so equal
    // results show that seeding depends on the seed alone.
    auto run = [](int drawnBefore, std::vector<uint32_t>& words, std::vector<int>& ints,
                  int& randAfter) {
        for (int i = 0; i < drawnBefore; ++i)
            lang::rand();
        util::Random r(99);
        randAfter = lang::rand();
        words = draw(r, 300);
        for (int i = 0; i < 50; ++i)
            ints.push_back(r.getInt(i));
    };
    std::vector<uint32_t> wordsHere, wordsThere;
    std::vector<int> intsHere, intsThere;
    int afterHere = 0, afterThere = 0;
    run(17, wordsHere, intsHere, afterHere);
    std::thread other([&] { run(5000, wordsThere, intsThere, afterThere); });
    other.join();
    EXPECT_EQ(wordsHere, wordsThere);
    EXPECT_EQ(intsHere, intsThere);
    EXPECT_EQ(afterHere, afterThere);
}

TEST(Random, GetIntTakesTheTopBitsAndRejectsValuesAboveN) {
    util::Random r(5);
    // A twin with the same seed produces the words r consumes, so the expected values can be
    // computed in step with r.
    util::Random words(5);
    EXPECT_EQ(r.getInt(0), 0);
    EXPECT_EQ(r.getInt(-5), 0); // neither draws
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(uint32_t(r.getInt(1)), words.val() >> 31);
    for (int n : {2, 3, 5, 6, 100, 1000, 0x40000000, 0x7FFFFFFF}) {
        // bits is the bit length of n, capped at 31. For n = 5 (binary 101) it is 3: the top 3
        // bits give 0 to 7, and 6 and 7 are drawn again, so results run from 0 to n inclusive.
        int bits = 0;
        while (bits < 31 && (n >> bits) != 0)
            ++bits;
        for (int i = 0; i < 50; ++i) {
            uint32_t expected;
            // Each rejected value uses up a word on both generators, which keeps them in step.
            do
                expected = words.val() >> (32 - bits);
            while (expected > uint32_t(n));
            ASSERT_EQ(uint32_t(r.getInt(n)), expected) << "n " << n;
        }
    }
}

TEST(Random, GetIntCoversItsWholeRange) {
    util::Random r(77);
    std::vector<int> seen(6, 0);
    // getInt(5) can return 0 to 5, so six slots are counted. A floor of 800 allows for chance
    // spread below the mean.
    for (int i = 0; i < 6000; ++i)
        ++seen[size_t(r.getInt(5))];
    for (int count : seen)
        EXPECT_GT(count, 800); // about 1000 each
}
