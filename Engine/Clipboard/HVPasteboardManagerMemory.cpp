/*
 * Keeps in-memory pasteboards in a map from canonical name to shared contents, and hands out
 * references to them. Lookup creates an entry on demand, so two references opened under one name
 * work on the same contents object.
 */
#include "Engine/Clipboard/HVPasteboardManagerMemory.h"

#include "Engine/Clipboard/HVPasteboardMemory.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVPasteboardManagerMemory::kClassName = "HVPasteboardManagerMemory";

void HVPasteboardManagerMemory::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVPasteboardManager::kClassName,
                                                           &create, kPriority);
}

YObject* HVPasteboardManagerMemory::create()
{
    return new HVPasteboardManagerMemory;
}

void* HVPasteboardManagerMemory::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPasteboardManager::cast(name);
}

YSmartPtr<HVPasteboardMemoryContents> HVPasteboardManagerMemory::contentsForName(const YString* name)
{
    if (!name || name->length() == 0) return nullptr;
    YSmartPtr<YString> canonical = canonicalName(name);
    // The key takes the length explicitly and holds UTF-16 units, so names match exactly, case
    // included.
    std::u16string key(reinterpret_cast<const char16_t*>(canonical->UTF16String()), canonical->length());
    // Must stay a reference: a new name inserts a null pointer here, and the next line fills that
    // map slot.
    YSmartPtr<HVPasteboardMemoryContents>& contents = pasteboards_[key];
    if (!contents) contents = YMake<HVPasteboardMemoryContents>();
    return contents;
}

YSmartPtr<HVPasteboardMemoryContents> HVPasteboardManagerMemory::contentsForName(const char* name)
{
    return contentsForName(YString::stringWithUTF8String(name).get());
}

YResult HVPasteboardManagerMemory::createPasteboard(const YString* name, YSmartPtr<HVPasteboard>* pasteboard)
{
    // This lookup also rejects a null or empty name, so canonicalName below gets a real one.
    YSmartPtr<HVPasteboardMemoryContents> contents = contentsForName(name);
    if (!contents) return HVPasteboard::kParameterError;
    *pasteboard = YMake<HVPasteboardMemory>(canonicalName(name).get(), contents.get());
    return kYResultOK;
}
