/*
 * Sorts a StringArray in place by String::compareTo with a recursive quicksort that moves slot
 * pointers, never the strings.
 */
#include "core/StringArray.h"

namespace lang {

void swap(StringArray& a, int i, int j) {
    Object* held = a[i];
    a[i] = a[j];
    a[j] = held;
}

void qsortS(StringArray& a, int lo, int hi) {
    if (lo >= hi)
        return;
    // The reference stays valid while slots are swapped, because only pointers move.
    String const& pivot = *a.at((lo + hi) / 2);
    int i = hi;
    int j = lo;
    while (i >= j) {
        // The bounds j < hi and i > lo keep both scans inside the slots lo to hi.
        while (j < hi && a.at(j)->compareTo(pivot) < 0)
            ++j;
        while (i > lo && a.at(i)->compareTo(pivot) > 0)
            --i;
        if (i >= j) {
            swap(a, j, i);
            ++j;
            --i;
        }
    }
    if (lo < i)
        qsortS(a, lo, i);
    if (j < hi)
        qsortS(a, j, hi);
}

void sortStringArray(StringArray& a) {
    qsortS(a, 0, a.length() - 1);
}

} // namespace lang
