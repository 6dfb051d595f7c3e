#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"

#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

YSmartPtr<YData> bytes(size_t length, char fill)
{
    std::string content(length, fill);
    return YData::dataWithBytes(content.data(), content.size());
}

std::vector<std::string> typeNames(HVDragPasteboard* pasteboard)
{
    std::vector<std::string> names;
    YSmartPtr<YArray> types = pasteboard->types();
    for (uint64_t i = 0; i < types->count(); ++i)
        names.push_back(types->objectAtIndexAs<YString>(i)->UTF8String());
    return names;
}

} // namespace

TEST(HVDragPasteboard, ASourceSetsOnlyTheTypesItDeclaredAndADestinationReadsThemByName)
{
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    ASSERT_TRUE(pasteboard);
    pasteboard->declareTypes(YArray::arrayWithObject(text(HVDragPayloads::kScannersType).get()).get(), nullptr);
    EXPECT_TRUE(pasteboard->setData(bytes(3, 's').get(), text(HVDragPayloads::kScannersType).get()));
    EXPECT_FALSE(pasteboard->setData(bytes(3, 'x').get(), text("public.utf8-plain-text").get()));
    EXPECT_EQ(typeNames(pasteboard.get()), (std::vector<std::string>{"application/hvscanners"}));

    // Every reference names the one drag pasteboard, as the pasteboard bridge reads it.
    YSmartPtr<HVDragPasteboard> other = HVDragPasteboard::dragPasteboard();
    EXPECT_TRUE(other->dataForType(text(HVDragPayloads::kScannersType).get())->isEqual(bytes(3, 's').get()));
    EXPECT_FALSE(other->dataForType(text("public.utf8-plain-text").get()));
    YSmartPtr<YMutableDictionary> read = YMake<HVPasteboardHelper>()->readPasteboard(text(HVPasteboardManager::kDragPboardName).get(), true);
    EXPECT_TRUE(read->objectForKey(text(HVDragPayloads::kScannersType).get()));

    // A new drag starts empty.
    pasteboard->declareTypes(YArray::array().get(), nullptr);
    EXPECT_TRUE(typeNames(other.get()).empty());
}

TEST(HVDragPasteboard, ADropIsCutAtTheReadersLimitAndAnInvalidPayloadOfOurTypesIsLeftOut)
{
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    ASSERT_TRUE(pasteboard);
    halvane::test::LogCapture log;
    const uint64_t half = HVPasteboardHelper::kMaximumDataLength / 2;
    YSmartPtr<YData> servers = HVDragPayloads::archiveServers(text("G").get(), YArray::array().get());
    pasteboard->takeDrop({
        {text("public.png"), bytes(half, 'p')},
        {text(HVDragPayloads::kScannersType), bytes(40, 'j')},  // no payload: refused
        {text("public.tiff"), bytes(half + 1, 't')},            // one byte past the limit: left out whole
        {text("public.html"), bytes(half - servers->length(), 'h')},
        {text(HVDragPayloads::kServersType), servers},          // fits exactly
        {text("public.rtf"), bytes(1, 'r')},                     // one byte too many
    });
    EXPECT_EQ(typeNames(pasteboard.get()),
              (std::vector<std::string>{"public.png", "public.html", "application/hvservers"}));
    EXPECT_EQ(pasteboard->dataForType(text("public.html").get())->length(), half - servers->length());
    EXPECT_TRUE(log.contains("PBHelper", kYLogLevelDebug,
                             "data length limit exceeded: now 3670016 overall, will 7340033 overall."));
    EXPECT_TRUE(log.contains("PBHelper", kYLogLevelDebug,
                             "data length limit exceeded: now 7340032 overall, will 7340033 overall."));
    EXPECT_TRUE(log.contains("DragPasteboard", kYLogLevelWarn, "refused drop of application/hvscanners"));
}
