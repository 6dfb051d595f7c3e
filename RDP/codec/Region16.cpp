// Banded regions: union with and clipping to a rectangle, with bands merged after each.

#include "RDP/codec/Region16.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps a region as one block of sorted rectangles and builds each new result in a fresh block,
// which then replaces the one in dst. A union walks the bands of src, cuts them at the rectangle's
// top and bottom and joins spans in the shared rows; an intersection clips the rectangles one by
// one. Both then join equal touching bands. The old block is freed only once src has been read, so
// dst may be src. Cleared regions share this static block, whose size 0 keeps it from being freed.
REGION16_DATA emptyBlock = {0, 0};
// Blocks are released with std::free whatever is set here, so a replacement must return memory
// that std::free accepts.
region16_realloc_fn reallocBlock = std::realloc;

RECTANGLE_16* rectsOf(REGION16_DATA* data)
{
    return reinterpret_cast<RECTANGLE_16*>(data + 1);
}


// Three rectangles take 16 + 3 x 8 = 40 bytes. A count of 0 still gives 16, so an allocated block
// is never mistaken for the static one.
int64_t blockSize(int64_t count)
{
    return int64_t(sizeof(REGION16_DATA)) + count * int64_t(sizeof(RECTANGLE_16));
}

REGION16_DATA* allocBlock(int64_t count)
{
    auto* data = static_cast<REGION16_DATA*>(reallocBlock(nullptr, size_t(blockSize(count))));
    if (!data) return nullptr;
    data->size = blockSize(count);
    data->nbRects = count;
    return data;
}

void freeBlock(REGION16_DATA* data)
{
    if (data && data->size != 0) std::free(data);
}

// Cuts the block down to `count` rectangles; a block that cannot shrink stays as it is.
REGION16_DATA* shrinkBlock(REGION16_DATA* data, int64_t count)
{
    // The header is set before the resize, so it is right whether the block moves or stays. After
    // a failed realloc the old block is still valid and is returned.
    data->nbRects = count;
    data->size = blockSize(count);
    auto* smaller = static_cast<REGION16_DATA*>(reallocBlock(data, size_t(blockSize(count))));
    return smaller ? smaller : data;
}

void setEmpty(REGION16* region)
{
    freeBlock(region->data);
    region->data = &emptyBlock;
    region->extents = RECTANGLE_16{0, 0, 0, 0};
}

int64_t countOf(const REGION16* region)
{
    return region->data ? region->data->nbRects : 0;
}

// Appends rectangles to a work block sized for them beforehand.
struct RectWriter {
    RECTANGLE_16* out;
    int64_t used = 0;

    void add(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
    {
        out[used++] = RECTANGLE_16{left, top, right, bottom};
    }
    void copyBand(const RECTANGLE_16* band, const RECTANGLE_16* end, uint16_t top, uint16_t bottom)
    {
        for (; band < end; band++) add(band->left, top, band->right, bottom);
    }
};

const RECTANGLE_16* bandEnd(const RECTANGLE_16* band, const RECTANGLE_16* end)
{
    const RECTANGLE_16* p = band;
    while (p < end && p->top == band->top) p++;
    return p;
}

// A single rectangle of the band must cover rect. For 5 to 15 over touching spans 0 to 10 and 10
// to 20 this gives false, and mergeZone then joins them into 0 to 20.
bool bandContains(const RECTANGLE_16* band, const RECTANGLE_16* end, const RECTANGLE_16* rect)
{
    if (band->top > rect->top || band->bottom < rect->bottom) return false;
    for (const RECTANGLE_16* p = band; p < end && rect->left >= p->left; p++)
        if (p->right >= rect->right) return true;
    return false;
}

// The zone where a band and rect share rows: rect's span swallows the band rectangles it touches
// on its left edge or overlaps; one touching its right edge stays apart.
void mergeZone(RectWriter& w, const RECTANGLE_16* p, const RECTANGLE_16* end, const RECTANGLE_16* rect, uint16_t top,
               uint16_t bottom)
{
    // The strict comparison leaves a span ending exactly at rect's left edge to be joined: 0 to 10
    // with rect 10 to 20 becomes 0 to 20.
    for (; p < end && p->right < rect->left; p++) w.add(p->left, top, p->right, bottom);
    uint16_t left = rect->left, right = rect->right;
    if (p < end && p->left < rect->left) left = p->left;
    while (p < end && p->right < rect->right) p++;
    // The span at p reaches at least to rect's right edge. If it starts before that edge, it is
    // swallowed and sets the right end; if it starts on it, as 10 to 20 does for rect 0 to 10, the
    // loop below copies it.
    if (p < end && p->left < rect->right) {
        right = p->right;
        p++;
    }
    w.add(left, top, right, bottom);
    for (; p < end; p++) w.add(p->left, top, p->right, bottom);
}

bool sameEdges(const RECTANGLE_16* a, const RECTANGLE_16* b, int64_t count)
{
    for (int64_t i = 0; i < count; i++)
        if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
    return true;
}

// Joins each band with the touching band below it when their edges are the same.
void mergeBands(REGION16* region)
{
    int64_t n = countOf(region);
    if (n < 2) return;
    RECTANGLE_16* rects = rectsOf(region->data);
    RECTANGLE_16* end = rects + n;
    int64_t written = 0;
    RECTANGLE_16* kept = nullptr; // the last band written
    int64_t keptCount = 0;
    for (RECTANGLE_16* band = rects; band < end;) {
        RECTANGLE_16* next = const_cast<RECTANGLE_16*>(bandEnd(band, end));
        int64_t count = next - band;
        if (kept && kept->bottom == band->top && keptCount == count && sameEdges(kept, band, count)) {
            // Only the bottom grows, so a further band touching the new bottom can join too: rows
            // 0 to 10, 10 to 20 and 20 to 30 end as 0 to 30.
            for (int64_t i = 0; i < count; i++) kept[i].bottom = band->bottom;
        } else {
            kept = rects + written;
            keptCount = count;
            // Bands move towards the front of the same array, so source and target may overlap,
            // which memcpy does not allow.
            std::memmove(kept, band, size_t(count) * sizeof(RECTANGLE_16));
            written += count;
        }
        band = next;
    }
    if (written != n) region->data = shrinkBlock(region->data, written);
}

RECTANGLE_16 boxOf(const RECTANGLE_16& a, const RECTANGLE_16& b)
{
    return RECTANGLE_16{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
}

// Writes src united with rect into a work block of 4 x (count + 1) rectangles.
int64_t unite(const REGION16* src, const RECTANGLE_16* rect, RECTANGLE_16* out)
{
    // The block is large enough: at most one band is cut at rect's top and one at its bottom, a
    // shared zone adds at most one rectangle to its band, and each gap, the rows above and the
    // rows below add at most one. Together that is no more than 3 x count + 3.
    RectWriter w{out};
    const RECTANGLE_16& ext = src->extents;
    if (rect->top < ext.top) w.add(rect->left, rect->top, rect->right, std::min(ext.top, rect->bottom));
    const RECTANGLE_16* rects = rectsOf(src->data);
    const RECTANGLE_16* end = rects + src->data->nbRects;
    for (const RECTANGLE_16* band = rects; band < end;) {
        const RECTANGLE_16* next = bandEnd(band, end);
        uint16_t top = band->top, bottom = band->bottom;
        if (bottom <= rect->top || rect->bottom <= top || bandContains(band, next, rect)) {
            w.copyBand(band, next, top, bottom);
        } else {
            // With band rows 0 to 10 and rect rows 5 to 15, the band is written for 0 to 5 and the
            // merged zone for 5 to 10; rows 10 to 15 are left to the gap, the next band or the
            // tail.
            if (top < rect->top) w.copyBand(band, next, top, rect->top);
            mergeZone(w, band, next, rect, std::max(top, rect->top), std::min(bottom, rect->bottom));
            if (bottom > rect->bottom) w.copyBand(band, next, rect->bottom, bottom);
        }
        if (next < end) {
            uint16_t nextTop = next->top;
            if (bottom < nextTop && rect->bottom > bottom && rect->top < nextTop)
                w.add(rect->left, std::max(bottom, rect->top), rect->right, std::min(nextTop, rect->bottom));
        }
        band = next;
    }
    if (rect->bottom > ext.bottom) w.add(rect->left, std::max(ext.bottom, rect->top), rect->right, rect->bottom);
    return w.used;
}

} // namespace

extern "C" {

void region16_set_realloc_for_testing(region16_realloc_fn fn)
{
    reallocBlock = fn ? fn : std::realloc;
}

// Overwrites data without freeing it, so the region must not own a block at this point.
void region16_init(REGION16* region)
{
    region->extents = RECTANGLE_16{0, 0, 0, 0};
    region->data = &emptyBlock;
}

void region16_uninit(REGION16* region)
{
    freeBlock(region->data);
    region->data = nullptr;
}

void region16_clear(REGION16* region)
{
    setEmpty(region);
}

int region16_n_rects(const REGION16* region)
{
    return int(countOf(region));
}

// The pointer leads into the region's own block and is valid only until the region changes. An
// initialised empty region gives a pointer that is not null but has nothing to read behind it.
const RECTANGLE_16* region16_rects(const REGION16* region, uint32_t* nbRects)
{
    if (!region->data) {
        if (nbRects) *nbRects = 0;
        return nullptr;
    }
    if (nbRects) *nbRects = uint32_t(region->data->nbRects);
    return rectsOf(region->data);
}

const RECTANGLE_16* region16_extents(const REGION16* region)
{
    return &region->extents;
}

bool region16_is_empty(const REGION16* region)
{
    return countOf(region) == 0;
}

bool region16_copy(REGION16* dst, const REGION16* src)
{
    if (dst == src) return true;
    if (!src->data || src->data->size == 0) {
        setEmpty(dst);
        return true;
    }
    REGION16_DATA* copy = allocBlock(src->data->nbRects);
    if (!copy) {
        setEmpty(dst);
        return false;
    }
    std::memcpy(rectsOf(copy), rectsOf(src->data), size_t(src->data->nbRects) * sizeof(RECTANGLE_16));
    freeBlock(dst->data);
    dst->data = copy;
    dst->extents = src->extents;
    return true;
}

void region16_print(const REGION16*) {}

bool region16_union_rect(REGION16* dst, const REGION16* src, const RECTANGLE_16* rect)
{
    // An empty rectangle adds no pixel (and would leave an empty rectangle in the bands).
    if (rectangle_is_empty(rect)) return region16_copy(dst, src);
    if (countOf(src) == 0) {
        REGION16_DATA* block = allocBlock(1);
        if (!block) {
            setEmpty(dst);
            return false;
        }
        rectsOf(block)[0] = *rect;
        freeBlock(dst->data);
        dst->data = block;
        dst->extents = *rect;
        return true;
    }
    REGION16_DATA* work = allocBlock(4 * (src->data->nbRects + 1));
    if (!work) {
        setEmpty(dst);
        return false;
    }
    // unite and boxOf read src, so they must run before freeBlock, which frees that same block
    // when dst is src.
    int64_t used = unite(src, rect, rectsOf(work));
    RECTANGLE_16 extents = boxOf(src->extents, *rect);
    freeBlock(dst->data);
    dst->data = shrinkBlock(work, used);
    dst->extents = extents;
    mergeBands(dst);
    return true;
}

bool region16_intersect_rect(REGION16* dst, const REGION16* src, const RECTANGLE_16* rect)
{
    int64_t n = countOf(src);
    if (n == 0) {
        setEmpty(dst);
        return true;
    }
    // A lone rectangle equals the extents. common is worked out before setEmpty, which would wipe
    // src when dst is src.
    if (n == 1) {
        RECTANGLE_16 common;
        bool overlap = rectangles_intersection(&src->extents, rect, &common);
        setEmpty(dst);
        return overlap ? region16_union_rect(dst, dst, &common) : true;
    }
    REGION16_DATA* work = allocBlock(n);
    if (!work) {
        setEmpty(dst);
        return false;
    }
    RectWriter w{rectsOf(work)};
    RECTANGLE_16 extents{0, 0, 0, 0};
    const RECTANGLE_16* rects = rectsOf(src->data);
    for (int64_t i = 0; i < n && rects[i].top < rect->bottom; i++) {
        RECTANGLE_16 common;
        if (!rectangles_intersection(&rects[i], rect, &common)) continue;
        w.out[w.used++] = common;
        // common is never empty here, so empty extents mean nothing was kept yet; boxing with the
        // zero rectangle would stretch the extents to the origin.
        extents = rectangle_is_empty(&extents) ? common : boxOf(extents, common);
    }
    freeBlock(dst->data);
    // With nothing kept this is an allocated block with a count of 0, not the static one, so
    // emptiness has to be judged by the count.
    dst->data = shrinkBlock(work, w.used);
    dst->extents = extents;
    // Clipping can make edges equal: (0,0,10,10) and (0,10,20,20) cut to (0,0,5,20) both span 0 to
    // 5 and join into one rectangle.
    mergeBands(dst);
    return true;
}

bool region16_intersects_rect(const REGION16* region, const RECTANGLE_16* rect)
{
    int64_t n = countOf(region);
    if (n == 0 || !rectangles_intersects(&region->extents, rect)) return false;
    if (n == 1) return true;
    const RECTANGLE_16* rects = rectsOf(region->data);
    for (int64_t i = 0; i < n && rects[i].top < rect->bottom; i++)
        if (rectangles_intersects(&rects[i], rect)) return true;
    return false;
}

bool rectangle_is_empty(const RECTANGLE_16* rect)
{
    return rect->left == rect->right || rect->top == rect->bottom;
}

bool rectangles_equal(const RECTANGLE_16* a, const RECTANGLE_16* b)
{
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

bool rectangles_intersects(const RECTANGLE_16* a, const RECTANGLE_16* b)
{
    return std::max(a->left, b->left) < std::min(a->right, b->right) &&
           std::max(a->top, b->top) < std::min(a->bottom, b->bottom);
}

// out is written even when the result is false, and its edges may then be reversed, so it is
// usable only after true.
bool rectangles_intersection(const RECTANGLE_16* a, const RECTANGLE_16* b, RECTANGLE_16* out)
{
    out->left = std::max(a->left, b->left);
    out->top = std::max(a->top, b->top);
    out->right = std::min(a->right, b->right);
    out->bottom = std::min(a->bottom, b->bottom);
    return out->left < out->right && out->top < out->bottom;
}
}
