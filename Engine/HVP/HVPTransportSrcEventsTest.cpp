// A transport source's event lists on their own: the kinds that carry the same arguments (the
// agent's events 8 and 11, a recording's reconnect marker and end; its events 3 and 6, its
// channel closings) each reach their own listeners only.

#include "Engine/HVP/HVPTransportSrcEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down each call as a word, followed by its argument if it has one, so a single list shows
// which handler ran and in what order. The list has no lock: the test raises the events and reads
// it on one thread.
class HVPTransportSrcEventsListener : public YObject {
public:
    void type8() { heard.push_back("type8"); }
    void type11() { heard.push_back("type11"); }
    void marker() { heard.push_back("marker"); }
    void end() { heard.push_back("end"); }
    void type3(int64_t value) { heard.push_back("type3 " + std::to_string(value)); }
    void closed(uint64_t channel) { heard.push_back("closed " + std::to_string(channel)); }
    void type6(int32_t value) { heard.push_back("type6 " + std::to_string(value)); }
    std::vector<std::string> heard;
};

} // namespace

TEST(HVPTransportSrcEvents, EachKindReachesOnlyItsOwnListeners)
{
    HVPTransportSrcEvents events;
    YSmartPtr<HVPTransportSrcEventsListener> listener = YMake<HVPTransportSrcEventsListener>();
    using L = HVPTransportSrcEventsListener;
    // One object listens to all seven lists through a different method each, so a mix-up shows as
    // a wrong word.
    events.type8Events().addSynchronous(listener.get(), &L::type8);
    events.type11Events().addSynchronous(listener.get(), &L::type11);
    events.reconnectMarkerEvents().addSynchronous(listener.get(), &L::marker);
    events.recordingEndEvents().addSynchronous(listener.get(), &L::end);
    events.type3Events().addSynchronous(listener.get(), &L::type3);
    events.recordedChannelCloseEvents().addSynchronous(listener.get(), &L::closed);
    events.type6Events().addSynchronous(listener.get(), &L::type6);

    // Raised in another order than the subscriptions, so the result cannot match by registration
    // order alone.
    events.recordingEndEvents().call();
    events.type11Events().call();
    events.reconnectMarkerEvents().call();
    events.type8Events().call();
    events.type6Events().call(6);
    events.recordedChannelCloseEvents().call(2);
    events.type3Events().call(3);
    // Compares the whole list: if types 8 and 11 shared listeners, call 11 would add "type8" too
    // and fail here.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"end", "type11", "marker", "type8", "type6 6", "closed 2", "type3 3"}));
    // Nobody subscribed to these two, so they must still be empty.
    EXPECT_TRUE(events.messages().isEmpty());
    EXPECT_TRUE(events.errors().isEmpty());
}
