// Comparison and printing of rectangles for the region tests. Found by argument-dependent lookup,
// so they sit in the rectangle's own (global) namespace, in a header rather than inside a test file.
#pragma once

#include "RDP/codec/Region16.h"

#include <ostream>

inline bool operator==(const RECTANGLE_16& a, const RECTANGLE_16& b)
{
    return rectangles_equal(&a, &b);
}

inline std::ostream& operator<<(std::ostream& out, const RECTANGLE_16& r)
{
    return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
