#pragma once
// Banded regions of 16-bit rectangles (right and bottom exclusive). The rectangles of a region are
// sorted by top, then left; a band is a run with equal top and bottom; bands do not overlap, and
// two touching bands never have the same edges (they are merged). The extents are the union box.
// An operation whose memory runs short gives false and leaves dst empty.

#include <cstddef>
#include <cstdint>

struct RECTANGLE_16 {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
};
typedef RECTANGLE_16 _RECTANGLE_16;

// The block's size in bytes (16 plus 8 per rectangle; 0 for the shared empty block, which is never
// freed), the rectangle count, then the rectangles.
struct REGION16_DATA {
    int64_t size;
    int64_t nbRects;
};
typedef REGION16_DATA _REGION_16_DATA;

struct REGION16 {
    RECTANGLE_16 extents;
    REGION16_DATA* data;
};
typedef REGION16 _REGION_16;

extern "C" {

void region16_init(REGION16* region);
void region16_uninit(REGION16* region);
void region16_clear(REGION16* region);
int region16_n_rects(const REGION16* region);
const RECTANGLE_16* region16_rects(const REGION16* region, uint32_t* nbRects);
const RECTANGLE_16* region16_extents(const REGION16* region);
bool region16_is_empty(const REGION16* region);
bool region16_copy(REGION16* dst, const REGION16* src);
void region16_print(const REGION16* region);
bool region16_union_rect(REGION16* dst, const REGION16* src, const RECTANGLE_16* rect);
bool region16_intersect_rect(REGION16* dst, const REGION16* src, const RECTANGLE_16* rect);
bool region16_intersects_rect(const REGION16* region, const RECTANGLE_16* rect);

bool rectangle_is_empty(const RECTANGLE_16* rect);
bool rectangles_equal(const RECTANGLE_16* a, const RECTANGLE_16* b);
bool rectangles_intersects(const RECTANGLE_16* a, const RECTANGLE_16* b);
bool rectangles_intersection(const RECTANGLE_16* a, const RECTANGLE_16* b, RECTANGLE_16* out);

// Tests only: every block the regions allocate or resize goes through this (realloc semantics).
typedef void* (*region16_realloc_fn)(void* block, size_t size);
void region16_set_realloc_for_testing(region16_realloc_fn fn);
}
