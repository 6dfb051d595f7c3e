#pragma once
// The zlib family on one connection-long zlib stream per decoder object: standard Zlib (6, mode
// 4) at 8, 16 and 32 bits per pixel, the reduced-colour variants 1000 (mode 0, 1-bit mono), 1001
// (mode 1, 4-bit grey) and 1002 (mode 2, big-endian 15-bit colour), and SolMonoZip (-65528, mode
// 3), whose rectangles are uncompressed one by one and carry their own sub-rectangles.
//
// Every rectangle inflates all of its compressed bytes: output the rows do not need is dropped,
// so the stream stands at the next rectangle's start. Rows written straight into the bitmap are
// written under the layer lock and only for rectangles inside the bitmap (-1001 otherwise).

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include <vector>

class RFBDecoderZlib : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kModeMono = 0;
    static constexpr int32_t kModeGray4 = 1;
    static constexpr int32_t kModeColor15 = 2;
    static constexpr int32_t kModeSolMonoZip = 3;
    static constexpr int32_t kModeStandard = 4;

    static void registerClass();
    // The mode that serves an encoding number (kModeStandard for any other).
    static int32_t modeForEncoding(int32_t encoding);

    RFBDecoderZlib();
    void* cast(YClassName name) const override;

    int32_t mode() const { return mode_; }
    void setMode(int32_t mode) { mode_ = mode; }

    YResult decode8(YIntRect rect) override;
    YResult decode16(YIntRect rect) override;
    YResult decode32(const RFBPixelFormat& format, YIntRect rect) override;
    // Dispatches on the mode; -1 for an unknown one.
    YResult decode(const RFBPixelFormat& format, YIntRect rect) override;
    virtual YResult decodeMono(YIntRect rect);
    virtual YResult decodeGray4(YIntRect rect);
    // x is the sub-rectangle count, y + width x 65536 the uncompressed size; height is unused.
    virtual YResult decodeSolMonoZip(int32_t bitsPerPixel, YIntRect rect);

private:
    // The rectangle's length and compressed bytes, read into the network buffer.
    YResult readCompressed(uint32_t* length);
    // Inflates `bytesPerRow` a row; each row goes to the bitmap directly (when `direct`) or
    // through the row writer. `shortIsSuccess`: rows missing from the data leave the rest as it was.
    template <class WriteRow>
    YResult inflateRows(YIntRect rect, uint32_t bytesPerRow, bool direct, bool shortIsSuccess,
                        WriteRow write);
    YResult decodeColor15(YIntRect rect);
    YResult decodePacked(YIntRect rect, uint64_t bytesPerRow, bool gray);
    YResult drawSolMonoPart(int32_t size, const uint8_t* data, uint64_t length, uint64_t* at);

    YSmartPtr<YZLibHelper> inflater_;
    int32_t mode_ = kModeStandard;
    std::vector<uint8_t> drain_;
};
