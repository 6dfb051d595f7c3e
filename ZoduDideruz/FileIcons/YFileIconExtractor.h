#pragma once
// The icon the desktop shows for a file or folder, as PNG data of a chosen size, with a number
// per distinct icon so that a listing sends each icon once. A new extractor is made for each
// request through the class factory ("YFileIconExtractor"); its numbers are its own.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YData;
class YString;

class YFileIconExtractor : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The size in points (here pixels) of the icons to come; a side of 0 or less means the
    // icon's own size.
    virtual void setIconSize(double width, double height) = 0;
    // As iconDataForFile; the hint is not used here.
    virtual YSmartPtr<YData> iconDataForFileWithHint(const YObject* hint, const YString* path) = 0;
    // The PNG data of the path's icon, or null (no such path, no icon).
    virtual YSmartPtr<YData> iconDataForFile(const YString* path) = 0;
    // As iconDataForFile, and the icon's number: numbered is true when the same icon was numbered
    // before, false when it gets the next number now. Without data neither output is touched.
    virtual YSmartPtr<YData> iconDataForFileIndexed(const YString* path, bool* numbered, uint32_t* index) = 0;

protected:
    YFileIconExtractor() = default;
};
