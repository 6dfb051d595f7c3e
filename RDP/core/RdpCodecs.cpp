// The codec set: lazy creation in a fixed order, resets by flag and the release of every context.

#include "RDP/core/RdpCodecs.h"

#include "RDP/codec/ClearCodec.h"
#include "RDP/codec/H264.h"
#include "RDP/codec/Nsc.h"
#include "RDP/codec/Planar.h"
#include "RDP/codec/Progressive.h"
#include "RDP/codec/Rfx.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName MRDPVideoDecoder::kClassName = "MRDPVideoDecoder";
const YClassName kRDPGFXVideoManagerName = "RDPGFXVideoManager.VideoDecoder";

namespace {

constexpr uint32_t kRdpCodecsPlanarTile = 64;

// Makes the context when asked for and missing; a context whose first reset fails is freed again.
template <class Context, class Make, class Reset, class Free>
bool rdpCodecsPrepareOne(uint32_t flags, uint32_t flag, Context*& slot, Make make, Reset reset, Free release)
{
    if (!(flags & flag) || slot) return true;
    Context* made = make();
    if (!made) return false;
    if (!reset(made)) {
        release(made);
        return false;
    }
    slot = made;
    return true;
}

bool rdpCodecsPrepareVideoManager(rdpCodecs* codecs, uint32_t flags)
{
    if (!(flags & kRdpCodecAVC444) || codecs->videoManager) return true;
    YSmartPtr<YObject> manager = YClassFactory::sharedFactory()->createInstance(true, kRDPGFXVideoManagerName);
    auto* decoder = manager ? static_cast<MRDPVideoDecoder*>(manager->cast(MRDPVideoDecoder::kClassName)) : nullptr;
    if (!decoder) return false;
    YInterfaceRetain(decoder);
    codecs->videoManager = decoder;
    return true;
}

} // namespace

void rdp_codecs_init(rdpCodecs* codecs, void* context)
{
    *codecs = rdpCodecs{};
    codecs->context = context;
}

bool hrdp_client_codecs_prepare(rdpCodecs* codecs, uint32_t flags, uint32_t width, uint32_t height)
{
    if (!codecs) return false;
    return rdpCodecsPrepareOne(
               flags, kRdpCodecPlanar, codecs->planar,
               [] { return hrdp_bitmap_planar_context_new(0, kRdpCodecsPlanarTile, kRdpCodecsPlanarTile); },
               [](BITMAP_PLANAR_CONTEXT* c) { return hrdp_bitmap_planar_context_reset(c); },
               hrdp_bitmap_planar_context_free) &&
           rdpCodecsPrepareOne(
               flags, kRdpCodecNSCodec, codecs->nsc, [] { return nsc_context_new(); },
               [&](NSC_CONTEXT* c) { return nsc_context_reset(c, width, height) != 0; }, nsc_context_free) &&
           rdpCodecsPrepareOne(
               flags, kRdpCodecRemoteFX, codecs->rfx, [] { return rfx_context_new(false); },
               [&](RFX_CONTEXT* c) { return rfx_context_reset(c, width, height); }, rfx_context_free) &&
           rdpCodecsPrepareOne(
               flags, kRdpCodecClearCodec, codecs->clear, [] { return clear_context_new(0); },
               [](CLEAR_CONTEXT* c) { return clear_context_reset(c) != 0; }, clear_context_free) &&
           rdpCodecsPrepareOne(
               flags, kRdpCodecProgressive, codecs->progressive, [] { return progressive_context_new(0); },
               [](PROGRESSIVE_CONTEXT* c) { return progressive_context_reset(c) != 0; }, progressive_context_free) &&
           rdpCodecsPrepareOne(
               flags, kRdpCodecAVC420, codecs->h264, [] { return h264_context_new(0); },
               [&](H264_CONTEXT* c) { return h264_context_reset(c, width, height) != 0; }, h264_context_free) &&
           rdpCodecsPrepareVideoManager(codecs, flags);
}

bool hrdp_client_codecs_reset(rdpCodecs* codecs, uint32_t flags, uint32_t width, uint32_t height)
{
    if (!codecs) return false;
    bool ok = true;
    if ((flags & kRdpCodecPlanar) && codecs->planar) ok = hrdp_bitmap_planar_context_reset(codecs->planar) && ok;
    if ((flags & kRdpCodecNSCodec) && codecs->nsc) ok = nsc_context_reset(codecs->nsc, width, height) != 0 && ok;
    if ((flags & kRdpCodecRemoteFX) && codecs->rfx) ok = rfx_context_reset(codecs->rfx, width, height) && ok;
    if ((flags & kRdpCodecClearCodec) && codecs->clear) ok = clear_context_reset(codecs->clear) != 0 && ok;
    if ((flags & kRdpCodecProgressive) && codecs->progressive)
        ok = progressive_context_reset(codecs->progressive) != 0 && ok;
    if (flags & (kRdpCodecAVC420 | kRdpCodecAVC444)) {
        if (codecs->h264) ok = h264_context_reset(codecs->h264, width, height) != 0 && ok;
        if (codecs->videoManager) ok = codecs->videoManager->reset() == 0 && ok;
    }
    return ok;
}

void rdp_codecs_free(rdpCodecs* codecs)
{
    if (!codecs) return;
    rfx_context_free(codecs->rfx);
    codecs->rfx = nullptr;
    nsc_context_free(codecs->nsc);
    codecs->nsc = nullptr;
    h264_context_free(codecs->h264);
    codecs->h264 = nullptr;
    clear_context_free(codecs->clear);
    codecs->clear = nullptr;
    progressive_context_free(codecs->progressive);
    codecs->progressive = nullptr;
    hrdp_bitmap_planar_context_free(codecs->planar);
    codecs->planar = nullptr;
    if (codecs->videoManager) YInterfaceRelease(codecs->videoManager);
    codecs->videoManager = nullptr;
}
