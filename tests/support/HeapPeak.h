#pragma once

#include <cstddef>

// The most heap memory held at once while some code runs, whoever allocated it (the program or
// a library it calls). Only the sanitizer builds can tell, through their allocator's hooks;
// elsewhere available() is false and bytes() answers 0.
namespace tess_test {

class HeapPeak {
public:
    // Starts counting from what is held now.
    HeapPeak();
    HeapPeak(HeapPeak const&) = delete;
    HeapPeak& operator=(HeapPeak const&) = delete;

    static bool available();
    // The most bytes held at once since the start, above what was held at the start.
    size_t bytes() const;

private:
    long long m_start;
};

} // namespace tess_test
