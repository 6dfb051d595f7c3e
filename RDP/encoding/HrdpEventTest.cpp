#include "RDP/encoding/HrdpEvent.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
int released;
void onFree(RDP_EVENT*) { released++; }
} // namespace

TEST(HrdpEvent, KnownKindsAreMadeAndFreedWithTheirBuffers)
{
    struct Kind {
        uint16_t eventClass, eventType;
        bool known;
    } kinds[] = {{0, 9, true}, {1, 1, true}, {1, 2, true}, {1, 3, true}, {1, 4, true}, {2, 1, true},
                 {2, 2, true}, {3, 17, true}, {1, 5, false}, {1, 0, false}, {2, 3, false}, {4, 1, false}};
    int user;
    for (const Kind& k : kinds) {
        RDP_EVENT* event = hrdp_event_new(k.eventClass, k.eventType, onFree, &user);
        ASSERT_EQ(event != nullptr, k.known) << k.eventClass << "," << k.eventType;
        if (!event) continue;
        EXPECT_EQ(event->eventClass, k.eventClass);
        EXPECT_EQ(event->eventType, k.eventType);
        EXPECT_EQ(event->userData, &user);
        released = 0;
        hrdp_event_free(event);
        EXPECT_EQ(released, 1);
    }
    // The owned buffers go with the event (the leak checker watches).
    auto* list = reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(hrdp_event_new(1, 2, nullptr, nullptr));
    list->formats = static_cast<uint32_t*>(malloc(8));
    list->raw_format_data = static_cast<BYTE*>(malloc(16));
    hrdp_event_free(&list->event);
    auto* response = reinterpret_cast<RDP_CB_DATA_RESPONSE_EVENT*>(hrdp_event_new(1, 4, nullptr, nullptr));
    response->data = static_cast<BYTE*>(malloc(4));
    hrdp_event_free(&response->event);
    auto* frame = reinterpret_cast<RDP_VIDEO_FRAME_EVENT*>(hrdp_event_new(2, 1, nullptr, nullptr));
    frame->frame_data = static_cast<BYTE*>(malloc(4));
    frame->visible_rects = static_cast<BYTE*>(malloc(4));
    hrdp_event_free(&frame->event);
    hrdp_event_free(nullptr);
}
