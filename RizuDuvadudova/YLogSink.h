#pragma once
// Where YLog records go. One process-wide sink receives every call as it was made (tag,
// context, level, format and arguments) and does the formatting and writing; replacing it
// changes where records go without touching any caller.
//
// The built-in sink is the shared logger (RizuDuvadudova/YLogger.h), made on the first record:
// by default it writes warnings and information (levels 1 and 2) to the console text output as
// "[hh:mm:ss.mmm] " local time, "[<context address>] " when there is a context, the message and
// a newline, and warnings to the system log; debug records go nowhere until an output asks.

#include "RizuDuvadudova/YObject.h"

#include <cstdarg>
#include <cstdint>

class YLogSink : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Called from any thread, possibly at the same time; `arguments` is used at most once.
    virtual void logv(const char* tag, const void* context, int32_t level, const char* format,
                      va_list arguments) = 0;
};

// Installs the sink (null or the shared logger: the built-in one) and returns the one it
// replaces (the shared logger when the built-in one served). A call already
// inside the old sink finishes there; the old sink lives while such calls hold it.
YSmartPtr<YLogSink> YLogSetSink(YLogSink* sink);
YSmartPtr<YLogSink> YLogCurrentSink();
