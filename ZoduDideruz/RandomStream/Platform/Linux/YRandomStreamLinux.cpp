/*
 * Serves reads from the kernel's random generator through YRandom and adds up the bytes delivered.
 * registerClass enters the class in the factory under YRandomStream's name, which is how
 * YRandomStream::randomStream reaches it.
 */
#include "ZoduDideruz/RandomStream/Platform/Linux/YRandomStreamLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YResult.h"

#include <mutex>

const YClassName YRandomStreamLinux::kClassName = "YRandomStreamLinux";

namespace {

YObject* createYRandomStreamLinux()
{
    return new YRandomStreamLinux();
}

} // namespace

YRandomStreamLinux::YRandomStreamLinux() = default;

YRandomStreamLinux::~YRandomStreamLinux() = default;

void* YRandomStreamLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YRandomStream::cast(name);
}

void YRandomStreamLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YRandomStream::kClassName, createYRandomStreamLinux, 1);
}

YResult YRandomStreamLinux::waitForBytes(double)
{
    return kYResultOK;
}

YResult YRandomStreamLinux::read(void* buffer, uint64_t length, uint64_t* count)
{
    // An empty read succeeds without touching buffer, the generator or the running total.
    if (length == 0) {
        if (count) *count = 0;
        return kYResultOK;
    }
    if (YRandom::fillRandomBytes(buffer, size_t(length)) != 0) {
        YLog(kClassName, this, kYLogLevelDebug, "error reading from the kernel's random generator");
        return kYResultFail;
    }
    // The lock covers only the running total; the generator has already filled the buffer outside
    // it, so one slow read does not hold up another.
    std::lock_guard<YMutexInline> lock(mutex_);
    addBytesRead(length);
    if (count) *count = length;
    return kYResultOK;
}
