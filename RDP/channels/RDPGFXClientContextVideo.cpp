// H.264 AVC444 commands: the main view through the surface's video manager, its pictures shown by
// the session's video layer (which takes the framebuffer layer's place once) or by the RemoteApp
// windows, without a conversion to RGB; the paint cycle then runs once for the command.

#include "RDP/channels/RDPGFXClientContext.h"

#include "RDP/channels/MRDPGFXAnnexBDecoder.h"
#include "RDP/channels/RDPGFXSurface.h"
#include "RDP/core/RdpCodecs.h"

#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "Engine/ViewerScene/MHVPVideoLayer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "ZoduDideruz/Media/YMediaSample.h"

namespace {

constexpr const char* kRDPGFXClientContextVideoTag = "HRDP.GFX";

// Prepares the AVC444 codec at the surface's size and gives null if that fails. The decoder is
// borrowed from the surface's codec set.
MRDPGFXAnnexBDecoder* rdpgfxClientContextVideoManager(RDPGFXSurface* s)
{
    if (!hrdp_client_codecs_prepare(&s->codecs, kRdpCodecAVC444, s->width, s->height) || !s->codecs.videoManager)
        return nullptr;
    return YCastPtr<MRDPGFXAnnexBDecoder>(s->codecs.videoManager->object());
}

// The RemoteApp windows that have a window object, in the list's order.
std::vector<HVWindow*> rdpgfxClientContextVideoWindows(const RDPWindowList* windows)
{
    // These raw pointers belong to the records' localWindow, so the vector is for use within the
    // current call only.
    std::vector<HVWindow*> shown;
    YSmartPtr<YMutableArray> records = windows && windows->windows ? windows->windows->allValues() : nullptr;
    for (uint64_t i = 0; records && i < records->count(); ++i)
        if (RDPWindow* record = YCastPtr<RDPWindow>(records->objectAtIndex(i)))
            if (HVWindow* window = YCastPtr<HVWindow>(record->localWindow.get())) shown.push_back(window);
    return shown;
}

} // namespace

// The first window with an object answers for all of them; with no such window hardware is
// preferred.
bool RDPGFXClientContext::preferHardware() const
{
    // Windows with framebuffers of their own show the pictures on the processor's side.
    const std::vector<HVWindow*> windows = rdpgfxClientContextVideoWindows(output_.windows.get());
    return windows.empty() || !windows.front()->hasOwnFramebuffer();
}

uint32_t RDPGFXClientContext::decodeAVC444(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target)
{
    // Set before anything can fail, so it holds for a command that ends in an error too.
    h264Handled_ = true;
    const RDPGFXAVC444* avc = command.avc444;
    MRDPGFXAnnexBDecoder* manager = avc ? rdpgfxClientContextVideoManager(target) : nullptr;
    if (!manager) return kRDPGFXInternalError;
    // Asked again for every command because windows can appear or go between commands.
    manager->init(preferHardware());
    const int32_t width = int32_t(target->width), height = int32_t(target->height);
    const RDPGFXH264Bitstream& first = avc->bitstream[0];
    const RDPGFXH264Bitstream& second = avc->bitstream[1];
    int32_t result = 0;
    // LC tells which streams are present. With 0, the second is decoded only after the first
    // succeeds. With 2, the single stream also arrives in bitstream[0], and only the last
    // argument, true, marks it as the second kind.
    switch (avc->LC) {
    case 0:
        result = manager->decode(first.data, first.length, width, height, false);
        if (result == 0) result = manager->decode(second.data, second.length, width, height, true);
        break;
    case 1: result = manager->decode(first.data, first.length, width, height, false); break;
    case 2: result = manager->decode(first.data, first.length, width, height, true); break;
    default:
        YLog(kRDPGFXClientContextVideoTag, nullptr, kYLogLevelDebug, "YUV444 internal consistency error");
        result = -1;
        break;
    }
    // A failed decode stops here, so no picture is presented and no paint cycle runs.
    if (result != 0 || presentFrames(target) != 0) return kRDPGFXInternalError;
    return 0;
}

// The surface's videoManager must exist; decodeAVC444 has made sure of that before calling.
int32_t RDPGFXClientContext::presentFrames(RDPGFXSurface* target)
{
    auto* manager = YCastPtr<MRDPGFXAnnexBDecoder>(target->codecs.videoManager->object());
    // The decoder's ready pictures are gathered first because the same array may go to several
    // windows.
    YSmartPtr<YMutableArray> frames = YMutableArray::array();
    while (YSmartPtr<YMediaSample> frame = manager->nextFrame()) frames->addObject(frame.get());
    if (frames->count() > 0) {
        bool mapped = false;
        uint32_t mappedWidth = 0, mappedHeight = 0;
        YSmartPtr<RDPWindow> record =
            output_.windows ? output_.windows->windowForSurface(target->surfaceId, &mappedWidth, &mappedHeight, &mapped)
                            : nullptr;
        HVWindow* window = record ? YCastPtr<HVWindow>(record->localWindow.get()) : nullptr;
        const std::vector<HVWindow*> windows = rdpgfxClientContextVideoWindows(output_.windows.get());
        // The surface's own window comes first. If it is mapped but has no window yet, the
        // pictures take one of the later branches: all windows when the first has no framebuffer
        // of its own, else the session's video layer.
        if (mapped && window) {
            window->addVideoSamples(frames.get());
        } else if (!windows.empty() && !windows.front()->hasOwnFramebuffer()) {
            for (HVWindow* shown : windows) shown->addVideoSamples(frames.get());
        } else {
            auto* layer = YCastPtr<MHVPVideoLayer>(output_.videoLayer.get());
            // Leaves before the paint cycle, and decodeAVC444 turns it into an internal error.
            if (!layer) return -1;
            if (!videoLayerShown_) {
                if (auto* renderer = YCastPtr<MHVPRenderer>(output_.renderer.get())) {
                    if (output_.frameBufferLayer) renderer->removeLayer(output_.frameBufferLayer.get());
                    // A session that reconnected may have shown it already: it is held once.
                    renderer->removeLayer(output_.videoLayer.get());
                    renderer->addLayer(output_.videoLayer.get());
                }
                // Set even when there is no renderer, so the exchange of layers is tried only
                // once.
                videoLayerShown_ = true;
            }
            const YIntRect whole{0, 0, int64_t(target->width), int64_t(target->height)};
            for (uint64_t i = 0; i < frames->count(); ++i) {
                const YResult shown = layer->pushSample(YCastPtr<YMediaSample>(frames->objectAtIndex(i)), whole);
                // The first failed sample ends the call: later ones are not pushed and the paint
                // cycle is skipped.
                if (shown < 0) return int32_t(shown);
            }
        }
    }
    // Also reached when the decoder had no picture ready, so a successful command runs one cycle
    // either way. invalidateScreen cuts the surface's size to the desktop.
    beginPaint();
    invalidateScreen(0, 0, target->width, target->height);
    endPaint();
    return 0;
}
