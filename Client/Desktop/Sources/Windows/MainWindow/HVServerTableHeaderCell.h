#pragma once
// The header cell of a server table column: the title with a margin of 8 points on either side,
// and the column's own sort indicator, drawn for the column's place among the table's sort
// descriptors (the primary key in the label colour, a later key fainter).

#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVServerTableColumn;
class HVServerTableViewController;

class HVServerTableHeaderCell {
public:
    // The title's rectangle: the bounds inset by 8 points on the left and the right.
    static YRect titleRectForBounds(YRect bounds);
    // Where the indicator goes: a square at the right end of the frame.
    static YRect sortIndicatorRectForBounds(YRect bounds);
    // The title (when not empty), then the indicator when the column is one of the sort keys.
    static void drawInteriorWithFrame(HVGraphics& graphics, YRect frame, const HVServerTableColumn* column,
                                      const HVServerTableViewController* controller);
    // A chevron pointing up (ascending) or down.
    static void drawSortIndicatorWithFrame(HVGraphics& graphics, YRect frame, bool ascending, int64_t priority);
};
