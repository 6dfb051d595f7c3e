/*
 * Feeds scripted server bytes to an RFBClient and exposes what came out. A test chains Wire calls
 * into a byte vector and gives it to ClientFixture, which puts an input stream over it and
 * attaches that and an output buffer to the client. Each process() call then handles one server
 * message. The results show up in several places: pixels in the framebuffer, callbacks in the
 * recording delegate, session facts in the in-memory settings, and the client's replies in the
 * output buffer. A test that leaves ServerInit out of its bytes calls sizeFramebuffer() before the
 * messages that draw.
 */
#pragma once
// Test support of the protocol reader: an entry's settings kept in memory, a delegate that records
// what it is told, wire-byte builders and a reader over bytes in memory with its framebuffer,
// headless layer and renderer.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace halvane::test {

// An entry's settings kept as strings, numbers and flags in memory.
class MemorySettings : public YObject, public MRFBClientSettings {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "MemorySettings"; }
    void* cast(YClassName name) const override
    {
        // The static_cast moves the pointer to the interface's own subobject. With two base
        // classes that address can differ from `this`, and the void* return type would hide a
        // missing adjustment. The const_cast is needed because cast() is const but hands out a
        // mutable pointer.
        if (name == MRFBClientSettings::kClassName)
            return const_cast<MRFBClientSettings*>(static_cast<const MRFBClientSettings*>(this));
        return YObject::cast(name);
    }

    YSmartPtr<YString> serverType() const override
    {
        // A type that was never stored gives null here, whereas string() turns a missing key into
        // an empty string.
        auto found = strings_.find("serverType");
        return found == strings_.end() ? nullptr : YString::stringWithUTF8String(found->second.c_str());
    }
    void setServerType(const YString* type) override { strings_["serverType"] = type->UTF8String(); }
    void setHostOS(const YString* hostOS) override { strings_["hostOS"] = hostOS->UTF8String(); }
    void setSupportedEncodings(std::span<const int32_t> encodings) override
    {
        encodings_.assign(encodings.begin(), encodings.end());
    }
    void setAppleDisplayTypeSupported(bool supported) override
    {
        flags_["apple.displayTypeSupported"] = supported;
    }
    void setAppleServer10_4(bool value) override { flags_["apple.appleServer10_4"] = value; }

    std::string string(const char* key) const
    {
        auto found = strings_.find(key);
        return found == strings_.end() ? "" : found->second;
    }
    // A flag that was never set reads as false, the same as one set to false.
    bool flag(const char* key) const
    {
        auto found = flags_.find(key);
        return found != flags_.end() && found->second;
    }
    // One list is kept, so the key is ignored and the latest setSupportedEncodings() call decides
    // the result.
    std::vector<int32_t> numbers(const char*) const { return encodings_; }
    void setString(const char* key, const char* value) { strings_[key] = value; }

private:
    std::map<std::string, std::string> strings_;
    std::map<std::string, bool> flags_;
    std::vector<int32_t> encodings_;
};

// The arguments of one framebuffer update callback; the delegate appends one per call, so the
// order of arrival is kept.
struct UpdateReport {
    bool complete;
    YIntRect rect;
};

class RecordingDelegate : public YObject, public MRFBClientDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RecordingDelegate"; }
    void* cast(YClassName name) const override
    {
        if (name == MRFBClientDelegate::kClassName)
            return const_cast<MRFBClientDelegate*>(static_cast<const MRFBClientDelegate*>(this));
        return YObject::cast(name);
    }

    void rfbClientDidUpdateFramebuffer(RFBClient*, bool complete, YIntRect rect) override
    {
        updates.push_back({complete, rect});
    }
    void rfbClientDidResizeFramebuffer(RFBClient*, int64_t width, int64_t height, int64_t, int64_t) override
    {
        resizes.push_back(YMakeIntRect(0, 0, width, height));
    }
    void rfbClientDidMoveCursor(RFBClient*, int64_t x, int64_t y) override
    {
        // A position is stored as a rectangle of zero size, so x and y are the only meaningful
        // fields.
        moves.push_back(YMakeIntRect(x, y, 0, 0));
    }
    void rfbClientDidChangeCursorShape(RFBClient*, YBitmapGeneric* bitmap, int64_t x, int64_t y,
                                       bool scaled) override
    {
        // The latest shape replaces the one before it, while cursorShapes counts every call, so a
        // repeated shape is still noticed.
        cursor = bitmap;
        cursorHotspot = YMakeIntRect(x, y, 0, 0);
        cursorScaled = scaled;
        ++cursorShapes;
    }
    void rfbClientDidReceiveCutText(RFBClient*, YString* text) override
    {
        cutTexts.push_back(text->UTF8String());
    }
    // Flags and length are recorded before the choice, so both outcomes leave a trace. With
    // takeUltraPayload false the source is left untouched and kPayloadNotTaken tells the client
    // so. With it true, exactly `length` bytes are read and dropped, and the result of that read
    // is returned.
    YResult rfbClientDidReceiveUltraClipboard(RFBClient*, uint32_t flags, RFBNetworkSource* source,
                                              int64_t length) override
    {
        ultraFlags.push_back(flags);
        ultraLengths.push_back(length);
        if (!takeUltraPayload) return kPayloadNotTaken;
        std::vector<uint8_t> payload(static_cast<size_t>(length));
        return source->readExactly(payload.data(), payload.size());
    }
    void rfbClientDidReceiveBell(RFBClient*) override { ++bells; }

    std::vector<UpdateReport> updates;
    std::vector<YIntRect> resizes;
    std::vector<YIntRect> moves;
    YSmartPtr<YBitmapGeneric> cursor;
    YIntRect cursorHotspot;
    bool cursorScaled = false;
    int32_t cursorShapes = 0;
    std::vector<std::string> cutTexts;
    std::vector<uint32_t> ultraFlags;
    std::vector<int64_t> ultraLengths;
    bool takeUltraPayload = false;
    int32_t bells = 0;
};

// Big-endian wire bytes.
struct Wire {
    std::vector<uint8_t> bytes;

    // Keeps the low 8 bits, which the wider writers rely on: u16(0x1234) passes 0x12 and then
    // 0x1234, giving 12 34. Returning *this lets calls be chained.
    Wire& u8(uint32_t v)
    {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    Wire& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    // The second u16 gets the whole value and drops the upper half through u8, so 0x12345678
    // becomes 12 34 56 78.
    Wire& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    Wire& text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Wire& raw(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    Wire& fill(size_t n, uint8_t value)
    {
        bytes.insert(bytes.end(), n, value);
        return *this;
    }
    // A rectangle header.
    Wire& rect(uint32_t x, uint32_t y, uint32_t w, uint32_t h, int32_t encoding)
    {
        // Twelve bytes. Negative pseudo-encodings go out in two's complement, so -24 becomes FF FF
        // FF E8.
        return u16(x).u16(y).u16(w).u16(h).u32(static_cast<uint32_t>(encoding));
    }
    // A FramebufferUpdate header.
    Wire& update(uint32_t count) { return u8(0).u8(0).u16(count); }
};

// A ServerInit of the size with a 32-bit little-endian RGB pixel format and the name block.
inline Wire serverInit(uint32_t width, uint32_t height, const std::vector<uint8_t>& name)
{
    Wire w;
    // After the size come 32 bits per pixel, depth 24, big-endian off, true colour on, three
    // maxima of 255, the shifts 16, 8 and 0, and three padding bytes. With the name length that
    // makes 24 bytes before the name.
    w.u16(width).u16(height).u8(32).u8(24).u8(0).u8(1).u16(255).u16(255).u16(255).u8(16).u8(8).u8(0).fill(3,
                                                                                                          0);
    w.u32(static_cast<uint32_t>(name.size())).raw(name);
    return w;
}

// A client wired to in-memory collaborators, ready for process() once constructed.
struct ClientFixture {
    explicit ClientFixture(std::vector<uint8_t> stream, YBitmapPixelFormat format32 = kYBitmapFormatBGRA32)
        : bytes(std::move(stream))
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        // The client below is given the same 32-bit format, so the framebuffer and the reader
        // agree on the pixel layout.
        framebuffer->setInternalFormat(format32);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        renderer = YMake<HVGLRenderer>();
        settings = YMake<MemorySettings>();
        delegate = YMake<RecordingDelegate>();
        output = YMutableData::data();
        // Built over the member, not the `stream` parameter, which has been moved from and ends
        // with the constructor.
        inner = YDataInputStream::inputStreamWithBytes(bytes.data(), bytes.size());
        YSmartPtr<YDataOutputStream> out = YMake<YDataOutputStream>(output.get());
        client =
            YMake<RFBClient>(kYBitmapFormatRGB565, format32, layer.get(), renderer.get(), settings.get());
        client->attachStreams(inner.get(), out.get());
        client->setDelegate(delegate.get());
    }

    // A framebuffer of the size as a session has it after ServerInit, with the default 32-bit
    // little-endian pixel format the reader assumes until told otherwise.
    void sizeFramebuffer(int64_t width, int64_t height)
    {
        framebuffer->setPhysicalSize(width, height);
        renderer->setDesktopRect(YMakeIntRect(0, 0, width, height));
    }

    // Handles one message and discards the two output flags; what happened is read from the
    // delegate and the framebuffer.
    YResult process()
    {
        bool update = false, displayInfo = false;
        return client->processServerMessage(&update, &displayInfo);
    }

    std::vector<uint8_t> written() const
    {
        const uint8_t* p = static_cast<const uint8_t*>(output->bytes());
        return std::vector<uint8_t>(p, p + output->length());
    }

    // Stream bytes the reader has not consumed.
    uint64_t remaining() const
    {
        uint64_t count = 0;
        uint8_t byte;
        // Counting consumes the bytes, so call this last: a later process() would find nothing
        // left to read.
        while (client->source()->readExactly(&byte, 1) == kYResultOK)
            ++count;
        return count;
    }

    uint32_t pixel(int64_t x, int64_t y) const
    {
        uint32_t value = 0;
        // Assumes four bytes per pixel and does not check bounds, so x and y must lie inside the
        // framebuffer. Rows are stepped by rowBytes(), not width * 4: with 1280 bytes a row, pixel
        // (3, 2) is at 2 * 1280 + 12 = 2572. memcpy avoids an unaligned or aliased read.
        std::memcpy(&value, framebuffer->pixelData() + y * framebuffer->rowBytes() + x * 4, 4);
        return value;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the client first and of
    // these bytes last. Keep `bytes` ahead of `inner`, which reads from them.
    std::vector<uint8_t> bytes;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<MemorySettings> settings;
    YSmartPtr<RecordingDelegate> delegate;
    YSmartPtr<YMutableData> output;
    YSmartPtr<YDataInputStream> inner;
    YSmartPtr<RFBClient> client;
};

} // namespace halvane::test
