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
