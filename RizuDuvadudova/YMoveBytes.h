#pragma once
// memmove for rows of pixels, without the C library's slow case: on AMD processors its large
// copies (string moves) run at an eighth of their speed when the destination lies 1 to 31 bytes
// past the source modulo 4 KiB, as rows of two separate frames often do (3 to 5 ms against 0.35 ms
// for a 1080p frame here). Such copies, when source and destination do not overlap, go in a
// vector loop of our own; every other copy is memmove's.

#include <cstddef>

void YMoveBytes(void* to, const void* from, size_t length);
