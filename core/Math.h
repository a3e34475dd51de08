#pragma once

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
    // A draw of the C generator's algorithm divided by 32768.0, from a state of its own per
    // thread, seeded from the clock and the thread at its first call. It is kept apart from
    // lang::rand, which the cuts seed with fixed values: scatter and push-away must not repeat
    // a sequence that the cut preview set.
    static double random();
};

} // namespace lang
