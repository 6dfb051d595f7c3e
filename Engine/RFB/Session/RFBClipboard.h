#pragma once
// The clipboard of a VNC session: an HVClipboard that also builds and parses the payloads of
// the extended clipboard messages (a flags word of format and action bits, then zlib-compressed
// fields of a 32-bit big-endian length and the bytes) and filters the types a rich clipboard
// offers. The session frames the messages; this class only codes their payloads.
//
// Line ends: fields carry CR LF, the clipboard holds LF. Only a lone LF gains a CR on the way
// out and only CR LF loses it on the way in, so text survives any number of round trips.

#include "Engine/Clipboard/HVClipboard.h"

#include <array>
#include <cstdint>

class YInputStream;

class RFBClipboard : public HVClipboard {
    Y_DECLARE_CLASS_NAME()
public:
    // Flag bits of the extended clipboard.
    static constexpr uint32_t kFormatText = 0x1;
    static constexpr uint32_t kFormatRTF = 0x2;
    static constexpr uint32_t kFormatHTML = 0x4;
    static constexpr uint32_t kFormatDIB = 0x8;
    static constexpr uint32_t kFormatFiles = 0x10;
    static constexpr uint32_t kActionCaps = 0x1000000;
    static constexpr uint32_t kActionRequest = 0x2000000;
    static constexpr uint32_t kActionPeek = 0x4000000;
    static constexpr uint32_t kActionNotify = 0x8000000;
    static constexpr uint32_t kActionProvide = 0x10000000;

    // A received field longer than this is inflated and dropped in bounded pieces.
    static constexpr uint32_t kMaximumFieldSize = 16u << 20;
    // A payload that inflates to more than this in all is abandoned (-4).
    static constexpr uint64_t kMaximumInflatedSize = uint64_t(256) << 20;

    RFBClipboard();
    void* cast(YClassName name) const override;

    void setServerCaps(uint32_t flags, uint32_t textSize, uint32_t rtfSize, uint32_t htmlSize,
                       uint32_t dibSize);
    uint32_t serverCapsFlags() const { return serverCapsFlags_; }
    // Text, RTF, HTML and DIB, as the server announced them.
    std::array<uint32_t, 4> serverMaxSizes() const { return serverMaxSizes_; }

    // Clears the clipboard and stores the one type.
    void setSingleType(const YString* type, const YData* data);
    // Lists, without bytes and in order, the identifiers of a rich clipboard this side can take
    // (UTF-8 text, PNG, JPEG, TIFF, RTF): 0 when one was listed, else -1. Nothing is cleared.
    YResult setRichTypes(const YArray* types);

    // The flags word of our caps message and its two maximum sizes (text, RTF).
    static uint32_t capsPayload(bool autoSync, YSmartPtr<YData>* data);
    // The flags word and compressed fields of a provide message for the formats both the
    // clipboard and the server's caps have: 0 with the data set, or the compressor's failure.
    YResult providePayload(uint32_t* flags, YSmartPtr<YData>* data);
    // Reads exactly `length` compressed bytes from the stream (unless the stream itself fails)
    // and stores the fields of the formats the flags name. 0 when every field was read, else the
    // first failure; formats read before it stay.
    YResult setFromProvidePayload(uint32_t flags, YInputStream* stream, uint32_t length);

private:
    uint32_t serverCapsFlags_ = 0;
    std::array<uint32_t, 4> serverMaxSizes_{};
};
