/*
 * Takes the place of a drawing view with one that draws nothing: its constructor logs and hands
 * the viewer an error text.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewMetal.h"

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVViewerRendererViewMetal::kClassName = "HVViewerRendererViewMetal";

HVViewerRendererViewMetal::HVViewerRendererViewMetal(YRect frame, HVViewerWithActions* viewer) : HVView(frame)
{
    YLog("ViewerMetalView", this, kYLogLevelDebug, "init.");
    // The viewer may be null; then the view is still constructed and nothing is reported.
    if (viewer) viewer->setRendererError(YStr("Metal is not supported").get());
}

void* HVViewerRendererViewMetal::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}
