// The drag sessions on the test clock: ids, the ten seconds a reply is taken, and finishing.

#include "Engine/RFB/Session/HVAppleDrag.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using halvane::test::FakeClock;
using halvane::test::LogCapture;

namespace {

YSmartPtr<YData> scrapWithText(const char* text)
{
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setText(YString::stringWithUTF8String(text).get());
    return clipboard->appleScrapData();
}

std::string textOf(HVClipboard* clipboard)
{
    YSmartPtr<YString> text = clipboard->text();
    return text ? text->UTF8String() : "";
}

// The seconds of the "expired by" line, or 0 when there is none.
double expiredBy(const LogCapture& log)
{
    for (const halvane::test::LogRecord& record : log.records()) {
        double seconds = 0;
        if (std::sscanf(record.message.c_str(), "session expired by %lf seconds!", &seconds) == 1) return seconds;
    }
    return 0;
}

} // namespace

TEST(HVAppleDrag, RepliesAreTakenForTenSecondsAfterAStart)
{
    FakeClock clock;
    YSmartPtr<YData> scrap = scrapWithText("dragged");
    YSmartPtr<HVAppleDrag> drag = YMake<HVAppleDrag>();
    EXPECT_EQ(drag->sessionId(), 0u);
    {
        LogCapture log;
        EXPECT_EQ(drag->processServerDragReply(1, scrap.get()), -1);
    }
    const uint32_t id = drag->startDragSession();
    EXPECT_NE(id, 0u);
    clock.advanceSeconds(9.9);
    // Another id than the current one is still taken: the time alone decides.
    ASSERT_EQ(drag->processServerDragReply(id + 1, scrap.get()), 0);
    EXPECT_EQ(textOf(drag->clipboard()), "dragged");

    drag->finishSession();
    EXPECT_EQ(textOf(drag->clipboard()), "");
    EXPECT_EQ(drag->sessionId(), id);
    // Finishing empties the clipboard, and a reply within the ten seconds is still taken.
    EXPECT_EQ(drag->processServerDragReply(id, scrap.get()), 0);
    EXPECT_EQ(textOf(drag->clipboard()), "dragged");

    drag->finishSession();
    const uint32_t drop = drag->startDropSession();
    EXPECT_NE(drop, 0u);
    clock.advanceSeconds(10.5);
    LogCapture log;
    EXPECT_EQ(drag->processServerDragReply(drop, scrap.get()), -1);
    EXPECT_EQ(textOf(drag->clipboard()), "");
    EXPECT_NEAR(expiredBy(log), -0.5, 0.01);
}
