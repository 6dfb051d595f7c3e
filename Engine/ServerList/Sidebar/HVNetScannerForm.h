#pragma once
// What a scanner's list shows in place of rows when it has none: a form key, and for the
// message form the text to show.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVNetScannerForm : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kMessage = "kNetScannerFormMessage";
    static constexpr const char* kStoredMainNoComputers = "kNetScannerFormStoredMainNoComputers";
    static constexpr const char* kStoredMainLoggedNoComputers = "kNetScannerFormStoredMainLoggedNoComputers";

    // The message form with the text as its value.
    static YSmartPtr<HVNetScannerForm> messageForm(const YString* text);
    static YSmartPtr<HVNetScannerForm> formWithKey(const YString* key);
    static YSmartPtr<HVNetScannerForm> formWithKeyAndValue(const YString* key, YObject* value);

    HVNetScannerForm(const YString* key, YObject* value);
    void* cast(YClassName name) const override;

    YSmartPtr<YString> key() const { return key_; }
    YSmartPtr<YObject> value() const { return value_; }

private:
    YSmartPtr<YString> key_;
    YSmartPtr<YObject> value_;
};
