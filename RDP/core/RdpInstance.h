#pragma once
// The handle through which the RDP session owns one client connection: it registers its
// operations, makes the context (which gathers the connection's objects around the core), calls
// connect on its own thread, pumps until the connection ends, reads the last error, disconnects
// and frees the context. Everything runs on the session's thread; nothing here locks.

#include "RDP/core/MRDPOps.h"
#include "RDP/core/RdpCore.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class rdpInstance;
struct rdpInstanceContext;

class rdpBitmapObject;
class rdpGlyphObject;
class MRDPPointerCallbacks;

// How the caches make and use drawable objects without knowing the GDI: the GDI fills the
// creators, the glyph-run hooks and the drawing-surface switch; the session the pointer callbacks.
struct rdpGraphicsRegistry {
    rdpInstanceContext* context;
    rdpBitmapObject* (*createBitmap)(rdpInstanceContext* context);
    MRDPPointerCallbacks* pointerCallbacks;
    rdpGlyphObject* (*createGlyph)(rdpInstanceContext* context);
    void (*beginGlyphs)(rdpInstanceContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t backColor, uint32_t foreColor);
    void (*endGlyphs)(rdpInstanceContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t backColor, uint32_t foreColor);
    // Drawing goes to the screen when primary is set, else to the bitmap.
    void (*setDrawingSurface)(rdpGraphicsRegistry* registry, rdpBitmapObject* bitmap, bool primary);
};

struct rdpInstanceContext {
    rdpInstance* instance;
    uint64_t sessionSlots[2];
    rdpCore* core;
    void* gdi;
    void* rail;
    void* cache;
    uint64_t reserved;
    rdpGraphicsRegistry* graphics;
    void* input;
    void* update;
    rdpClientSettings* settings;
    void* netDetect;
    void* heartbeatDelegates;
};

using rdpChannelSender = bool (*)(rdpInstance* instance, uint16_t channelId, const uint8_t* data,
                                  uint64_t length);

class rdpInstance : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    rdpInstance();
    ~rdpInstance() override;
    void* cast(YClassName name) const override;

    rdpInstanceContext* context = nullptr;
    // The session's extended context (the base followed by its own fields) may be larger.
    uint64_t contextBytes = sizeof(rdpInstanceContext);
    MRDPOps* ops = nullptr;
    rdpChannelSender channelSender;
    YSmartPtr<YObject> attachment;
};

// The core (with its settings and transport), the zero-filled context of contextBytes and the
// graphics registry; false, with nothing kept, when one of them cannot be had.
bool rdp_context_new(rdpInstance* instance);
void rdp_context_free(rdpInstance* instance);
// 0 once connected, else negative with the connect failure code recorded.
YResult rdp_instance_connect(rdpInstance* instance, YObject* parameters, double timeoutSeconds);
// One pump: at most one PDU delivered; the flag is set when bytes arrived. Negative on failure.
int32_t rdp_instance_check_fds(rdpCore* core, bool* bytesArrived);
bool rdp_instance_should_disconnect(rdpInstance* instance);
int32_t rdp_instance_get_last_error(rdpInstance* instance);
// Maps the code (server error info, NT status, gateway or channel code) and keeps it only when no
// last error is recorded yet.
void rdp_instance_set_last_error(rdpInstance* instance, uint32_t code);
void rdp_instance_set_last_error_text(rdpInstance* instance, YString* text);
void rdp_instance_disconnect(rdpInstance* instance, bool notifyServer);
bool rdp_instance_send_channel_data(rdpInstance* instance, uint16_t channelId, const uint8_t* data,
                                    uint64_t length);
// The result family value of a reported code: 0 for 0, -1 for a code the table does not know.
int32_t rdp_map_error_code(uint32_t code);
