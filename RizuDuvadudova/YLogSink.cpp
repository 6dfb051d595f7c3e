#include "RizuDuvadudova/YLogSink.h"

#include "RizuDuvadudova/YLogger.h"

#include <mutex>

const YClassName YLogSink::kClassName = "YLogSink";

void* YLogSink::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

namespace {

// The installed sink; empty while the built-in one (the shared logger) serves.
struct SinkSlot {
    std::mutex mutex;
    YSmartPtr<YLogSink> current;
};

// Never destroyed, so records logged while the process exits still find a sink.
SinkSlot& slot()
{
    static SinkSlot* shared = new SinkSlot;
    return *shared;
}

} // namespace

YSmartPtr<YLogSink> YLogSetSink(YLogSink* sink)
{
    // The shared logger comes back as the built-in sink, so that it follows a later release of
    // the shared logger.
    YSmartPtr<YLogSink> replacement = YLogger::isSharedLogger(sink) ? nullptr : sink;
    SinkSlot& s = slot();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        std::swap(s.current, replacement);
    }
    return replacement ? replacement : YSmartPtr<YLogSink>(YLogger::sharedLogger());
}

YSmartPtr<YLogSink> YLogCurrentSink()
{
    SinkSlot& s = slot();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        if (s.current) return s.current;
    }
    return YLogger::sharedLogger();
}
