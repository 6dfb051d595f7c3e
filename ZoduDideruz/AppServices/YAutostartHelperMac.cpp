#include "ZoduDideruz/AppServices/YAutostartHelperMac.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/YLoginItem.h"
#include "ZoduDideruz/AppServices/YLoginItemList.h"

#include <string>

const YClassName YAutostartHelperMac::kClassName = "YAutostartHelperMac";

namespace {

const char* const kYAutostartHelperMacTag = "YAutostartLS";

std::string textOf(const YObject* object)
{
    YSmartPtr<YString> text = object ? object->description() : nullptr;
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "";
}

} // namespace

YAutostartHelperMac::YAutostartHelperMac() : YAutostartHelperMac(YLoginItemList::create().get())
{
}

YAutostartHelperMac::YAutostartHelperMac(YLoginItemList* list) : list_(list)
{
    if (!list_) return;
    list_->onChange.addSynchronous(this, &YAutostartHelperMac::listChanged);
    list_->startObserving();
}

YAutostartHelperMac::~YAutostartHelperMac()
{
    if (!list_) return;
    list_->stopObserving();
    list_->onChange.removeTarget(this);
}

void* YAutostartHelperMac::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YObject* YAutostartHelperMac::create()
{
    return new YAutostartHelperMac();
}

void YAutostartHelperMac::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &create);
}

YSmartPtr<YAutostartHelperMac> YAutostartHelperMac::sharedHelper()
{
    return YCast<YAutostartHelperMac>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

YSmartPtr<YLoginItem> YAutostartHelperMac::itemForPath(const YString* path) const
{
    if (!list_ || !path) return nullptr;
    YSmartPtr<YArray> items = list_->snapshot();
    for (uint64_t i = 0; items && i < items->count(); ++i) {
        YLoginItem* item = YCastPtr<YLoginItem>(items->objectAtIndex(i));
        if (!item) continue;
        YSmartPtr<YString> resolved;
        YResult status = list_->resolve(item, resolved);
        if (status != kYResultOK || !resolved) {
            YLog(kYAutostartHelperMacTag, nullptr, kYLogLevelDebug, "error: LSSharedFileListItemResolve(%p) returns %d, loginItem = \"%s\".",
                 static_cast<const void*>(item), status, textOf(item).c_str());
            continue;
        }
        if (resolved->compareWithOptions(path, kYStringCaseInsensitive) == 0) return YSmartPtr<YLoginItem>(item);
    }
    return nullptr;
}

bool YAutostartHelperMac::addPath(const YString* path)
{
    if (!list_ || !path) return false;
    return list_->insertItemLast(path, true) == kYResultOK;
}

bool YAutostartHelperMac::removePath(const YString* path)
{
    YSmartPtr<YLoginItem> item = itemForPath(path);
    return item && list_->removeItem(item.get()) == kYResultOK;
}

bool YAutostartHelperMac::containsPath(const YString* path) const
{
    return itemForPath(path) != nullptr;
}

void YAutostartHelperMac::setHideOnLaunch(const YString* path, bool hide)
{
    YSmartPtr<YLoginItem> item = itemForPath(path);
    if (!item) return;
    YResult status = list_->setHideOnLaunch(item.get(), hide);
    if (status != kYResultOK)
        YLog(kYAutostartHelperMacTag, nullptr, kYLogLevelWarn,
             "error: LSSharedFileListItemSetProperty(%p, com.apple.loginitem.HideOnLaunch) returns %d.",
             static_cast<const void*>(item.get()), status);
}

YSmartPtr<YString> YAutostartHelperMac::applicationPath()
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    return directories ? directories->executablePath() : nullptr;
}

bool YAutostartHelperMac::addApplication()
{
    return addPath(applicationPath().get());
}

bool YAutostartHelperMac::removeApplication()
{
    return removePath(applicationPath().get());
}

bool YAutostartHelperMac::isApplicationAdded() const
{
    return containsPath(applicationPath().get());
}

void YAutostartHelperMac::listChanged(YLoginItemList*)
{
    YNotificationCenter::defaultCenter()->postNotificationName(
        YString::stringWithUTF8String(kItemsChangedNotification).get(), nullptr, nullptr);
}
