#pragma once
// The grid's flow layout: the standard flow of 190 by 194 tiles, except that a grid showing one
// to three tiles packs them against the left edge, 10 points apart, instead of spreading them
// over the row.

#include "RizuDuvadudova/YRect.h"

#include <vector>

class HVSLCollectionViewFlowLayout {
public:
    static constexpr double kItemWidth = 190;
    static constexpr double kItemHeight = 194;
    // The frames of the elements in a rectangle, from the standard flow's frames of them.
    static std::vector<YRect> layoutAttributesForElements(const std::vector<YRect>& standard);
};
