/*
 * Wraps the dynamic loader: load keeps the handle from dlopen, and symbol looks names up in it.
 */
#include "RizuDuvadudova/Platform/Linux/YDLLPosix.h"

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <dlfcn.h>

const YClassName YDLLPosix::kClassName = "YDLLPosix";

YSmartPtr<YDLL> YDLLPosix::create() { return YMake<YDLLPosix>(); }

void* YDLLPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YDLL::cast(name);
}

YResult YDLLPosix::load(const YString* path)
{
    // A null or empty path leaves this null, for which dlopen answers the main program itself
    // instead of a library file.
    const char* file = nullptr;
    if (path && path->length() > 0) {
        file = path->UTF8String();
        if (!file) return kYResultFail;
    }
    // A failed load leaves nothing loaded, so no symbol of an earlier library is handed out.
    handle_ = dlopen(file, RTLD_LAZY);
    return handle_ ? kYResultOK : kYResultFail;
}

void* YDLLPosix::symbol(const YString* name) const
{
    // Null is also the answer before a successful load and for a name that dlsym cannot find.
    if (!handle_ || !name) return nullptr;
    const char* text = name->UTF8String();
    if (!text) return nullptr;
    return dlsym(handle_, text);
}
