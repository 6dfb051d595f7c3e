#pragma once
// The image role: pixels (a 32-bit bitmap) shown at a size in points, with an optional name for
// images the program loads by name. Views and alerts draw it; the toolkit half turns the pixels
// into its own image when it paints.

#include "RizuDuvadudova/YSize.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

class HVImage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // An image of the bitmap's pixels, one point per pixel unless a size is given; null for a
    // bitmap without storage or in a 16-bit format.
    static YSmartPtr<HVImage> imageWithBitmap(YBitmap* bitmap, YSize size = YSize{-1, -1});
    void* cast(YClassName name) const override;

    YBitmap* bitmap() const { return bitmap_.get(); }
    YSize size() const { return size_; }
    void setSize(YSize size) { size_ = size; }
    YString* name() const { return name_.get(); }
    void setName(const YString* name);

private:
    YSmartPtr<YBitmap> bitmap_;
    YSize size_;
    YSmartPtr<YString> name_;
};
