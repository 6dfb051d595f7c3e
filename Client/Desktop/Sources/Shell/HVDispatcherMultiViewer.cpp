// Multi-viewers: the entries a multi-viewer shows, and the list of those whose window is open.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"

namespace {

const char* const kHVDispatcherMultiViewerTag = "Dispatcher";

} // namespace

void HVDispatcher::openMultiViewer(YArray* entries)
{
    YSmartPtr<YMutableArray> shown = YMutableArray::array();
    for (uint64_t i = 0; entries && i < entries->count(); ++i) {
        auto* entry = YCastPtr<HVCommonSettings>(entries->objectAtIndex(i));
        if (!entry) continue;
        if (auto* cloud = YCastPtr<HVCloudSettings>(entry)) {
            if (YSmartPtr<RFBServerSettings> subsetting = cloud->defaultSubsetting()) shown->addObject(subsetting.get());
            continue;
        }
        if (YSmartPtr<HVCommonSettings> stored = matchedStoredEntry(entry)) {
            YLog(kHVDispatcherMultiViewerTag, this, kYLogLevelDebug, "replacing with stored server.");
            shown->addObject(stored.get());
            continue;
        }
        shown->addObject(entry);
    }
    YSmartPtr<HVMultiViewerController> controller = YMake<HVMultiViewerController>(shown.get(), serverList_.get(), this);
    if (controller->start() && multiViewers_) multiViewers_->addObject(controller.get());
}

void HVDispatcher::removeMultiViewerController(HVMultiViewerController* controller)
{
    if (terminating_ || !multiViewers_ || !controller) return;
    for (uint64_t i = 0; i < multiViewers_->count(); ++i) {
        if (multiViewers_->objectAtIndex(i) != controller) continue;
        YLog(kHVDispatcherMultiViewerTag, this, kYLogLevelDebug, "removing multiviewer controller.");
        multiViewers_->removeObjectAtIndex(i);
        return;
    }
}
