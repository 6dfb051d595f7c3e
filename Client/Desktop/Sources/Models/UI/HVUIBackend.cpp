/*
 * Keeps one back end for the whole process: the first request with none installed has the class
 * factory make one by name, and it stays until setShared replaces it.
 */
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVUIBackend::kClassName = "HVUIBackend";

namespace {

YSmartPtr<HVUIBackend>& installed()
{
    static YSmartPtr<HVUIBackend> backend;
    return backend;
}

} // namespace

HVUIBackend* HVUIBackend::shared()
{
    YSmartPtr<HVUIBackend>& backend = installed();
    if (!backend) backend = YCast<HVUIBackend>(YClassFactory::sharedFactory()->createInstance(true, kClassName, 0).get());
    return backend.get();
}

void HVUIBackend::setShared(YSmartPtr<HVUIBackend> backend) { installed() = std::move(backend); }
