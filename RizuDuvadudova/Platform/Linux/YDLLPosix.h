#pragma once
// Dynamic libraries through dlopen and dlsym.

#include "RizuDuvadudova/YDLL.h"

class YDLLPosix : public YDLL {
    Y_DECLARE_CLASS_NAME()
public:
    YDLLPosix() = default;
    // A new object with nothing loaded.
    static YSmartPtr<YDLL> create();

    void* cast(YClassName name) const override;
    YResult load(const YString* path) override;
    void* symbol(const YString* name) const override;

private:
    void* handle_ = nullptr;
};
