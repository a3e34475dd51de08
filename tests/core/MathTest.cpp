#include "core/Math.h"
#include "core/CRand.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::vector<int> draws(int n) {
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(lang::rand());
    return values;
}

// Runs f on a new thread and waits for it.
template <class F>
void onFreshThread(F f) {
    std::thread t(f);
    t.join();
}

const std::vector<int> kFromOne = {16838, 5758, 10113, 17515, 31051};

} // namespace

TEST(Math, AbsLeavesTheMostNegativeIntAsItIs) {
    std::pair<int, int> cases[] = {
        {0, 0}, {5, 5}, {-5, 5}, {INT_MAX, INT_MAX}, {-INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
    for (auto [a, expected] : cases)
        EXPECT_EQ(lang::Math::abs(a), expected) << a;
    EXPECT_EQ(lang::Math::mmin(-3, 2), -3);
    EXPECT_EQ(lang::Math::mmax(-3, 2), 2);
    EXPECT_EQ(lang::Math::mmin(INT_MIN, INT_MAX), INT_MIN);
}

TEST(Math, PiIsTheProgramsOwnValueJustBelowTheNearestDouble) {
    double pi = lang::Math::PI;
    uint64_t bits;
    std::memcpy(&bits, &pi, sizeof bits);
    EXPECT_EQ(bits, 0x400921FB54442D11u);
}

TEST(Math, RandomStaysBelowOneInSteps1Over32768) {
    for (int i = 0; i < 40000; ++i) {
        double r = lang::Math::random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        ASSERT_LE(r, 32767 / 32768.0);
        ASSERT_EQ(r * 32768, double(int(r * 32768)));
    }
}

std::vector<double> randomDraws(int n) {
    std::vector<double> r;
    for (int i = 0; i < n; ++i)
        r.push_back(lang::Math::random());
    return r;
}

// The cut preview seeds its thread's C generator with a fixed value; a scatter drawn on that
// thread afterwards must not follow a sequence that the preview fixed.
TEST(Math, RandomDoesNotRestartWhenTheThreadsCGeneratorIsSeeded) {
    onFreshThread([] {
        randomDraws(1);
        lang::srand(31);
        auto first = randomDraws(8);
        lang::srand(31);
        auto second = randomDraws(8);
        EXPECT_NE(first, second);
    });
}

// Math::random starts from a state of its own that the test cannot see, but its draws must be
// a run of the C generator's sequence: some state that gives the first draw's bits 16 to 30
// (2^17 candidates for the other bits) goes on to give every later draw.
TEST(Math, RandomDrawsARunOfTheCGeneratorsSequence) {
    onFreshThread([] {
        std::vector<int> drawn;
        for (double r : randomDraws(8))
            drawn.push_back(int(r * 32768));
        int matches = 0;
        for (uint32_t other = 0; other < (1u << 17); ++other) {
            uint32_t state = (other >> 16) << 31 | uint32_t(drawn[0]) << 16 | (other & 0xFFFF);
            size_t i = 1;
            while (i < drawn.size() && lang::randStep(state) == drawn[i])
                ++i;
            matches += i == drawn.size() ? 1 : 0;
        }
        EXPECT_GE(matches, 1);
    });
}

TEST(CRand, RandIsTheStepOverTheThreadsState) {
    onFreshThread([] {
        uint32_t state = 1;
        std::vector<int> stepped;
        for (int i = 0; i < 5; ++i)
            stepped.push_back(lang::randStep(state));
        EXPECT_EQ(stepped, kFromOne);
        lang::srand(77);
        state = 77;
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(lang::rand(), lang::randStep(state)) << i;
    });
}

TEST(Math, RandomDrawsApartOnEveryThread) {
    std::vector<double> a, b;
    onFreshThread([&] { a = randomDraws(8); });
    onFreshThread([&] { b = randomDraws(8); });
    EXPECT_NE(a, b);
}

TEST(CRand, AFreshThreadDrawsTheSequenceOfSeed1AndSrand1RestartsIt) {
    std::vector<int> first, again;
    onFreshThread([&] {
        first = draws(5);
        lang::srand(1);
        again = draws(5);
    });
    EXPECT_EQ(first, kFromOne);
    EXPECT_EQ(again, kFromOne);
}

TEST(CRand, SeedingOneThreadNeverChangesAnother) {
    std::vector<int> mine, reference, fresh;
    lang::srand(5);
    mine = draws(2);
    onFreshThread([&] {
        lang::srand(99);
        draws(3);
    });
    onFreshThread([&] { fresh = draws(5); }); // a thread started after another seeded
    auto more = draws(2);
    mine.insert(mine.end(), more.begin(), more.end());
    onFreshThread([&] {
        lang::srand(5);
        reference = draws(4);
    });
    EXPECT_EQ(mine, reference);
    EXPECT_EQ(fresh, kFromOne);
}

TEST(CRand, TwoThreadsDrawingAtOnceEachKeepTheirOwnSequence) {
    std::vector<int> a, b;
    std::thread ta([&] {
        lang::srand(7);
        a = draws(1000);
    });
    std::thread tb([&] { b = draws(1000); });
    ta.join();
    tb.join();
    std::vector<int> expectedA;
    onFreshThread([&] {
        lang::srand(7);
        expectedA = draws(1000);
    });
    EXPECT_EQ(a, expectedA);
    EXPECT_EQ(std::vector<int>(b.begin(), b.begin() + 5), kFromOne);
}
