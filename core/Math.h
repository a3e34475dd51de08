#pragma once

#include <atomic>

namespace lang {

// Small integer helpers and the program's [0, 1) random number.
class Math {
public:
    // 3.14159265358979 as written in the program, a little below the double nearest to pi.
    static constexpr double PI = 3.14159265358979;

    static int mmin(int a, int b) { return a < b ? a : b; }
    static int mmax(int a, int b) { return a > b ? a : b; }
    // The most negative int answers itself.
    static int abs(int a);
    // rand() / 32768.0. The first call in the process seeds the calling thread's generator from
    // the clock.
    static double random();

    // random() has seeded the generator of the first thread that called it. Atomic because
    // any thread may be first.
    static std::atomic<bool> s_bInitRand;
};

} // namespace lang
