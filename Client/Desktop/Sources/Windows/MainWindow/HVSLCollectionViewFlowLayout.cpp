#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionViewFlowLayout.h"

std::vector<YRect> HVSLCollectionViewFlowLayout::layoutAttributesForElements(const std::vector<YRect>& standard)
{
    if (standard.size() >= 4) return standard;
    std::vector<YRect> packed = standard;
    // Kept in single precision, as the layout keeps its running position.
    float x = 0;
    float previousY = 0;
    for (size_t i = 0; i < packed.size(); ++i) {
        if (i == 0 || float(packed[i].y) != previousY)
            x = 0;
        else
            x = x + float(packed[i - 1].width) + 10;
        packed[i].x = x;
        previousY = float(packed[i].y);
    }
    return packed;
}
