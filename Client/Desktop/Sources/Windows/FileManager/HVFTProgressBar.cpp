#include "Client/Desktop/Sources/Windows/FileManager/HVFTProgressBar.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"

#include <algorithm>

const YClassName HVFTProgressBar::kClassName = "HVFTProgressBar";

void* HVFTProgressBar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVFTProgressBar::setDoubleValue(double value)
{
    value_ = std::clamp(value, 0.0, 1.0);
    setNeedsDisplay();
}

void HVFTProgressBar::setIndeterminate(bool indeterminate)
{
    indeterminate_ = indeterminate;
    setNeedsDisplay();
}

void HVFTProgressBar::drawRect(HVGraphics& graphics, YRect)
{
    const YRect bounds{0, 0, frame().width, frame().height};
    const bool dark = HVColor::isDarkTheme();
    graphics.fillRect(bounds, dark ? HVColorValue{0.3, 0.3, 0.3, 1} : HVColorValue{0.85, 0.85, 0.85, 1});
    const HVColorValue accent{0.22, 0.52, 0.9, 1};
    if (indeterminate_) {
        // A third of the bar, in the middle: the size is not known yet.
        graphics.fillRect(YRect{bounds.width / 3, 0, bounds.width / 3, bounds.height}, accent);
        return;
    }
    graphics.fillRect(YRect{0, 0, bounds.width * value_, bounds.height}, accent);
}
