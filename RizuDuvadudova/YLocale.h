#pragma once
// The user's locale preferences. Made by the class factory under "YLocale"; each platform
// registers one back end.

#include "RizuDuvadudova/YObject.h"

class YClassFactory;
class YString;

class YLocale : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YLocale> instance();
    static YSmartPtr<YLocale> instanceWithFactory(YClassFactory* factory);
    // The preferred language of a new instance; null when no back end is registered.
    static YSmartPtr<YString> preferredLanguage();

    void* cast(YClassName name) const override;

    // The user's first preferred language as a BCP 47 tag ("de-DE"); "en" when there is none.
    virtual YSmartPtr<YString> preferredLanguageOfInstance() const = 0;

protected:
    YLocale() = default;
};
