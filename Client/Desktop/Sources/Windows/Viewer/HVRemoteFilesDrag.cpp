#include "Client/Desktop/Sources/Windows/Viewer/HVRemoteFilesDrag.h"

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <set>

namespace {

const char* const kHVRemoteFilesDragTag = "RemoteFilesDrag";

enum : int32_t { kRemoteFilesStateStarting = 0, kRemoteFilesStateStopped = 3, kRemoteFilesStateFinished = 4 };

std::string remoteFilesText(const YString* text)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "";
}

std::string folderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

} // namespace

const YClassName HVRemoteFilesDrag::kClassName = "HVRemoteFilesDrag";

HVRemoteFilesDrag::HVRemoteFilesDrag(const YArray* remotePaths)
    : paths_(YMutableArray::array()), names_(YMutableArray::array())
{
    for (uint64_t i = 0; remotePaths && i < remotePaths->count(); ++i) {
        YString* path = YCastPtr<YString>(remotePaths->objectAtIndex(i));
        YSmartPtr<YString> name = MHVAppleRFBFeatures::localNameOfRemotePath(path);
        if (!name) {
            YLog(kHVRemoteFilesDragTag, this, kYLogLevelDebug, "remote path %d names no file, left out.", int(i));
            continue;
        }
        paths_->addObject(path);
        names_->addObject(name.get());
    }
}

HVRemoteFilesDrag::~HVRemoteFilesDrag() { stopObserving(); }

void* HVRemoteFilesDrag::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YString* HVRemoteFilesDrag::suggestedName() const
{
    return names_->count() > 0 ? YCastPtr<YString>(names_->objectAtIndex(0)) : nullptr;
}

YSmartPtr<YArray> HVRemoteFilesDrag::types() const
{
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    std::set<std::string> seen;
    for (uint64_t i = 0; i < names_->count(); ++i) {
        const std::string name = remoteFilesText(YCastPtr<YString>(names_->objectAtIndex(i)));
        const size_t dot = name.rfind('.');
        const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
        if (seen.insert(extension).second) types->addObject(YStr(extension.c_str()).get());
    }
    return types;
}

YSmartPtr<YArray> HVRemoteFilesDrag::deliverTo(MHVAppleRFBFeatures* features, const YString* folder, HVUIWindow* window)
{
    if (names_->count() == 0 || !folder) return nullptr;
    const YResult result = features ? features->downloadDraggedFiles(paths_.get(), folder) : kYResultNotReady;
    YLog(kHVRemoteFilesDragTag, this, kYLogLevelDebug, "downloading %d dragged files into %s: %d.", int(names_->count()),
         remoteFilesText(folder).c_str(), int(result));
    if (result < 0) {
        failedFolder_ = YString::stringWithUTF8String(remoteFilesText(folder).c_str());
        failure_ = result;
        failureWindow_ = window;
        // Not while the drop target waits for its answer: once the drop is over.
        YPerformOnMainThread(YMakeSelector(this, &HVRemoteFilesDrag::tellUserOfFailure), false);
        return nullptr;
    }
    if (!observing_) {
        YNotificationCenter::defaultCenter()->addObserver(
            YMakeSelectorMethod(this, &HVRemoteFilesDrag::sessionStateChanged).get(), YStr(kStateNotification).get(), nullptr);
        observing_ = true;
    }
    deliveries_.push_back(Delivery{remoteFilesText(folder), names_->count(), 0});
    return YArray::arrayWithArray(names_.get());
}

bool HVRemoteFilesDrag::settled() const
{
    for (const Delivery& delivery : deliveries_)
        if (delivery.ended < delivery.expected) return false;
    return true;
}

void HVRemoteFilesDrag::sessionStateChanged(YNotification* notification)
{
    YDictionary* info = notification ? notification->userInfo() : nullptr;
    YNumber* manager = notification ? YCastPtr<YNumber>(notification->sender()) : nullptr;
    if (!info) return;
    YSmartPtr<YNumber> session = info->numberForKey(YStr("sessionID").get());
    YSmartPtr<YNumber> state = info->numberForKey(YStr("state").get());
    if (!session || !state) return;
    const std::string key = std::to_string(manager ? manager->longLongValue() : 0) + ":" +
                            std::to_string(session->longLongValue());
    const int32_t value = int32_t(state->longLongValue());
    if (value == kRemoteFilesStateStarting) {
        const std::string folder = folderOfPath(remoteFilesText(info->stringForKey(YStr("revealPath").get()).get()));
        // The newest delivery into that folder: an earlier one has all its transfers started.
        for (size_t i = deliveries_.size(); i-- > 0;)
            if (deliveries_[i].folder == folder) {
                tracked_[key] = i;
                break;
            }
        return;
    }
    if (value != kRemoteFilesStateStopped && value != kRemoteFilesStateFinished) return;
    auto found = tracked_.find(key);
    if (found == tracked_.end()) return;
    ++deliveries_[found->second].ended;
    tracked_.erase(found);
}

void HVRemoteFilesDrag::stopObserving()
{
    if (!observing_) return;
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    observing_ = false;
}

void HVRemoteFilesDrag::tellUserOfFailure()
{
    if (!failedFolder_) return;
    const char* context = "[Mac] Viewer - download of dragged files";
    YSmartPtr<YString> title = YLocalizedString("The files could not be downloaded.", context);
    std::string message;
    if (failure_ == kYResultFileAccessDenied)
        message = YLocalizedString("\"%@\" is no folder you can write to.", context)->UTF8String();
    else if (failure_ == kYResultOverflow)
        message = YLocalizedString("%d items were dragged; at most %d can be downloaded from one drag.", context)->UTF8String();
    else
        message = YLocalizedString("The connection cannot transfer files to \"%@\" now.", context)->UTF8String();
    if (size_t at = message.find("%@"); at != std::string::npos) message.replace(at, 2, remoteFilesText(failedFolder_.get()));
    for (uint64_t value : {uint64_t(names_->count()), uint64_t(MHVAppleRFBFeatures::kMaxDraggedItems)})
        if (size_t at = message.find("%d"); at != std::string::npos) message.replace(at, 2, std::to_string(value));
    YSmartPtr<HVUIWindow> window = std::move(failureWindow_);
    failedFolder_ = nullptr;
    if (window)
        HVAlert::beginAlertSheet(title.get(), YStr(message.c_str()).get(), YStr("OK").get(), nullptr, nullptr, window.get(),
                                 [](int64_t) {});
    else
        HVAlert::runAlertPanel(title.get(), YStr(message.c_str()).get(), YStr("OK").get(), nullptr, nullptr);
}
