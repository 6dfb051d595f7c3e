#include "Engine/Hub/HVHyperMessage.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>

const YClassName HVHyperMessage::kClassName = "HVHyperMessage";

HVHyperMessage::HVHyperMessage(bool isRequest, const YString* name, const YDictionary* body)
    : isRequest_(isRequest), name_(const_cast<YString*>(name)), body_(const_cast<YDictionary*>(body))
{
}

YSmartPtr<HVHyperMessage> HVHyperMessage::request(const char* name, const YDictionary* body)
{
    return YMake<HVHyperMessage>(true, YStr(name), body);
}

YSmartPtr<HVHyperMessage> HVHyperMessage::response(const char* name, const YDictionary* body)
{
    return YMake<HVHyperMessage>(false, YStr(name), body);
}

YSmartPtr<HVHyperMessage> HVHyperMessage::messageWithDictionary(const YObject* object)
{
    YDictionary* dictionary = YCastPtr<YDictionary>(object);
    if (!dictionary) return nullptr;
    YSmartPtr<YString> type = YCast<YString>(dictionary->objectForKey(YStr("type")).get());
    YSmartPtr<YString> name = YCast<YString>(dictionary->objectForKey(YStr("message")).get());
    if (!type || !name) return nullptr;
    return YMake<HVHyperMessage>(type->isEqualToString(YStr("request")), name, dictionary);
}

void* HVHyperMessage::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

YSmartPtr<YString> HVHyperMessage::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::stringWithFormat("HVHyperMessage %Y", name_.get());
    if (body_) {
        text->appendString(YStr(" "));
        text->appendDescription(body_);
    }
    return text;
}

YSmartPtr<YMutableDictionary> HVHyperMessage::dictionary() const
{
    YSmartPtr<YMutableDictionary> wire = YMutableDictionary::dictionary();
    wire->setObjectForKey(YStr(isRequest_ ? "request" : "response"), YStr("type"));
    if (name_) wire->setObjectForKey(name_, YStr("message"));
    if (body_) wire->addEntriesFromDictionary(body_);
    return wire;
}

bool HVHyperMessage::hasName(const char* name) const
{
    return name_ && name && name_->isEqualToString(YStr(name));
}
