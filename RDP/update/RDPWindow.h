#pragma once
// One RemoteApp window of the server as the windowing orders describe it: each field replaced
// only by an order that carries it.

#include "RDP/encoding/RailOrders.h"
#include "RDP/update/RDPWindowGeometry.h"
#include "RDP/update/RdpWindowOrders.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

struct rdpRail;

// An icon of a window, always its own copy: a cached icon may be replaced while the window shows it.
struct rdpIconHolder {
    rdpIconInfo* icon;
    bool big;
};

class RDPWindow : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    RDPWindow(rdpRail* rail, uint32_t windowId);
    ~RDPWindow() override;
    void* cast(YClassName name) const override;

    // Copies the fields the flags name; takes the order's rectangle arrays.
    void applyState(const rdpWindowOrderInfo* info, rdpWindowStateOrder* state);
    // The title as UTF-8 again, from its UTF-16 copy.
    void rebuildTitle();
    // Takes the holder (its icon included) in place of the big or small one.
    void setIcon(rdpIconHolder* holder);

    rdpRail* rail = nullptr;
    YSmartPtr<YObject> localWindow;
    char* titleUtf8 = nullptr;
    rdpIconHolder* bigIcon = nullptr;
    rdpIconHolder* smallIcon = nullptr;
    uint32_t fieldFlags = 0;
    uint32_t windowId = 0;
    uint32_t ownerWindowId = 0, style = 0, extendedStyle = 0, showState = 0;
    RAIL_UNICODE_STRING title{};
    uint32_t RPContent = 0, rootParentHandle = 0;
    RDPWindowGeometry geometry;
};

void icon_holder_free(rdpIconHolder* holder);
