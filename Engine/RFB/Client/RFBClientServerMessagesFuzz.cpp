// Fuzz target: server messages read by the protocol reader from memory into a small framebuffer.
// The first byte chooses the pixel size and the framebuffer format; the rest is the stream of
// messages, read until one fails or the input ends.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"

#include <cstddef>
#include <cstdint>

namespace {

// Takes every UltraVNC payload it is offered, so the delegate's reading path is fuzzed too.
class TakingDelegate : public YObject, public MRFBClientDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "TakingDelegate"; }
    void* cast(YClassName name) const override
    {
        if (name == MRFBClientDelegate::kClassName)
            return const_cast<MRFBClientDelegate*>(static_cast<const MRFBClientDelegate*>(this));
        return YObject::cast(name);
    }
    YResult rfbClientDidReceiveUltraClipboard(RFBClient*, uint32_t, RFBNetworkSource* source,
                                              int64_t length) override
    {
        uint8_t chunk[512];
        while (length > 0) {
            uint64_t n = length < int64_t(sizeof chunk) ? uint64_t(length) : sizeof chunk;
            if (YResult result = source->readExactly(chunk, n); result < 0) return result;
            length -= int64_t(n);
        }
        return kYResultOK;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const int32_t kBits[] = {8, 16, 32, 32};
    YBitmapPixelFormat format32 = (data[0] & 4) ? kYBitmapFormatBGRA32 : kYBitmapFormatRGBA32;
    YBitmapPixelFormat format16 = (data[0] & 8) ? kYBitmapFormatRGB555 : kYBitmapFormatRGB565;
    int32_t bits = kBits[data[0] & 3];

    auto framebuffer = YMake<RFBFramebuffer>(0);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    auto renderer = YMake<HVGLRenderer>();
    auto delegate = YMake<TakingDelegate>();
    YSmartPtr<YMutableData> written = YMutableData::data();
    auto output = YMake<YDataOutputStream>(written.get());
    YSmartPtr<YDataInputStream> input = YDataInputStream::inputStreamWithBytes(data + 1, size - 1);
    auto client = YMake<RFBClient>(format16, format32, layer.get(), renderer.get(), nullptr);
    client->attachStreams(input.get(), output.get());
    if (data[0] & 16) client->setDelegate(delegate.get());
    framebuffer->setInternalFormat(bits == 16 ? format16 : format32);
    framebuffer->setPhysicalSize(37, 23);
    renderer->setDesktopRect(YIntRect{0, 0, 37, 23});
    client->sendSetPixelFormat(bits);

    bool update = false, displayInfo = false;
    for (int32_t i = 0; i < 256; ++i) {
        if (client->processServerMessage(&update, &displayInfo) < 0) break;
    }
    return 0;
}
