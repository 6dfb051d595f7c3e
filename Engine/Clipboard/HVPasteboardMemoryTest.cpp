/*
 * Tests the in-memory pasteboards through the manager, as a client would use them. The first test
 * follows two references to the general pasteboard through a refused put, a clear, several puts
 * and a takeover, so its steps depend on their order. The second checks that names do not share
 * contents and that unusable names are refused.
 */
#include "Engine/Clipboard/HVPasteboardMemory.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "Engine/Clipboard/HVPasteboardManagerMemory.h"

#include <gtest/gtest.h>

namespace {

using clipboard_test::Bytes;
using clipboard_test::bytesOf;
using clipboard_test::D;
using clipboard_test::S;

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value; after a
// failure the result may be null.
YSmartPtr<HVPasteboard> open(HVPasteboardManagerMemory* manager, const char* name)
{
    YSmartPtr<HVPasteboard> pasteboard;
    EXPECT_EQ(manager->createPasteboard(S(name).get(), &pasteboard), kYResultOK);
    return pasteboard;
}

TEST(HVPasteboardMemory, EachReferenceSeesChangesSinceItLastLookedAndOwnershipGuardsPuts)
{
    auto manager = YMake<HVPasteboardManagerMemory>();
    YSmartPtr<HVPasteboard> writer = open(manager.get(), HVPasteboardManager::kGeneralPasteboardName);
    // Opened under the other general name, so all that the watcher sees below also shows that both
    // names reach the same contents.
    YSmartPtr<HVPasteboard> watcher = open(manager.get(), HVPasteboardManager::kGeneralPboardName);
    EXPECT_EQ(watcher->synchronize(), 0u) << "a new reference has seen the contents as they are";

    // New contents belong to nobody, so a put before clear is refused.
    EXPECT_EQ(writer->putItemFlavor(1, S("public.utf8-plain-text").get(), D({1}), 0),
              HVPasteboard::kNotOwnerError);
    ASSERT_EQ(writer->clear(), kYResultOK);
    EXPECT_EQ(writer->putItemFlavor(1, S("public.utf8-plain-text").get(), D({1}), 0), kYResultOK);
    EXPECT_EQ(writer->putItemFlavor(1, S("public.utf8-plain-text").get(), D({2}), 0),
              HVPasteboard::kDuplicateFlavorError);
    // Null data makes this flavour a promise, which the read of item 2 relies on.
    EXPECT_EQ(writer->putItemFlavor(2, S("public.rtf").get(), nullptr, 0), kYResultOK);
    EXPECT_EQ(watcher->synchronize(), HVPasteboard::kModified | HVPasteboard::kClientIsOwner);
    // The first call stored the new count, so kModified is gone while ownership, which is a state
    // and not an event, is still reported.
    EXPECT_EQ(watcher->synchronize(), HVPasteboard::kClientIsOwner) << "puts alone change nothing";

    uint32_t count = 0;
    ASSERT_EQ(watcher->getItemCount(&count), kYResultOK);
    EXPECT_EQ(count, 2u);
    HVPasteboard::ItemID second = 0;
    ASSERT_EQ(watcher->getItemIdentifier(2, &second), kYResultOK);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(watcher->getItemIdentifier(3, &second), HVPasteboard::kBadIndexError);
    EXPECT_EQ(watcher->getItemIdentifier(0, &second), HVPasteboard::kBadIndexError);
    YSmartPtr<YData> data;
    EXPECT_EQ(watcher->copyItemFlavorData(2, S("public.rtf").get(), &data),
              HVPasteboard::kNoPromiseKeeperError);
    // Item 2 has this flavour but item 1 does not: flavours are looked up within the item asked
    // for.
    EXPECT_EQ(watcher->copyItemFlavorData(1, S("public.rtf").get(), &data), HVPasteboard::kBadFlavorError);
    EXPECT_EQ(watcher->copyItemFlavorData(9, S("public.rtf").get(), &data), HVPasteboard::kBadItemError);
    ASSERT_EQ(watcher->copyItemFlavorData(1, S("public.utf8-plain-text").get(), &data), kYResultOK);
    EXPECT_EQ(bytesOf(data.get()), Bytes{1});

    // Another application takes the pasteboard: the program no longer owns it.
    manager->contentsForName(HVPasteboardManager::kGeneralPasteboardName)->setItemsFromOtherApplication({});
    // Even an empty list from elsewhere counts as a change, and the owner flag goes with it.
    EXPECT_EQ(watcher->synchronize(), HVPasteboard::kModified);
    // The writer has not synchronized since the takeover, yet it is refused: ownership is read
    // from the shared contents, not remembered by the reference.
    EXPECT_EQ(writer->putItemFlavor(1, S("public.html").get(), D({3}), 0), HVPasteboard::kNotOwnerError);
}

TEST(HVPasteboardMemory, NamesKeepTheirPasteboardsApart)
{
    auto manager = YMake<HVPasteboardManagerMemory>();
    YSmartPtr<HVPasteboard> drag = open(manager.get(), HVPasteboardManager::kDragPboardName);
    YSmartPtr<HVPasteboard> other = open(manager.get(), "com.example.drag.7");
    ASSERT_EQ(drag->clear(), kYResultOK);
    ASSERT_EQ(drag->putItemFlavor(1, S("public.png").get(), D({7}), 0), kYResultOK);
    // Starts at 1 so that the zero expected below must have been written by the call.
    uint32_t count = 1;
    EXPECT_EQ(other->getItemCount(&count), kYResultOK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(other->synchronize(), 0u);
    // This lookup is the first use of the general name here, so it creates the contents it
    // inspects.
    EXPECT_TRUE(manager->contentsForName(HVPasteboardManager::kGeneralPasteboardName)->items().empty());
    EXPECT_EQ(YString::stringWithUTF8String(HVPasteboardManager::kDragPboardName)
                  ->isEqualToString(drag->name().get()),
              true);

    YSmartPtr<HVPasteboard> none;
    EXPECT_EQ(manager->createPasteboard(S("").get(), &none), HVPasteboard::kParameterError);
    EXPECT_EQ(manager->createPasteboard(nullptr, &none), HVPasteboard::kParameterError);
    // A failed call leaves the caller's pointer as it was.
    EXPECT_FALSE(none);
}

} // namespace
