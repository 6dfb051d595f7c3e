#include "ZoduDideruz/AppServices/YApp.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YApp::kClassName = "YApp";

void* YApp::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YApp> YApp::sharedApp()
{
    return YCast<YApp>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

void YApp::setFlag()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    flag_ = true;
}

bool YApp::flag() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return flag_;
}
