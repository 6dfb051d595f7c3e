/*
 * Finds the shared pasteboard manager through the class factory and folds the general pasteboard's
 * two names into one, so that callers can compare or key by a single spelling.
 */
#include "Engine/Clipboard/HVPasteboardManager.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVPasteboardManager::kClassName = "HVPasteboardManager";

YSmartPtr<HVPasteboardManager> HVPasteboardManager::sharedManager()
{
    return YCast<HVPasteboardManager>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName).get());
}

YSmartPtr<YString> HVPasteboardManager::canonicalName(const YString* name)
{
    if (!name) return nullptr;
    if (name->compareCString(kGeneralPboardName, kYStringEncodingUTF8) == 0)
        return YString::stringWithUTF8String(kGeneralPasteboardName);
    // Any other name comes back as the same string object.
    return YSmartPtr<YString>(const_cast<YString*>(name));
}

void* HVPasteboardManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
