#include "RDP/encoding/HrdpEvent.h"

#include <cstdlib>

namespace {

// The record size of a kind, 0 for an unknown one.
size_t recordSize(uint16_t eventClass, uint16_t eventType)
{
    switch (eventClass) {
    case RDP_EVENT_CLASS_DEBUG:
    case RDP_EVENT_CLASS_RAIL: return sizeof(RDP_EVENT);
    case RDP_EVENT_CLASS_CLIPRDR:
        switch (eventType) {
        case 1: return sizeof(RDP_CB_MONITOR_READY_EVENT);
        case 2: return sizeof(RDP_CB_FORMAT_LIST_EVENT);
        case 3: return sizeof(RDP_CB_DATA_REQUEST_EVENT);
        case 4: return sizeof(RDP_CB_DATA_RESPONSE_EVENT);
        default: return 0;
        }
    case RDP_EVENT_CLASS_TSMF:
        switch (eventType) {
        case 1: return sizeof(RDP_VIDEO_FRAME_EVENT);
        case 2: return sizeof(RDP_REDRAW_EVENT);
        default: return 0;
        }
    default: return 0;
    }
}

} // namespace

RDP_EVENT* hrdp_event_new(uint16_t eventClass, uint16_t eventType, RDP_EVENT_CALLBACK onEventFree, void* userData)
{
    const size_t size = recordSize(eventClass, eventType);
    if (!size) return nullptr;
    auto* event = static_cast<RDP_EVENT*>(calloc(1, size));
    if (!event) return nullptr;
    *event = {eventClass, eventType, onEventFree, userData};
    return event;
}

void hrdp_event_free(RDP_EVENT* event)
{
    if (!event) return;
    if (event->onEventFree) event->onEventFree(event);
    if (event->eventClass == RDP_EVENT_CLASS_CLIPRDR && event->eventType == 2) {
        auto* list = reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(event);
        free(list->formats);
        free(list->raw_format_data);
    } else if (event->eventClass == RDP_EVENT_CLASS_CLIPRDR && event->eventType == 4) {
        free(reinterpret_cast<RDP_CB_DATA_RESPONSE_EVENT*>(event)->data);
    } else if (event->eventClass == RDP_EVENT_CLASS_TSMF && event->eventType == 1) {
        auto* frame = reinterpret_cast<RDP_VIDEO_FRAME_EVENT*>(event);
        free(frame->frame_data);
        free(frame->visible_rects);
    }
    free(event);
}
