#pragma once
// Channel events: a common part (class, type, release hook, user pointer) extended by each kind.
// Class 1 carries the clipboard channel's events, class 3 the RemoteApp channel's (with a cloned
// order as user pointer); class 0 and class 3 take any type.

#include "RDP/portability/WinTypes.h"

struct RDP_EVENT;
using RDP_EVENT_CALLBACK = void (*)(RDP_EVENT* event);

struct RDP_EVENT {
    uint16_t eventClass;
    uint16_t eventType;
    RDP_EVENT_CALLBACK onEventFree;
    void* userData;
};

inline constexpr uint16_t RDP_EVENT_CLASS_DEBUG = 0;
inline constexpr uint16_t RDP_EVENT_CLASS_CLIPRDR = 1;
inline constexpr uint16_t RDP_EVENT_CLASS_TSMF = 2;
inline constexpr uint16_t RDP_EVENT_CLASS_RAIL = 3;

struct RDP_CB_MONITOR_READY_EVENT { // 1, 1
    RDP_EVENT event;
};
struct RDP_CB_FORMAT_LIST_EVENT { // 1, 2
    RDP_EVENT event;
    uint32_t* formats; // owned
    uint16_t num_formats;
    BYTE* raw_format_data; // owned
    uint32_t raw_format_data_size;
    BOOL raw_format_unicode;
};
struct RDP_CB_DATA_REQUEST_EVENT { // 1, 3
    RDP_EVENT event;
    uint32_t format;
};
struct RDP_CB_DATA_RESPONSE_EVENT { // 1, 4
    RDP_EVENT event;
    BYTE* data; // owned
    uint32_t size;
};
struct RDP_VIDEO_FRAME_EVENT { // 2, 1
    RDP_EVENT event;
    BYTE* frame_data; // owned
    uint32_t frame_size;
    uint32_t frame_pixfmt;
    BYTE* visible_rects; // owned
    uint32_t num_visible_rects;
};
struct RDP_REDRAW_EVENT { // 2, 2
    RDP_EVENT event;
    uint32_t value;
};

// A zeroed event of the kind with the common fields set; null for an unknown class or type.
RDP_EVENT* hrdp_event_new(uint16_t eventClass, uint16_t eventType, RDP_EVENT_CALLBACK onEventFree, void* userData);
// Calls the release hook, frees the kind's owned buffers, then the event; null is ignored.
void hrdp_event_free(RDP_EVENT* event);
