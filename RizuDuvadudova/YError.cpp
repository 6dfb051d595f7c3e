#include "RizuDuvadudova/YError.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YString.h"

#include <cstdio>

const YClassName YError::kClassName = "YError";

YError::YError(YResult code, YDictionary* userInfo) : code_(code), userInfo_(userInfo) {}

YError::~YError() = default;

YSmartPtr<YError> YError::errorWithCode(YResult code, YDictionary* userInfo)
{
    return YMake<YError>(code, userInfo);
}

YSmartPtr<YError> YError::errorWithHumanReadableText(YString* text)
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    YSmartPtr<YString> key = YString::stringWithUTF8String(kYErrorHumanReadableTag);
    info->setObjectForKey(text, key);
    return YMake<YError>(-1, info);
}

void* YError::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YError::description() const
{
    char head[32];
    std::snprintf(head, sizeof head, "<YError: %d", static_cast<int>(code_));
    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendCString(head, kYStringEncodingUTF8);
    if (userInfo_) text->appendString(userInfo_->description());
    text->appendCharacter(u'>');
    return text;
}

YSmartPtr<YDictionary> YError::userInfo() const { return userInfo_; }

YSmartPtr<YString> YError::humanReadableDescription() const
{
    if (userInfo_) {
        YSmartPtr<YString> key = YString::stringWithUTF8String(kYErrorHumanReadableTag);
        if (YSmartPtr<YString> text = userInfo_->stringForKey(key)) return text;
    }
    return description();
}
