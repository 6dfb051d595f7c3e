// The VNC session's rich clipboard on its own: a server's request is answered once, with the
// first of its types the local clipboard has and the pasteboard the request named; the
// promises' sequence counts up and a new connection starts it again.

#include "Engine/RFB/Session/RFBConnectionRichClipboard.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

namespace {
// Keeps the order of the names, which matters because answerRequest takes the first type that has
// data.
YSmartPtr<YArray> richTypes(std::initializer_list<const char*> names)
{
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    for (const char* name : names) types->addObject(YStr(name).get());
    return types;
}

YSmartPtr<RFBClipboard> clipboardWithPNG()
{
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    const char png[] = "png bytes";
    // The size less one leaves out the terminating zero: 10 - 1 = 9 bytes, the length the first
    // test expects back.
    clipboard->setDataForType(HVClipboard::kPNGType, YData::dataWithBytes(png, sizeof png - 1).get());
    return clipboard;
}
} // namespace

// Covers each way out of answerRequest: no request waiting, a match, a request already used up,
// types without data and no type list at all.
TEST(RFBConnectionRichClipboard, ARequestIsAnsweredOnceWithTheFirstTypeTheClipboardHas)
{
    RFBConnectionRichClipboard rich;
    YSmartPtr<YString> pasteboard, type;
    YSmartPtr<YData> data;
    EXPECT_LT(rich.answerRequest(clipboardWithPNG().get(), &pasteboard, &type, &data), 0) << "nothing was asked";

    // Text comes first but the clipboard holds only PNG, so the loop passes over index 0, stops at
    // index 1 and never tries RTF.
    rich.takeRequest(YStr("Apple CFPasteboard general").get(),
                     richTypes({HVClipboard::kUTF8TextType, HVClipboard::kPNGType, HVClipboard::kRTFType}).get());
    ASSERT_EQ(rich.answerRequest(clipboardWithPNG().get(), &pasteboard, &type, &data), 0);
    ASSERT_TRUE(pasteboard && type && data);
    EXPECT_TRUE(pasteboard->isEqualToString(YStr("Apple CFPasteboard general").get()));
    EXPECT_TRUE(type->isEqualToString(YStr(HVClipboard::kPNGType).get()));
    EXPECT_EQ(data->length(), 9u);
    // The same clipboard still has the PNG, so this failure comes from the cleared pending flag
    // and not from lacking data.
    EXPECT_LT(rich.answerRequest(clipboardWithPNG().get(), &pasteboard, &type, &data), 0) << "answered once";

    // A request for types the clipboard lacks is used up without an answer.
    rich.takeRequest(YStr("general").get(), richTypes({HVClipboard::kRTFType}).get());
    EXPECT_LT(rich.answerRequest(clipboardWithPNG().get(), &pasteboard, &type, &data), 0);
    // A null type list is accepted as a request; the loop then runs zero times and the answer
    // fails for want of data.
    rich.takeRequest(YStr("general").get(), nullptr);
    EXPECT_LT(rich.answerRequest(clipboardWithPNG().get(), &pasteboard, &type, &data), 0);
}

// Runs the state in the order of a connection: shown, promised, promises sent, then reset with a
// request still waiting.
TEST(RFBConnectionRichClipboard, ShownPromisedAndResetForANewConnection)
{
    RFBConnectionRichClipboard rich;
    EXPECT_FALSE(rich.isActive());
    rich.markShown();
    // Shown alone makes it active, while hasPromises stays false until takePromises.
    EXPECT_TRUE(rich.isActive());
    EXPECT_FALSE(rich.hasPromises());
    rich.takePromises(YStr("server board").get());
    EXPECT_TRUE(rich.hasPromises());
    ASSERT_NE(rich.pasteboardName(), nullptr);
    EXPECT_TRUE(rich.pasteboardName()->isEqualToString(YStr("server board").get()));

    // The counter is raised before it is returned, so the first sequence is 1 and 0 means none was
    // sent.
    EXPECT_EQ(rich.nextSequence(), 1u);
    EXPECT_EQ(rich.nextSequence(), 2u);
    EXPECT_EQ(rich.sequence(), 2u) << "data goes out under the last promises' sequence";

    // Left unanswered on purpose, so that the last check can tell whether reset drops a waiting
    // request.
    rich.takeRequest(YStr("general").get(), richTypes({HVClipboard::kPNGType}).get());
    rich.reset();
    EXPECT_FALSE(rich.isActive());
    EXPECT_EQ(rich.pasteboardName(), nullptr);
    // Reset put the counter back to 0, so this gives 1 again instead of 3.
    EXPECT_EQ(rich.nextSequence(), 1u);
    YSmartPtr<YString> pasteboard, type;
    YSmartPtr<YData> data;
    EXPECT_LT(rich.answerRequest(clipboardWithPNG().get(), &pasteboard, &type, &data), 0)
        << "the old connection's request is gone";
}
