#pragma once
// What every tile of the wall looks like: the spinners', error icon's and shadow's bitmaps, the
// colours of the texts, the highlight and the placeholder, and whether the footer and the user
// icon show. A tile made later takes the look as it stands; the wall hands each change to the
// tiles already there itself. A colour never set leaves the tile's own.

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YColor.h"

class HVGLMultiViewerItem;

class HVGLMultiViewerItemLook {
public:
    void setSpinnerBitmap(YBitmap* bitmap) { spinnerBitmap_ = bitmap; }
    void setSmallSpinnerBitmap(YBitmap* bitmap) { smallSpinnerBitmap_ = bitmap; }
    void setErrorBitmap(YBitmap* bitmap) { errorBitmap_ = bitmap; }
    void setShadowBitmap(YBitmap* bitmap) { shadowBitmap_ = bitmap; }
    void setTitleColor(YColor* color) { titleColor_ = color; }
    void setSubtitleColor(YColor* color) { subtitleColor_ = color; }
    void setHighlightColor(YColor* color) { highlightColor_ = color; }
    void setPlaceholderColor(YColor* color) { placeholderColor_ = color; }
    void setServerInfoVisible(bool visible) { serverInfoVisible_ = visible; }
    void setUserIconVisible(bool visible) { userIconVisible_ = visible; }

    // A new tile, at once (no fade).
    void applyTo(HVGLMultiViewerItem* item) const;

private:
    YSmartPtr<YBitmap> spinnerBitmap_;
    YSmartPtr<YBitmap> smallSpinnerBitmap_;
    YSmartPtr<YBitmap> errorBitmap_;
    YSmartPtr<YBitmap> shadowBitmap_;
    YSmartPtr<YColor> titleColor_;
    YSmartPtr<YColor> subtitleColor_;
    YSmartPtr<YColor> highlightColor_;
    YSmartPtr<YColor> placeholderColor_;
    bool serverInfoVisible_ = true;
    bool userIconVisible_ = true;
};
