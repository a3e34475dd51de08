#pragma once

#include "core/ClassDecl.h"
#include "core/ObjectArray.h"
#include "core/String.h"

namespace lang {

// An ObjectArray whose slots hold strings (plain pointers, no references).
class StringArray : public ObjectArray {
public:
    TESS_CLASS(StringArray, ObjectArray);

    StringArray() = default;
    explicit StringArray(int n) : ObjectArray(n) {}

    String* at(int i) const { return static_cast<String*>((*this)[i]); }
};

// Sorts the whole array by String::compareTo.
void sortStringArray(StringArray& a);
// Quicksort of slots lo to hi; the pivot is the string that stands in the middle slot at the
// start (the object keeps its identity while slots move), which fixes the order of equal keys.
void qsortS(StringArray& a, int lo, int hi);
void swap(StringArray& a, int i, int j);

} // namespace lang
