#pragma once
// A dynamic library and the symbols in it. Made directly (YDLLPosix::create), not through the
// class factory. Releasing the object does not unload the library.

#include "RizuDuvadudova/YObject.h"

class YDLL : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Loads the library at the path; a null or empty path gives the running program itself.
    // 0, or -1 when the library cannot be loaded.
    virtual YResult load(const YString* path) = 0;
    // The address of the named symbol in the loaded library, or null.
    virtual void* symbol(const YString* name) const = 0;
};
