#include "RizuDuvadudova/YFSChangeNotificator.h"

#include "RizuDuvadudova/Platform/Linux/YFSChangeNotificatorLinux.h"
#include "RizuDuvadudova/YString.h"

const YClassName YFSChangeNotificator::kClassName = "YFSChangeNotificator";

YFSChangeNotificator::~YFSChangeNotificator() = default;

void* YFSChangeNotificator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YFSChangeNotificator> YFSChangeNotificator::create()
{
    return YMake<YFSChangeNotificatorLinux>();
}

void YFSChangeNotificator::setPath(const YString* path)
{
    path_ = const_cast<YString*>(path);
}

void YFSChangeNotificator::notifyChange()
{
    if (onChange.isEmpty()) return;
    // Both stay alive while the callbacks run, whatever they do to the notificator.
    YSmartPtr<YFSChangeNotificator> self(this);
    YSmartPtr<YString> path = path_;
    onChange.call(this, path.get());
}
