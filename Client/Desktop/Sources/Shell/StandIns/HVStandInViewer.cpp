/*
 * Ties a viewer without a window to its delegate: initViewer() attaches it, close() reports the
 * closing, and cleanup() detaches it. close() does not detach by itself, so cleanup() still has to
 * follow.
 */
#include "Client/Desktop/Sources/Shell/StandIns/HVStandInViewer.h"

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

const YClassName HVStandInViewer::kClassName = "HVStandInViewer";

namespace {

const char* const kHVStandInViewerTag = "ViewerA";

} // namespace

HVStandInViewer::HVStandInViewer(MHVViewerDelegate* delegate) : HVViewerWithActions(delegate) {}

HVStandInViewer::~HVStandInViewer() = default;

void* HVStandInViewer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVViewerWithActions::cast(name);
}

void HVStandInViewer::initViewer(bool observe)
{
    YLog(kHVStandInViewerTag, this, kYLogLevelDebug, "init viewer, observe %d.", int(observe));
    if (delegate()) {
        delegate()->attachViewer(this);
        // Set only when a delegate was there to attach to; cleanup() relies on it.
        attached_ = true;
    }
}

void HVStandInViewer::close()
{
    YLog(kHVStandInViewerTag, this, kYLogLevelDebug, "close.");
    // Reported straight from the call, with no window to wait for and null for the details.
    if (delegate()) delegate()->viewerClosed(nullptr);
}

void HVStandInViewer::cleanup()
{
    // A viewer never attached detaches nothing, and a second cleanup() has no effect.
    if (attached_ && delegate()) delegate()->detachViewer();
    attached_ = false;
}

YSmartPtr<YBitmap> HVStandInViewer::captureScreenshot(YIntSize)
{
    // There is no picture to give, so callers must cope with null.
    return nullptr;
}

void HVStandInViewer::bringToFront()
{
    YLog(kHVStandInViewerTag, this, kYLogLevelDebug, "bring to front.");
}

void HVStandInViewer::activate()
{
    YLog(kHVStandInViewerTag, this, kYLogLevelDebug, "activate.");
}

void HVStandInViewer::updateCursor(YBitmap*, YIntPoint, double, YIntPoint) {}

void HVStandInViewer::appSettingsChanged() {}

void HVStandInViewer::updateConnectionInfo() {}
