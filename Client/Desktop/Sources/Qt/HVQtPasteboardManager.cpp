/*
 * Answers each request for a pasteboard by its name: the general one becomes a new object over the
 * system clipboard, and the rest pass to the in-memory manager held as a member.
 */
#include "Client/Desktop/Sources/Qt/HVQtPasteboardManager.h"

#include "Client/Desktop/Sources/Qt/HVQtPasteboard.h"
#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVQtPasteboardManager::kClassName = "HVQtPasteboardManager";

void HVQtPasteboardManager::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVPasteboardManager::kClassName, &create, kPriority);
}

YObject* HVQtPasteboardManager::create() { return new HVQtPasteboardManager; }

void* HVQtPasteboardManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPasteboardManager::cast(name);
}

YResult HVQtPasteboardManager::createPasteboard(const YString* name, YSmartPtr<HVPasteboard>* pasteboard)
{
    if (!name || name->length() == 0) return HVPasteboard::kParameterError;
    // The canonical name picks the branch, but the in-memory manager gets the name as the caller
    // gave it.
    if (canonicalName(name)->compareCString(kGeneralPasteboardName, kYStringEncodingUTF8) != 0)
        return others_->createPasteboard(name, pasteboard);
    *pasteboard = YMake<HVQtPasteboard>();
    return kYResultOK;
}
