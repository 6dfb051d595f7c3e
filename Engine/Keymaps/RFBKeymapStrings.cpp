/*
 * Builds a dictionary from keysym to display name and answers lookups from it. The constructor
 * fills it from two tables, the named key codes first and the extra names after them, and nothing
 * in the class changes it later. Callers reach the object through shared(), which asks the class
 * factory for it; registerClass gives that factory the function that creates one.
 */
#include "Engine/Keymaps/RFBKeymapStrings.h"

#include "Engine/Keymaps/HVKeymapTables.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

const YClassName RFBKeymapStrings::kClassName = "RFBKeymapStrings";

void RFBKeymapStrings::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &createObject);
}

YObject* RFBKeymapStrings::createObject() { return new RFBKeymapStrings; }

YSmartPtr<RFBKeymapStrings> RFBKeymapStrings::shared()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<RFBKeymapStrings>(factory->sharedInstance(true, kClassName)) : nullptr;
}

RFBKeymapStrings::RFBKeymapStrings()
{
    using namespace HVKeyCodeTables;
    YSmartPtr<YMutableDictionary> names = YMutableDictionary::dictionary();
    for (uint64_t code = 0; code < kMacKeyCodeCount; ++code) {
        // Key codes without a name are skipped; their keysyms read as Unknown unless another entry
        // names them.
        if (!kMacKeyNames[code]) continue;
        names->setObjectForKey(YString::stringWithUTF8String(kMacKeyNames[code]),
                               YNumber::numberWithInt(kMacKeysyms[code]));
    }
    for (uint64_t i = 0; i < kExtraKeyNameCount; ++i)
        names->setObjectForKey(YString::stringWithUTF8String(kExtraKeyNames[i].name),
                               YNumber::numberWithInt(kExtraKeyNames[i].keysym));
    names_ = names;
}

RFBKeymapStrings::~RFBKeymapStrings() = default;

void* RFBKeymapStrings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> RFBKeymapStrings::nameForKeyCode(int32_t keysym) const
{
    YSmartPtr<YNumber> key = YNumber::numberWithInt(keysym);
    if (YSmartPtr<YString> name = names_->stringForKey(key)) return name;
    // The value is printed in decimal with its sign, so 0x1234 gives Unknown (4660).
    return YString::stringWithFormat("Unknown (%d)", keysym);
}

int64_t RFBKeymapStrings::nameCount() const { return names_->count(); }
