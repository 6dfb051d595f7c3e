// Regions: the cases of the band algorithm, the invariants after every operation, and the pixels
// covered compared with pixman's regions over long random sequences.

#include "RDP/codec/Region16.h"
#include "RDP/codec/Region16TestSupport.h"

#include <gtest/gtest.h>

#include <pixman.h>

#include <random>
#include <sstream>
#include <vector>

namespace {

// Checks the region functions from four sides: hand-written band cases, the rectangle predicates,
// long random runs and failed allocations. This struct releases its region at the end of its
// scope, and rects copies the rectangles out so that expected lists can be compared by value. In
// the random runs each step is checked twice, by wellFormed for the structure and by pixman for
// the covered pixels, since neither shows both kinds of error. The last test swaps the allocator
// shared by all regions and has to put it back.
struct Region {
    REGION16 r;
    Region() { region16_init(&r); }
    ~Region() { region16_uninit(&r); }
    std::vector<RECTANGLE_16> rects() const
    {
        uint32_t n = 0;
        const RECTANGLE_16* p = region16_rects(&r, &n);
        return std::vector<RECTANGLE_16>(p, p + n);
    }
};

RECTANGLE_16 R(uint16_t l, uint16_t t, uint16_t r, uint16_t b)
{
    return RECTANGLE_16{l, t, r, b};
}

// The four invariants: sorted, banded without overlap, touching bands differ, extents are the box.
::testing::AssertionResult wellFormed(const REGION16& region)
{
    uint32_t n = 0;
    const RECTANGLE_16* rects = region16_rects(&region, &n);
    // Stays all zero when there are no rectangles, so an empty region must have zero extents as
    // well.
    RECTANGLE_16 box{0, 0, 0, 0};
    for (uint32_t i = 0; i < n; i++) {
        const RECTANGLE_16& a = rects[i];
        if (rectangle_is_empty(&a)) return ::testing::AssertionFailure() << "empty rectangle " << i;
        box = i == 0 ? a : R(std::min(box.left, a.left), std::min(box.top, a.top), std::max(box.right, a.right),
                             std::max(box.bottom, a.bottom));
        if (i == 0) continue;
        const RECTANGLE_16& p = rects[i - 1];
        if (p.top == a.top) {
            if (p.bottom != a.bottom) return ::testing::AssertionFailure() << "band of mixed heights at " << i;
            // Touching is allowed: 0 to 10 followed by 10 to 20 passes, since a union leaves a
            // rectangle that touches rect's right edge apart.
            if (p.right > a.left) return ::testing::AssertionFailure() << "overlap or disorder in a band at " << i;
        } else if (a.top < p.bottom) {
            return ::testing::AssertionFailure() << "bands overlap or are out of order at " << i;
        }
    }
    // Touching bands must not have identical edges.
    for (uint32_t i = 0; i < n;) {
        // i to j is one band, j to k the next. After the last band j equals n and nothing is
        // compared.
        uint32_t j = i;
        while (j < n && rects[j].top == rects[i].top) j++;
        uint32_t k = j;
        while (k < n && rects[k].top == rects[j].top) k++;
        if (j < n && rects[i].bottom == rects[j].top && k - j == j - i) {
            bool same = true;
            for (uint32_t m = 0; m < j - i; m++)
                same = same && rects[i + m].left == rects[j + m].left && rects[i + m].right == rects[j + m].right;
            if (same) return ::testing::AssertionFailure() << "unmerged bands at " << i << " and " << j;
        }
        i = j;
    }
    if (!(box == region.extents)) return ::testing::AssertionFailure() << "extents " << region.extents << " not " << box;
    return ::testing::AssertionSuccess();
}

TEST(Region16, TheBandCases)
{
    Region a;
    RECTANGLE_16 left = R(0, 0, 10, 10), right = R(10, 0, 20, 10);
    ASSERT_TRUE(region16_union_rect(&a.r, &a.r, &left));
    ASSERT_TRUE(region16_union_rect(&a.r, &a.r, &right));
    EXPECT_EQ(a.rects(), (std::vector<RECTANGLE_16>{R(0, 0, 20, 10)})); // touches rect's left edge: joins

    Region b;
    ASSERT_TRUE(region16_union_rect(&b.r, &b.r, &right));
    ASSERT_TRUE(region16_union_rect(&b.r, &b.r, &left));
    EXPECT_EQ(b.rects(), (std::vector<RECTANGLE_16>{R(0, 0, 10, 10), R(10, 0, 20, 10)})); // one band of two
    EXPECT_TRUE(wellFormed(b.r));

    // Directly below with the same edges: one rectangle; already contained: unchanged.
    Region c;
    // top ends at row 5, where below starts, so the union first writes bands 0 to 5 and 5 to 9,
    // and mergeBands makes them one. inside lies within a single rectangle, so that band is copied
    // as it is.
    RECTANGLE_16 top = R(5, 0, 15, 5), below = R(5, 5, 15, 9), inside = R(6, 1, 8, 3);
    region16_union_rect(&c.r, &c.r, &top);
    region16_union_rect(&c.r, &c.r, &below);
    EXPECT_EQ(c.rects(), (std::vector<RECTANGLE_16>{R(5, 0, 15, 9)}));
    region16_union_rect(&c.r, &c.r, &inside);
    EXPECT_EQ(c.rects(), (std::vector<RECTANGLE_16>{R(5, 0, 15, 9)}));

    // A rectangle filling the gap between two bands of the same edges merges all three.
    Region d;
    RECTANGLE_16 upper = R(0, 0, 10, 10), lower = R(0, 20, 10, 30), gap = R(0, 10, 10, 20);
    region16_union_rect(&d.r, &d.r, &upper);
    region16_union_rect(&d.r, &d.r, &lower);
    EXPECT_EQ(d.rects().size(), 2u);
    // unite writes gap between the two bands as a third one, and mergeBands then joins all of them
    // in one pass.
    region16_union_rect(&d.r, &d.r, &gap);
    EXPECT_EQ(d.rects(), (std::vector<RECTANGLE_16>{R(0, 0, 10, 30)}));
    EXPECT_EQ(*region16_extents(&d.r), R(0, 0, 10, 30));

    // A missing intersection: no rectangles, zero extents, empty.
    Region e;
    RECTANGLE_16 far = R(100, 100, 110, 110);
    region16_union_rect(&e.r, &e.r, &upper);
    region16_union_rect(&e.r, &e.r, &lower);
    // Two rectangles take the clipping loop, not the shortcut for one. Neither overlaps far, which
    // leaves an allocated block with a count of 0.
    ASSERT_TRUE(region16_intersect_rect(&e.r, &e.r, &far));
    EXPECT_EQ(region16_n_rects(&e.r), 0);
    EXPECT_EQ(*region16_extents(&e.r), R(0, 0, 0, 0));
    EXPECT_TRUE(region16_is_empty(&e.r));
    EXPECT_FALSE(region16_intersects_rect(&e.r, &far));

    // Copy onto itself, and an independent copy.
    EXPECT_TRUE(region16_copy(&d.r, &d.r));
    Region f;
    ASSERT_TRUE(region16_copy(&f.r, &d.r));
    // Clearing the original frees its block, so f keeps its rectangle only if the copy has a block
    // of its own.
    region16_clear(&d.r);
    EXPECT_EQ(f.rects(), (std::vector<RECTANGLE_16>{R(0, 0, 10, 30)}));
    EXPECT_TRUE(region16_is_empty(&d.r));

    // An empty rectangle adds nothing.
    RECTANGLE_16 empty = R(40, 40, 40, 50);
    ASSERT_TRUE(region16_union_rect(&f.r, &f.r, &empty));
    EXPECT_EQ(f.rects(), (std::vector<RECTANGLE_16>{R(0, 0, 10, 30)}));
}

TEST(Region16, RectanglePredicatesAndTheIntersectionTest)
{
    RECTANGLE_16 a = R(0, 0, 10, 10), b = R(10, 0, 20, 10), c = R(5, 5, 15, 15), out;
    EXPECT_FALSE(rectangles_intersects(&a, &b)); // right edges are exclusive
    EXPECT_FALSE(rectangles_intersection(&a, &b, &out));
    EXPECT_TRUE(rectangles_intersection(&a, &c, &out));
    EXPECT_EQ(out, R(5, 5, 10, 10));
    Region r;
    region16_union_rect(&r.r, &r.r, &a);
    RECTANGLE_16 d = R(30, 30, 40, 40);
    region16_union_rect(&r.r, &r.r, &d);
    // The extents are (0,0,40,40), so the quick test passes and only the scan of the rectangles
    // can give false.
    RECTANGLE_16 inBox = R(15, 15, 25, 25); // inside the extents, outside both rectangles
    EXPECT_FALSE(region16_intersects_rect(&r.r, &inBox));
    EXPECT_TRUE(region16_intersects_rect(&r.r, &c));
    Region none;
    // After this call data is null, unlike in an initialised empty region; the queries have to
    // accept both.
    region16_uninit(&none.r);
    EXPECT_EQ(region16_rects(&none.r, nullptr), nullptr);
    EXPECT_FALSE(region16_intersects_rect(&none.r, &a));
    region16_init(&none.r);
}

// pixman's canonical form of a set of rectangles.
void toPixman(const REGION16& region, pixman_region32_t* out)
{
    uint32_t n = 0;
    const RECTANGLE_16* rects = region16_rects(&region, &n);
    std::vector<pixman_box32_t> boxes;
    for (uint32_t i = 0; i < n; i++) boxes.push_back({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    // pixman sorts and joins the boxes itself, so a band kept here as two touching rectangles
    // equals its single box. The caller has to release out with pixman_region32_fini.
    pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

RECTANGLE_16 randomRect(std::mt19937& rng, int span)
{
    // Sizes start at 1, so no rectangle is empty, and with a span of 400 no edge goes past 500,
    // far below the 16-bit limit.
    std::uniform_int_distribution<int> pos(0, span), size(1, span / 4);
    uint16_t l = uint16_t(pos(rng)), t = uint16_t(pos(rng));
    return R(l, t, uint16_t(l + size(rng)), uint16_t(t + size(rng)));
}

TEST(Region16, CoversWhatPixmanCoversOverRandomSequences)
{
    for (uint32_t seed = 1; seed <= 20; seed++) {
        // A fixed seed makes the run repeatable, so the seed and step in a failure message lead
        // back to the failing operation.
        std::mt19937 rng(seed);
        Region ours, copy;
        pixman_region32_t oracle;
        pixman_region32_init(&oracle);
        for (int step = 0; step < 300; step++) {
            // Odd seeds crowd the rectangles into coordinates up to 80, where they often overlap
            // and touch; even seeds spread them up to 500, which leaves more gaps.
            RECTANGLE_16 rect = randomRect(rng, seed % 2 ? 64 : 400);
            bool intersect = rng() % 8 == 0;
            bool inPlace = rng() % 2 == 0;
            // About half the steps write over their own source. The others write to copy, which
            // may still hold an earlier result, and then copy it back, so region16_copy and the
            // replacing of an old block are tested too.
            REGION16* dst = inPlace ? &ours.r : &copy.r;
            if (intersect) {
                ASSERT_TRUE(region16_intersect_rect(dst, &ours.r, &rect));
                pixman_region32_intersect_rect(&oracle, &oracle, rect.left, rect.top, rect.right - rect.left,
                                               rect.bottom - rect.top);
            } else {
                ASSERT_TRUE(region16_union_rect(dst, &ours.r, &rect));
                pixman_region32_union_rect(&oracle, &oracle, rect.left, rect.top, rect.right - rect.left,
                                           rect.bottom - rect.top);
            }
            if (!inPlace) {
                ASSERT_TRUE(region16_copy(&ours.r, &copy.r));
            }
            ASSERT_TRUE(wellFormed(ours.r)) << "seed " << seed << " step " << step;
            pixman_region32_t mine;
            toPixman(ours.r, &mine);
            // pixman keeps the position of an emptied region in its extents: compare pixels only.
            bool bothEmpty = !pixman_region32_not_empty(&mine) && !pixman_region32_not_empty(&oracle);
            if (!bothEmpty && !pixman_region32_equal(&mine, &oracle)) {
                std::ostringstream d;
                d << (intersect ? "intersect " : "union ") << rect << " ours:";
                for (const RECTANGLE_16& x : ours.rects()) d << " " << x;
                int n = 0;
                pixman_box32_t* boxes = pixman_region32_rectangles(&oracle, &n);
                d << " pixman:";
                for (int i = 0; i < n; i++) d << " (" << boxes[i].x1 << "," << boxes[i].y1 << "," << boxes[i].x2 << "," << boxes[i].y2 << ")";
                FAIL() << "seed " << seed << " step " << step << ": " << d.str();
            }
            pixman_region32_fini(&mine);
            // Now and then start again so that intersections of small regions are seen too.
            if (rng() % 50 == 0) {
                region16_clear(&ours.r);
                pixman_region32_clear(&oracle);
            }
        }
        pixman_region32_fini(&oracle);
    }
}

int failuresLeft = 0;
void* failingRealloc(void* block, size_t size)
{
    // Only requests for a new block are refused. Resizing goes on to std::realloc, so the
    // shrinking at the end of an operation is not what fails here.
    if (failuresLeft > 0 && !block) {
        failuresLeft--;
        return nullptr;
    }
    return std::realloc(block, size);
}

TEST(Region16, AFailedAllocationLeavesDstEmpty)
{
    Region src, dst;
    // a and b lie apart, which gives src two rectangles, so the intersection needs a work block
    // instead of taking the shortcut for one.
    RECTANGLE_16 a = R(0, 0, 10, 10), b = R(20, 0, 30, 10), c = R(5, 5, 25, 25);
    region16_union_rect(&src.r, &src.r, &a);
    region16_union_rect(&src.r, &src.r, &b);
    region16_copy(&dst.r, &src.r);
    region16_set_realloc_for_testing(failingRealloc);
    struct Op {
        const char* name;
        bool (*run)(REGION16*, const REGION16*, const RECTANGLE_16*);
    } ops[] = {{"union", region16_union_rect}, {"intersect", region16_intersect_rect}};
    for (const Op& op : ops) {
        for (bool inPlace : {false, true}) {
            // Built anew each round, because an in-place failure empties its own source. The copy
            // succeeds since the operation before it used up the one failure.
            Region work;
            region16_copy(&work.r, &src.r);
            failuresLeft = 1;
            REGION16* target = inPlace ? &work.r : &dst.r;
            EXPECT_FALSE(op.run(target, &work.r, &c)) << op.name;
            EXPECT_TRUE(region16_is_empty(target)) << op.name;
            EXPECT_EQ(*region16_extents(target), R(0, 0, 0, 0)) << op.name;
            if (!inPlace) {
                EXPECT_EQ(work.rects().size(), 2u) << op.name << ": the source was touched";
            }
        }
    }
    // An empty source takes the union's path for a first rectangle, which has its own allocation
    // and failure branch; the copy below tests another.
    failuresLeft = 1;
    Region single;
    EXPECT_FALSE(region16_union_rect(&single.r, &single.r, &a));
    EXPECT_TRUE(region16_is_empty(&single.r));
    failuresLeft = 1;
    EXPECT_FALSE(region16_copy(&single.r, &src.r));
    EXPECT_TRUE(region16_is_empty(&single.r));
    // Without this, later tests would still allocate through failingRealloc. The checks above are
    // EXPECT, which do not leave the test, so a failed one cannot skip it.
    region16_set_realloc_for_testing(nullptr);
}

} // namespace
