#include "Client/Desktop/Sources/Windows/FileManager/HVCocoaFileTransferSupervisor.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVCocoaFileTransferSupervisor::kClassName = "HVCocoaFileTransferSupervisor";

namespace {

const char* const kCocoaSupervisorTag = "CocoaFTSupervisor";

} // namespace

HVCocoaFileTransferSupervisor::HVCocoaFileTransferSupervisor()
{
    YLog(kCocoaSupervisorTag, this, kYLogLevelDebug, "init.");
}

HVCocoaFileTransferSupervisor::~HVCocoaFileTransferSupervisor()
{
    if (initialized_) YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    if (window_) window_->detach();
}

void* HVCocoaFileTransferSupervisor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFileTransferSupervisor::cast(name);
}

void HVCocoaFileTransferSupervisor::initialize()
{
    if (initialized_) return;
    initialized_ = true;
    YLog(kCocoaSupervisorTag, this, kYLogLevelDebug, "initializing.");
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(this, &HVCocoaFileTransferSupervisor::sessionStateChanged).get(),
        YStr(kStateNotification).get(), nullptr);
    window_ = YMake<HVFTWindowController>(this);
}

void HVCocoaFileTransferSupervisor::sessionStateChanged(YNotification* notification)
{
    if (!notification) return;
    auto* manager = YCastPtr<YNumber>(notification->sender());
    if (!manager) {
        YLog(kCocoaSupervisorTag, this, kYLogLevelWarn, "state notification without its engine ignored.");
        return;
    }
    const bool added = updateSession(notification->userInfo(), manager->longLongValue());
    if (added) showWindow();
    if (window_) window_->update();
}

void HVCocoaFileTransferSupervisor::reveal(int64_t index)
{
    YLogAction(kCocoaSupervisorTag, this, "reveal.");
    YSmartPtr<YString> path = revealPathAtIndex(index);
    YLog(kCocoaSupervisorTag, this, kYLogLevelDebug, "revealing: \"%s\".", path ? path->UTF8String() : "NULL");
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    if (path && helper) helper->revealFile(path.get(), YString::string().get());
}

void HVCocoaFileTransferSupervisor::stop(int64_t index)
{
    YLogAction(kCocoaSupervisorTag, this, "stop.");
    HVFileTransferSupervisor::stop(index);
}

void HVCocoaFileTransferSupervisor::clear()
{
    YLogAction(kCocoaSupervisorTag, this, "clear.");
    HVFileTransferSupervisor::clear();
    if (window_) window_->update();
}

void HVCocoaFileTransferSupervisor::showWindow()
{
    YLog(kCocoaSupervisorTag, this, kYLogLevelDebug, "showing †ransfers window.");
    initialize();
    if (!window_) window_ = YMake<HVFTWindowController>(this);
    window_->showWindow();
}

void HVCocoaFileTransferSupervisor::shutDown()
{
    if (initialized_) YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    initialized_ = false;
    if (!window_) return;
    window_->detach();
    window_->window()->close();
    window_ = nullptr;
}
