#include "RizuDuvadudova/YLogSink.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/time.h>

const YClassName YLogSink::kClassName = "YLogSink";

void* YLogSink::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

namespace {

// The console's line: time field in brackets (no tag, no thread id), the context, the message.
class YConsoleLogSink : public YLogSink {
public:
    void logv(const char*, const void* context, int32_t level, const char* format, va_list arguments) override
    {
        if (level > kYLogLevelInfo || !format) return;
        YSmartPtr<YString> message = YString::stringWithFormatV(format, arguments);
        std::string line;
        appendTime(line);
        if (context) {
            char text[40];
            int length =
                std::snprintf(text, sizeof text, "[%" PRIxPTR "] ", reinterpret_cast<uintptr_t>(context));
            line.append(text, size_t(length));
        }
        if (message)
            if (const char* utf8 = message->UTF8String()) line.append(utf8);
        line.push_back('\n');
        YConsoleWrite(line.data(), line.size());
    }

private:
    static void appendTime(std::string& line)
    {
        struct timeval now;
        gettimeofday(&now, nullptr);
        struct tm local;
        time_t seconds = now.tv_sec;
        localtime_r(&seconds, &local);
        char text[32];
        int length = std::snprintf(text, sizeof text, "[%02d:%02d:%02d.%03d] ", local.tm_hour, local.tm_min,
                                   local.tm_sec, int(now.tv_usec / 1000));
        line.append(text, size_t(length));
    }
};

struct SinkSlot {
    std::mutex mutex;
    YSmartPtr<YLogSink> current;
};

// Never destroyed, so records logged while the process exits still find a sink.
SinkSlot& slot()
{
    static SinkSlot* shared = [] {
        auto* made = new SinkSlot;
        made->current = YMake<YConsoleLogSink>();
        return made;
    }();
    return *shared;
}

} // namespace

YSmartPtr<YLogSink> YLogSetSink(YLogSink* sink)
{
    YSmartPtr<YLogSink> replacement = sink ? YSmartPtr<YLogSink>(sink) : YMake<YConsoleLogSink>();
    SinkSlot& s = slot();
    std::lock_guard<std::mutex> guard(s.mutex);
    std::swap(s.current, replacement);
    return replacement;
}

YSmartPtr<YLogSink> YLogCurrentSink()
{
    SinkSlot& s = slot();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.current;
}
