#pragma once
// A program's uniform: its location (-1 when the program has none of that name) and data that
// only the back end's program reads.

#include <cstdint>

struct YGLUniform {
    int32_t location = -1;
    int64_t data = 0;
    int32_t extra = 0;

    bool isPresent() const { return location >= 0; }
};
