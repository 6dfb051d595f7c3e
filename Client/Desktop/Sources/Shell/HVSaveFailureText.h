#pragma once
// The words of the alerts that tell the user a change was not written: what was not saved, why
// (the failing write's result in words), and that the change is kept and saved again.

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVSaveFailureText {
public:
    // "“Office” was not saved", or "3 computers were not saved".
    static YSmartPtr<YString> title(const YString* onlyName, uint64_t count);
    // "<what>: the disk is full. The changes are kept while Halvane runs and ..."
    static YSmartPtr<YString> message(const YString* what, YResult result);
    // The result in words: "the disk is full", or "an unexpected error occurred (-1)".
    static YSmartPtr<YString> reason(YResult result);

    HVSaveFailureText() = delete;
};
