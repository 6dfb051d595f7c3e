/*
 * Hands one tile the look as it stands: bitmaps and the two visibility flags in every case,
 * colours just where one was set. The tile must already have its parts, since each accessor's
 * result is used without a check.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItemLook.h"

#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerFooter.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItem.h"
#include "Engine/ViewerScene/Widgets/HVGLDimmer.h"
#include "Engine/ViewerScene/Widgets/HVGLSpinner.h"

#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

void HVGLMultiViewerItemLook::applyTo(HVGLMultiViewerItem* item) const
{
    // A bitmap never set goes to the tile as null, unlike the colours below, which are skipped.
    item->spinner()->setBitmap(spinnerBitmap_.get());
    item->smallSpinner()->setBitmap(smallSpinnerBitmap_.get());
    item->errorIcon()->setBitmap(errorBitmap_.get());
    item->shadow()->setBitmap(shadowBitmap_.get());
    item->footer()->setShownNow(serverInfoVisible_);
    item->userIcon()->applyVisible(userIconVisible_);
    if (titleColor_) item->titleLabel()->setTextColor(titleColor_.get());
    if (subtitleColor_) item->subtitleLabel()->setTextColor(subtitleColor_.get());
    if (highlightColor_) item->highlight()->setColor(highlightColor_.get());
    if (placeholderColor_) item->placeholder()->setColor(placeholderColor_.get());
}
