#pragma once

// The compiler's intrinsic headers define a _rotr macro that rotates; this program's _rotr is
// a plain shift, which the random generator's arithmetic depends on.
#ifdef _rotr
#undef _rotr
#endif

// v shifted right by n bits with zeros shifted in (not a rotation); 0 when n mod 64 is 32 or
// more. The parentheses keep a later _rotr macro from rewriting this definition.
constexpr unsigned int(_rotr)(unsigned int v, int n) {
    unsigned int shift = static_cast<unsigned int>(n) & 63u;
    return shift >= 32 ? 0u : v >> shift;
}
