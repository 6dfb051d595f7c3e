#pragma once
// The texts of every settings key, enumerated value, placeholder ("prompt...") and validation
// message ("error..."), looked up once in the user's language when the shared instance is made,
// and the sentence shown for a connection result code.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YClassFactory;

class HVKeyStrings : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    static YSmartPtr<HVKeyStrings> sharedInstance();

    HVKeyStrings();
    ~HVKeyStrings() override;
    void* cast(YClassName name) const override;

    // The key's text; the key itself when it has none (null for a null key).
    YSmartPtr<YString> stringForKey(const YString* key) const;
    static YSmartPtr<YString> localizedStringForKey(const YString* key);
    int64_t count() const { return strings_->count(); }

    // The description of a result code. The detail (the failure's own text) is used as it
    // stands by the codes that show it; unlisted codes give "Unknown error <code>"; -2003
    // without a detail gives null.
    static YSmartPtr<YString> errorDescription(int32_t code, const YString* detail);
    // A failure of the proxy the connection went through (-700 to -702), naming the proxy and,
    // when it gave one, its reason; null for any other code.
    static YSmartPtr<YString> proxyFailureDescription(int32_t code, const YString* proxyType, const YString* host,
                                                      int64_t port, const YString* reason);
    // A connection the RD gateway ("host:port") did not let through, with why.
    static YSmartPtr<YString> gatewayFailureDescription(int32_t code, const YString* gateway);

private:
    static YObject* create();

    YSmartPtr<YMutableDictionary> strings_;
};
