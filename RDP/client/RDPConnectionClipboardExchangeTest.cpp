// The RDP session's clipboard exchange without a channel: what local contents send with and
// without a server request waiting, how a server request is answered, which contents stay held
// after a response, the local requests filled in order, and a new attempt forgetting it all.

#include "RDP/client/RDPConnectionClipboardExchange.h"

#include "RDP/client/RDPClipboard.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

namespace {

using Exchange = RDPConnectionClipboardExchange;

enum class RDPConnectionClipboardExchangeKind { kEmpty, kPromises, kData };

YSmartPtr<RDPClipboard> rdpConnectionClipboardExchangeMake(RDPConnectionClipboardExchangeKind kind)
{
    YSmartPtr<RDPClipboard> clipboard = YMake<RDPClipboard>();
    if (kind == RDPConnectionClipboardExchangeKind::kPromises)
        clipboard->setFormatPromise(RDPClipboard::kFormatUnicodeText);
    if (kind == RDPConnectionClipboardExchangeKind::kData) {
        static const char kText[] = "hello";
        clipboard->setDataForType(YStr("public.utf8-plain-text").get(),
                                  YData::dataWithBytes(kText, sizeof kText - 1).get());
    }
    return clipboard;
}

} // namespace

// Without a request waiting everything but nothing is announced; with one, empty contents and
// data answer it, promises are still only announced. Data is held, promises and nothing are not
// (except empty contents answering, which the response then carries).
TEST(RDPConnectionClipboardExchange, LocalContentsAnnounceOrAnswerByTheWaitingRequest)
{
    using Kind = RDPConnectionClipboardExchangeKind;
    const struct {
        Kind kind;
        bool requestWaiting;
        Exchange::SendStep step;
        bool held;
    } cases[] = {
        {Kind::kEmpty, false, Exchange::SendStep::kAnnounce, false},
        {Kind::kPromises, false, Exchange::SendStep::kAnnounce, false},
        {Kind::kData, false, Exchange::SendStep::kAnnounce, true},
        {Kind::kEmpty, true, Exchange::SendStep::kRespond, true},
        {Kind::kPromises, true, Exchange::SendStep::kAnnounce, false},
        {Kind::kData, true, Exchange::SendStep::kRespond, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " waiting " << c.requestWaiting);
        Exchange exchange;
        if (c.requestWaiting) {
            // An unknown format: nothing is held by the request itself.
            ASSERT_EQ(exchange.takeServerRequest(0, nullptr), Exchange::RequestStep::kRespond);
            ASSERT_FALSE(exchange.held());
        }
        YSmartPtr<RDPClipboard> local = rdpConnectionClipboardExchangeMake(c.kind);
        EXPECT_EQ(exchange.takeLocal(local.get()), c.step);
        EXPECT_EQ(exchange.held().get() == local.get(), c.held);
    }
}

// A server request: held contents switch to its format and answer at once; without any, a format
// of the table becomes promises the user interface fills, and one outside it is answered empty.
TEST(RDPConnectionClipboardExchange, AServerRequestIsAnsweredFromTheHeldContentsOrAsked)
{
    Exchange exchange;
    YSmartPtr<RDPClipboard> wanted;
    EXPECT_EQ(exchange.takeServerRequest(0x7777, &wanted), Exchange::RequestStep::kRespond);
    EXPECT_FALSE(wanted);
    EXPECT_FALSE(exchange.held());
    EXPECT_TRUE(exchange.isDataRequestPending());
    exchange.responseSent(nullptr);
    EXPECT_FALSE(exchange.isDataRequestPending());

    EXPECT_EQ(exchange.takeServerRequest(RDPClipboard::kFormatUnicodeText, &wanted), Exchange::RequestStep::kAskUser);
    ASSERT_TRUE(wanted);
    EXPECT_EQ(exchange.held().get(), wanted.get());
    EXPECT_EQ(wanted->preferredFormat(), RDPClipboard::kFormatUnicodeText);
    EXPECT_TRUE(wanted->isPromiseOnly());

    // The user interface's data answers the request that waits.
    YSmartPtr<RDPClipboard> data = rdpConnectionClipboardExchangeMake(RDPConnectionClipboardExchangeKind::kData);
    EXPECT_EQ(exchange.takeLocal(data.get()), Exchange::SendStep::kRespond);
    exchange.responseSent(exchange.held().get());

    // The next request (a paste, or a prefetch in another format) is answered from the same data.
    YSmartPtr<RDPClipboard> none;
    EXPECT_EQ(exchange.takeServerRequest(RDPClipboard::kFormatText, &none), Exchange::RequestStep::kRespond);
    EXPECT_FALSE(none);
    EXPECT_EQ(exchange.held().get(), data.get());
    EXPECT_EQ(data->preferredFormat(), RDPClipboard::kFormatText);
}

// After a response, contents with data stay held and promises are dropped, so the server never
// hears the same unfilled promise twice; the request is answered either way.
TEST(RDPConnectionClipboardExchange, OnlyContentsWithDataStayHeldAfterAResponse)
{
    Exchange exchange;
    YSmartPtr<RDPClipboard> wanted;
    ASSERT_EQ(exchange.takeServerRequest(RDPClipboard::kFormatUnicodeText, &wanted), Exchange::RequestStep::kAskUser);
    exchange.responseSent(exchange.held().get());
    EXPECT_FALSE(exchange.held());
    EXPECT_FALSE(exchange.isDataRequestPending());

    YSmartPtr<RDPClipboard> data = rdpConnectionClipboardExchangeMake(RDPConnectionClipboardExchangeKind::kData);
    exchange.takeLocal(data.get());
    ASSERT_EQ(exchange.takeServerRequest(RDPClipboard::kFormatUnicodeText, nullptr), Exchange::RequestStep::kRespond);
    exchange.responseSent(exchange.held().get());
    EXPECT_EQ(exchange.held().get(), data.get());
    EXPECT_FALSE(exchange.isDataRequestPending());
}

// The server's responses fill the local requests oldest first; a response nobody asked for finds
// none; a new attempt forgets the requests, the held contents, the waiting request and readiness.
TEST(RDPConnectionClipboardExchange, RequestsAreFilledInOrderAndResetForgetsEverything)
{
    Exchange exchange;
    EXPECT_FALSE(exchange.takeRequest());
    YSmartPtr<RDPClipboard> first = YMake<RDPClipboard>();
    YSmartPtr<RDPClipboard> second = YMake<RDPClipboard>();
    exchange.addRequest(first.get());
    exchange.addRequest(second.get());
    EXPECT_EQ(exchange.takeRequest().get(), first.get());
    EXPECT_EQ(exchange.takeRequest().get(), second.get());
    EXPECT_FALSE(exchange.takeRequest());

    exchange.markReady();
    exchange.addRequest(first.get());
    exchange.takeLocal(rdpConnectionClipboardExchangeMake(RDPConnectionClipboardExchangeKind::kData).get());
    exchange.takeServerRequest(RDPClipboard::kFormatUnicodeText, nullptr);
    EXPECT_TRUE(exchange.isReady());
    exchange.reset();
    EXPECT_FALSE(exchange.isReady());
    EXPECT_FALSE(exchange.isDataRequestPending());
    EXPECT_FALSE(exchange.held());
    EXPECT_FALSE(exchange.takeRequest());
}
