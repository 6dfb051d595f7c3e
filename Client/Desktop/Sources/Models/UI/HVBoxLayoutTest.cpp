/*
 * Checks the lengths with a table of cases and the frames with rectangles worked out by hand, on
 * views that sit in no window. Each case gets a fresh layout, so nothing carries over; the frame
 * test reuses one view in the row and then in the column, which is why the row is checked first.
 */
#include "Client/Desktop/Sources/Models/UI/HVBoxLayout.h"

#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The cases fill this by position, so the order of the fields matters.
struct Piece {
    double min = 0;
    double max = std::numeric_limits<double>::infinity();
    std::optional<double> preferred;
    bool hidden = false;
};

struct LengthCase {
    const char* name;
    double extent;
    HVEdgeInsets insets;
    double spacing;
    std::vector<Piece> pieces;
    std::vector<double> expected;
};

} // namespace

TEST(HVBoxLayout, LengthsKeepEveryRangeAndGiveUpWantedLengthsFirst)
{
    const double none = std::numeric_limits<double>::infinity();
    // A sidebar of 200 to 600 wanting a width, a 0-wide divider and a pane of at least 600.
    auto sidebar = [&](double wanted) { return std::vector<Piece>{{200, 600, wanted}, {0, 0, 0}, {600, none, {}}}; };
    // For "pane's minimum wins", the pane's share of 500 is raised to 600, and the 100 too many
    // come off the sidebar's 500. In the insets case 300 - 30 - 16 leaves 254, of which the two
    // wanted 50s leave 154. Without a filler, 100 are missing: the last item grows by 50 to its
    // maximum and the first takes the other 50.
    const LengthCase cases[] = {
        {"wanted width taken", 1000, {}, 0, sidebar(300), {300, 0, 700}},
        {"pane's minimum wins", 1000, {}, 0, sidebar(500), {400, 0, 600}},
        {"below the range", 1000, {}, 0, sidebar(120), {200, 0, 800}},
        {"above the range", 1600, {}, 0, sidebar(700), {600, 0, 1000}},
        {"insets and spacing leave the rest to the filler", 300, {0, 10, 0, 20}, 8,
         {{0, none, 50}, {0, none, {}}, {0, none, 50}}, {50, 154, 50}},
        {"fillers share; one stopped by its maximum", 300, {}, 0, {{0, 50, {}}, {0, none, {}}}, {50, 250}},
        {"a hidden view takes no room", 300, {}, 10, {{0, none, 100}, {0, none, 40, true}, {0, none, {}}}, {100, 190}},
        {"no filler: the last wanted length grows first", 300, {}, 0, {{0, none, 100}, {0, 150, 100}}, {150, 150}},
    };
    for (const LengthCase& c : cases) {
        HVBoxLayout box;
        box.setInsets(c.insets);
        box.setSpacing(c.spacing);
        // The layout holds plain pointers, so this vector must keep the views alive until the
        // lengths are compared.
        std::vector<YSmartPtr<HVView>> views;
        for (const Piece& piece : c.pieces) {
            views.push_back(YMake<HVView>());
            views.back()->setHidden(piece.hidden);
            box.add(HVBoxItem{views.back().get(), piece.min, piece.max, piece.preferred});
        }
        // Exact comparison of doubles works because the cases come out in whole numbers.
        EXPECT_EQ(box.lengths(c.extent), c.expected) << c.name;
    }
}

TEST(HVBoxLayout, FramesInBottomLeftPointsWithCrossMargins)
{
    YSmartPtr<HVView> a = YMake<HVView>(), b = YMake<HVView>(), c = YMake<HVView>();
    HVBoxLayout row;
    row.add(HVBoxItem{a.get(), 0, 1e9, 100});
    // Reaching one point above the top edge.
    row.add(HVBoxItem{b.get(), 0, 1e9, {}, -1, 0});
    row.apply(YRect{0, 0, 400, 300});
    EXPECT_TRUE(YEqualRects(a->frame(), YRect{0, 0, 100, 300}));
    EXPECT_TRUE(YEqualRects(b->frame(), YRect{100, 0, 300, 301}));

    // A column runs from the top down: the first item lies highest.
    HVBoxLayout column(HVBoxAxis::Column);
    column.setInsets(HVEdgeInsets{4, 8, 4, 8});
    column.setSpacing(2);
    column.add(HVBoxItem{a.get(), 20, 20, {}});
    column.add(HVBoxItem{c.get(), 0, 1e9, {}, 5, 0});
    // The height leaves 100 - 8 - 2 = 90 for the items: 20 for the first, 70 for the second. Their
    // bottoms lie at 110 - 4 - 20 = 86 and 86 - 2 - 70 = 14. The left edge is 10 + 8 = 18, and the
    // second item's margin of 5 moves its own to 23.
    column.apply(YRect{10, 10, 200, 100});
    EXPECT_TRUE(YEqualRects(a->frame(), YRect{18, 86, 184, 20}));
    EXPECT_TRUE(YEqualRects(c->frame(), YRect{23, 14, 179, 70}));
}
