#pragma once
// The codec contexts one drawing surface needs, made only for the codecs a caller asks for and
// reset together when the surface changes size. The set owns every context it made.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

struct RFX_CONTEXT;
struct _NSC_CONTEXT;
struct _H264_CONTEXT;
struct _CLEAR_CONTEXT;
struct _PROGRESSIVE_CONTEXT;
struct _BITMAP_PLANAR_CONTEXT;

// The graphics pipeline's video manager as the codec set holds it: the decoder's reset, 0 on
// success. The manager is made through the class factory under kRDPGFXVideoManagerName and
// answers this interface's name in its cast.
class MRDPVideoDecoder : public MObject {
public:
    static const YClassName kClassName; // "MRDPVideoDecoder"
    virtual int32_t reset() = 0;

protected:
    MRDPVideoDecoder() = default;
    ~MRDPVideoDecoder() = default;
};

// Its own text: a key and an implementation that share one are folded into one pointer by an
// optimizing linker, which then takes the registration for one of the class under its own name.
extern const YClassName kRDPGFXVideoManagerName; // "RDPGFXVideoManager.VideoDecoder"

enum : uint32_t {
    kRdpCodecPlanar = 0x002,
    kRdpCodecNSCodec = 0x004,
    kRdpCodecRemoteFX = 0x008,
    kRdpCodecClearCodec = 0x010,
    kRdpCodecProgressive = 0x040,
    kRdpCodecAVC420 = 0x080,
    kRdpCodecAVC444 = 0x100,
};

struct rdpCodecs {
    void* context;
    RFX_CONTEXT* rfx;
    _NSC_CONTEXT* nsc;
    _H264_CONTEXT* h264;
    _CLEAR_CONTEXT* clear;
    _PROGRESSIVE_CONTEXT* progressive;
    _BITMAP_PLANAR_CONTEXT* planar;
    MRDPVideoDecoder* videoManager; // retained
};

void rdp_codecs_init(rdpCodecs* codecs, void* context);
// Makes and resets each asked-for context not made yet; true when all of them exist afterwards.
// Contexts made before a failure stay. False for a null set.
bool hrdp_client_codecs_prepare(rdpCodecs* codecs, uint32_t flags, uint32_t width, uint32_t height);
// Resets each existing asked-for context; AVC420 and AVC444 reset both H.264 and the video
// manager. True when every reset succeeded.
bool hrdp_client_codecs_reset(rdpCodecs* codecs, uint32_t flags, uint32_t width, uint32_t height);
void rdp_codecs_free(rdpCodecs* codecs);
