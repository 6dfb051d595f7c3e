/*
 * Funnels the logging calls into YLogV, which hands the format and its arguments unformatted to
 * the current sink. The object and hex dump forms turn their data into text first and send it
 * through YLog.
 */
#include "RizuDuvadudova/YLog.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLogSink.h"
#include "RizuDuvadudova/YString.h"

#include <string>

void YLogV(const char* tag, const void* context, int32_t level, const char* format, va_list arguments)
{
    // The sink is held for the call, so replacing it meanwhile is safe.
    if (YSmartPtr<YLogSink> sink = YLogCurrentSink()) sink->logv(tag, context, level, format, arguments);
}

void YLog(const char* tag, const void* context, int32_t level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    YLogV(tag, context, level, format, arguments);
    va_end(arguments);
}

void YLogAction(const char* tag, const void* context, const char* format, ...)
{
    // The prefix joins the format rather than the finished text, so the arguments still match
    // their placeholders. A null format logs the prefix alone.
    std::string joined = "action: ";
    if (format) joined += format;
    va_list arguments;
    va_start(arguments, format);
    YLogV(tag, context, kYLogLevelInfo, joined.c_str(), arguments);
    va_end(arguments);
}

void YLogObject(const char* tag, const void* context, int32_t level, const YObject* object)
{
    if (!object) {
        YLog(tag, context, level, "%s", "NULL");
        return;
    }
    YSmartPtr<YString> text = object->description();
    const char* utf8 = text ? text->UTF8String() : nullptr;
    // The text is passed as an argument, so percent signs in a description are not read as
    // placeholders.
    YLog(tag, context, level, "%s", utf8 ? utf8 : "(null description)");
}

void YLogHexDump(const char* tag, const void* context, int32_t level, const void* bytes, size_t length)
{
    struct Target {
        const char* tag;
        const void* context;
        int32_t level;
    } target{tag, context, level};
    // The callback captures nothing and gets the tag, context and level through its info pointer.
    // The target is on this stack frame, so rows must be delivered before the call returns.
    YHexDumpRows(
        bytes, length,
        [](const char* text, void* info) {
            auto* t = static_cast<Target*>(info);
            YLog(t->tag, t->context, t->level, "%s", text);
        },
        &target);
}
