#pragma once
// The clipboard contents of an RDP session: the shared clipboard model with what the Windows side
// needs on top. It maps the clipboard channel's format numbers to type identifiers and back, picks
// the one format in which data is asked for or given, and converts text, rich text, HTML and
// device-independent bitmaps both ways. Registered formats (HTML, RTF, PNG, JPEG, GIF) carry fixed
// client numbers; the channel maps them to the server's own numbers.
//
// One object lives for one exchange. No lock: the session thread builds and reads it, the user
// interface fills it before handing it back, never both at once. Log lines name formats, types
// and sizes only, never contents. Log tag "RDPClipboard".

#include "Engine/Clipboard/HVClipboard.h"
#include "RDP/encoding/HrdpEvent.h"

#include <cstdint>
#include <vector>

class RDPClipboard : public HVClipboard {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kFormatRaw = 0;
    static constexpr uint32_t kFormatText = 1;
    static constexpr uint32_t kFormatDIB = 8;
    static constexpr uint32_t kFormatUnicodeText = 13;
    static constexpr uint32_t kFormatRTF = 0xC0B1;
    static constexpr uint32_t kFormatHTML = 0xD010;
    static constexpr uint32_t kFormatPNG = 0xD011;
    static constexpr uint32_t kFormatJPEG = 0xD012;
    static constexpr uint32_t kFormatGIF = 0xD013;

    // Bits of the server format mask.
    static constexpr uint32_t kMaskRaw = 0x1;
    static constexpr uint32_t kMaskUnicodeText = 0x2;
    static constexpr uint32_t kMaskText = 0x4;
    static constexpr uint32_t kMaskPNG = 0x8;
    static constexpr uint32_t kMaskJPEG = 0x10;
    static constexpr uint32_t kMaskGIF = 0x20;
    static constexpr uint32_t kMaskHTML = 0x40;
    static constexpr uint32_t kMaskDIB = 0x80;
    static constexpr uint32_t kMaskRTF = 0x100;

    RDPClipboard();
    void* cast(YClassName name) const override;

    // The server's format list: its formats listed as promises and the preferred one chosen. 0.
    YResult setServerFormats(const RDP_CB_FORMAT_LIST_EVENT* event);
    // The types of one format as promises, the format made preferred; -1 (unchanged) for raw and
    // numbers outside the table.
    YResult setFormatPromise(uint32_t format);
    void setPreferredFormat(uint32_t format);
    // The preferred format, derived from the first listed type while none was set; 0 for none.
    uint32_t preferredFormat();
    bool hasPreferredFormat() const { return hasPreferredFormat_; }
    uint32_t serverFormatMask() const { return serverFormatMask_; }
    // The formats to announce, in a fixed order; valid until the next call.
    const uint32_t* announcedFormats(uint16_t* count);

    // The bytes of a data response stored under the preferred format's types: 0, or -1 with the
    // contents unchanged (data the format cannot hold, or a format outside the table).
    YResult setServerData(const RDP_CB_DATA_RESPONSE_EVENT* event);
    YResult setServerData(const uint8_t* bytes, uint64_t length);
    // The contents in one format for a data response; null when there is nothing to give.
    YSmartPtr<YData> dataForFormat(uint32_t format);

    // A DIB with the BMP file header in front (one allocation, one copy); null for a DIB whose
    // header, palette or masks do not fit its length.
    static YSmartPtr<YData> bmpFromDIB(const uint8_t* dib, uint64_t length);

private:
    YResult storeText(const uint8_t* bytes, uint64_t length);
    YResult storeUnicodeText(const uint8_t* bytes, uint64_t length);
    YResult storeDIB(const uint8_t* bytes, uint64_t length);
    YResult storeRTF(const uint8_t* bytes, uint64_t length);
    YResult storeHTML(const uint8_t* bytes, uint64_t length);
    YSmartPtr<YData> windowsText() const;
    YSmartPtr<YData> dibFromBMP() const;
    void listTypesOf(uint32_t format);

    uint32_t serverFormatMask_ = 0;
    bool hasPreferredFormat_ = false;
    uint32_t preferredFormat_ = 0;
    std::vector<uint32_t> announced_;
};
