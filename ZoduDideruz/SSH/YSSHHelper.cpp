#include "ZoduDideruz/SSH/YSSHHelper.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <libssh2.h>

#include <mutex>

const YClassName YSSHHelper::kClassName = "YSSHHelper";

namespace {

std::recursive_mutex& helperMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}
int64_t gInstances = 0;

} // namespace

YSSHHelper::YSSHHelper() : openSSL_(YOpenSSLHelper::create())
{
    if (!openSSL_) openSSL_ = YMake<YOpenSSLHelper>();
    std::lock_guard<std::recursive_mutex> lock(helperMutex());
    if (gInstances++ == 0) libssh2_init(0);
}

YSSHHelper::~YSSHHelper()
{
    std::lock_guard<std::recursive_mutex> lock(helperMutex());
    if (--gInstances == 0) libssh2_exit();
}

void* YSSHHelper::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YSSHHelper::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &YSSHHelper::make);
}

YObject* YSSHHelper::make()
{
    return new YSSHHelper;
}

YSmartPtr<YSSHHelper> YSSHHelper::create()
{
    return YCast<YSSHHelper>(YClassFactory::sharedFactory()->createInstance(true, kClassName));
}

int64_t YSSHHelper::instanceCount()
{
    std::lock_guard<std::recursive_mutex> lock(helperMutex());
    return gInstances;
}
