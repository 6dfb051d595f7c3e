#pragma once
// The zlib library for the rest of the system: continuous inflate and deflate streams kept
// across calls (each is set up on its first use and ended with the object), and one-shot
// helpers. Modes: 0 raw deflate, 1 zlib, 2 gzip; any other mode is zlib.
//
// One object belongs to one connection or stream at a time; it takes no locks.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <zlib.h>

class YData;
class YMutableData;

inline constexpr int32_t kYZLibModeRaw = 0;
inline constexpr int32_t kYZLibModeZLib = 1;
inline constexpr int32_t kYZLibModeGZip = 2;

// decompressData stops (and fails) past this much output unless told otherwise.
inline constexpr uint64_t kYZLibDefaultMaximumOutput = uint64_t(256) << 20;

class YZLibHelper : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YZLibHelper();
    ~YZLibHelper() override;
    void* cast(YClassName name) const override;

    static int32_t windowBitsForMode(int32_t mode);

    // Inflates zlib-format bytes into the destination on the continuous inflate stream: 0 (also
    // at the stream's end), -130 on any other outcome (logged).
    YResult decompressBuffer(const void* source, uint32_t sourceLength, void* destination,
                             uint32_t destinationSize);
    // The four arguments are in-out: on return they hold the input left and the room left.
    // 0; -131 when no progress is possible (more input or room needed); -103 at the end of the
    // compressed stream; -130 on corrupt data or a failed set-up.
    YResult decompressBufferPart(const uint8_t** source, uint32_t* sourceLength, uint8_t** destination,
                                 uint32_t* destinationLength, bool syncFlush, int32_t mode);
    // Makes the inflate stream start afresh on the next call, keeping its mode (for the next
    // member of a gzip file); nothing when it was never used.
    void resetInflater();
    // The same for deflate with zlib's flush value; no source only flushes. The level and mode
    // count on the first call, which sets the stream up.
    YResult compressBufferPart(const uint8_t** source, uint32_t* sourceLength, uint8_t** destination,
                               uint32_t* destinationLength, int32_t flush, int32_t mode, int32_t level);
    // zlib's one-shot uncompress of zlib-format data: 0, -131 when the destination is too small,
    // -1 otherwise. The length is in-out.
    static YResult uncompressBuffer(const void* source, uint64_t sourceLength, void* destination,
                                    uint64_t* destinationLength);
    // Everything the data inflates to, on a stream of its own; null for a corrupt or truncated
    // stream and for output beyond the maximum. In gzip mode every member is inflated, one after
    // the other; zero bytes may pad the end, anything else after the last member is an error.
    static YSmartPtr<YMutableData> decompressData(const YData* data, int32_t mode,
                                                  uint64_t maximumOutput = kYZLibDefaultMaximumOutput);

private:
    z_stream inflater_{};
    z_stream deflater_{};
    bool inflaterReady_ = false;
    bool deflaterReady_ = false;
};
