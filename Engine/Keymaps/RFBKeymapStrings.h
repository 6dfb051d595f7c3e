#pragma once
// Display names of keys for the keyboard-shortcut settings, by keysym. One shared instance,
// built once and never changed, so it may be read from any thread.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YDictionary;
class YString;

class RFBKeymapStrings : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    // The shared instance kept by the class factory, or null after shut-down.
    static YSmartPtr<RFBKeymapStrings> shared();

    RFBKeymapStrings();
    ~RFBKeymapStrings() override;
    void* cast(YClassName name) const override;

    // The key's name, or "Unknown (<value>)"; always a string.
    YSmartPtr<YString> nameForKeyCode(int32_t keysym) const;
    int64_t nameCount() const;

private:
    static YObject* createObject();

    YSmartPtr<YDictionary> names_;
};
