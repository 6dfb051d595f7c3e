/*
 * Keeps one shared state for the whole program: the list of live controllers and the answer
 * start() gives. The constructor appends the new controller and the destructor takes it out again,
 * so the list holds plain pointers and owns nothing. The start answer belongs to no single
 * controller; setStartsWindow changes it for those already made as well.
 */
#include "Client/Desktop/Sources/App/Shell/StandIns/HVMultiViewerController.h"

#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLog.h"

#include <algorithm>

const YClassName HVMultiViewerController::kClassName = "HVMultiViewerController";

namespace {

const char* const kHVMultiViewerControllerTag = "MVController";

struct HVMultiViewerControllerState {
    std::vector<HVMultiViewerController*> live;
    bool startsWindow = true;
};

HVMultiViewerControllerState& multiViewerControllerState()
{
    static HVMultiViewerControllerState state;
    return state;
}

} // namespace

HVMultiViewerController::HVMultiViewerController(YArray* servers, HVServerList* serverList)
    : servers_(servers), serverList_(serverList)
{
    multiViewerControllerState().live.push_back(this);
}

HVMultiViewerController::~HVMultiViewerController()
{
    YLog(kHVMultiViewerControllerTag, this, kYLogLevelDebug, "dtor {%p}.", static_cast<void*>(this));
    auto& live = multiViewerControllerState().live;
    // Removing keeps the order of the remaining entries, which the oldest-first promise of
    // liveControllers() rests on.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void* HVMultiViewerController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool HVMultiViewerController::start()
{
    return multiViewerControllerState().startsWindow;
}

void HVMultiViewerController::setStartsWindow(bool starts)
{
    multiViewerControllerState().startsWindow = starts;
}

const std::vector<HVMultiViewerController*>& HVMultiViewerController::liveControllers()
{
    // The caller gets the list itself, not a snapshot: making or destroying a controller while
    // iterating over it invalidates the iterators.
    return multiViewerControllerState().live;
}
