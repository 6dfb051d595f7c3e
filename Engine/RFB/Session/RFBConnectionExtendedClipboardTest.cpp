// The VNC session's extended clipboard on its own: which formats are offered, whether a
// clipboard fits the server's limits as it would be sent (text grows a CR for every LF and a
// terminator), and the answer to a request that carries only the formats asked for.

#include "Engine/RFB/Session/RFBConnectionExtendedClipboard.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>

namespace {
constexpr uint32_t kTextAndHTML = RFBClipboard::kFormatText | RFBClipboard::kFormatHTML;

YSmartPtr<RFBClipboard> clipboardWith(const char* text, size_t htmlBytes)
{
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    if (text) clipboard->setText(YStr(text).get());
    if (htmlBytes) {
        const std::string html(htmlBytes, 'h');
        clipboard->setHTML(YData::dataWithBytes(html.data(), html.size()).get());
    }
    return clipboard;
}
} // namespace

TEST(RFBConnectionExtendedClipboard, WhatFitsUnaskedIsMeasuredAsSent)
{
    struct Case {
        const char* name;
        uint32_t flags;
        const char* text;
        size_t html;
        bool fits;
    };
    const uint32_t provide = RFBClipboard::kActionProvide | kTextAndHTML;
    // The limits: 6 bytes of text as sent, 4 of HTML.
    for (const Case& c : {
             Case{"text at its limit", provide, "abcde", 0, true},
             Case{"text one over", provide, "abcdef", 0, false},
             Case{"an LF counts twice", provide, "ab\ncd", 0, false},
             Case{"HTML at its limit", provide, "a", 4, true},
             Case{"HTML one over", provide, "a", 5, false},
             Case{"a format the server does not take is not measured", RFBClipboard::kActionProvide |
                                                                       RFBClipboard::kFormatText,
                  "a", 100, true},
             Case{"a server that takes no provides", kTextAndHTML, "a", 0, false},
         }) {
        SCOPED_TRACE(c.name);
        RFBConnectionExtendedClipboard extended;
        extended.setServerCaps(c.flags, {6, 0, 4, 0});
        EXPECT_EQ(extended.fitsUnasked(clipboardWith(c.text, c.html).get()), c.fits);
    }
}

TEST(RFBConnectionExtendedClipboard, OffersOnlyWhatBothSidesHaveAndAnswersOnlyWhatWasAsked)
{
    RFBConnectionExtendedClipboard extended;
    EXPECT_TRUE(extended.activate());
    EXPECT_FALSE(extended.activate()) << "the mode is announced once";
    extended.setServerCaps(RFBClipboard::kActionCaps | kTextAndHTML | RFBClipboard::kFormatRTF, {10, 20, 30, 40});

    YSmartPtr<RFBClipboard> clipboard = clipboardWith("text", 8);
    EXPECT_EQ(extended.offeredFormats(clipboard.get()), kTextAndHTML);

    extended.applyCaps(clipboard.get());
    EXPECT_EQ(clipboard->serverCapsFlags(), RFBClipboard::kActionCaps | kTextAndHTML | RFBClipboard::kFormatRTF);
    EXPECT_EQ(clipboard->serverMaxSizes(), (std::array<uint32_t, 4>{10, 20, 30, 40}));

    extended.offer(clipboard.get());
    extended.prepareAnswer(RFBClipboard::kActionRequest | RFBClipboard::kFormatHTML | RFBClipboard::kFormatDIB);
    EXPECT_EQ(clipboard->serverCapsFlags(), RFBClipboard::kActionCaps | RFBClipboard::kFormatHTML)
        << "DIB was asked for but the clipboard has none, text was not asked for";

    extended.reset();
    EXPECT_FALSE(extended.isActive());
    EXPECT_EQ(extended.offered(), nullptr);
    EXPECT_EQ(extended.capsFlags(), 0u);
}
