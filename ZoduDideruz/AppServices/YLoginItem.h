#pragma once
// One entry of the session's login-items list, as the list's back end names it. What it starts
// is found by resolving it through its list (YLoginItemList::resolve).

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YLoginItem : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YLoginItem(YString* identifier) : identifier_(identifier) {}
    void* cast(YClassName name) const override;

    // The back end's name of the entry (on this platform, the desktop entry's file).
    YSmartPtr<YString> identifier() const { return identifier_; }
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;

private:
    YSmartPtr<YString> identifier_;
};
