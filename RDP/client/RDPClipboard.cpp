/*
 * Translates between the clipboard formats an RDP server names by number and the typed contents
 * that HVClipboard holds. For contents from the server, setServerFormats or setFormatPromise lists
 * the types and records one preferred format; setServerData later decodes the bytes by that
 * record, so the choice must come before the data. In the other direction, announcedFormats tells
 * what the held contents can supply and dataForFormat encodes one of them. On the way text changes
 * its line endings and encoding, and bitmaps gain or lose the 14-byte file header.
 */
#include "RDP/client/RDPClipboard.h"

#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdlib>
#include <cstring>
#include <string>

const YClassName RDPClipboard::kClassName = "RDPClipboard";

namespace {

constexpr const char* kRDPClipboardTag = "RDPClipboard";
constexpr uint64_t kRDPClipboardFileHeaderBytes = 14;
constexpr uint64_t kRDPClipboardInfoHeaderBytes = 40;
constexpr uint64_t kRDPClipboardMaximumPalette = 256;
constexpr uint32_t kRDPClipboardBitfields = 3;

// Bitmap headers are little-endian whatever the machine, so the byte order is named here and in
// the writer below.
uint32_t rdpClipboardLE32(const uint8_t* p)
{
    return ws_detail::load32(p, std::endian::little);
}

void rdpClipboardPutLE32(uint8_t* p, uint32_t value)
{
    ws_detail::store(p, value, std::endian::little);
}

YSmartPtr<YString> rdpClipboardReplace(const YString* text, const char* from, const char* to)
{
    return text->stringByReplacingOccurrencesOfString(YStr(from).get(), YStr(to).get());
}

struct RDPClipboardFormatInfo {
    uint32_t format;
    uint32_t mask;
    const char* logName;
};

// One row for each known format. setServerFormats looks up the entries of kRDPClipboardPreference
// here without testing for null, so a format added to that list needs a row here as well.
constexpr RDPClipboardFormatInfo kRDPClipboardFormats[] = {
    {RDPClipboard::kFormatRaw, RDPClipboard::kMaskRaw, "CB_FORMAT_RAW"},
    {RDPClipboard::kFormatText, RDPClipboard::kMaskText, "CB_FORMAT_TEXT"},
    {RDPClipboard::kFormatDIB, RDPClipboard::kMaskDIB, "CB_FORMAT_DIB"},
    {RDPClipboard::kFormatUnicodeText, RDPClipboard::kMaskUnicodeText, "CB_FORMAT_UNICODETEXT"},
    {RDPClipboard::kFormatRTF, RDPClipboard::kMaskRTF, "CB_FORMAT_RTF"},
    {RDPClipboard::kFormatHTML, RDPClipboard::kMaskHTML, "CB_FORMAT_HTML"},
    {RDPClipboard::kFormatPNG, RDPClipboard::kMaskPNG, "CB_FORMAT_PNG"},
    {RDPClipboard::kFormatJPEG, RDPClipboard::kMaskJPEG, "CB_FORMAT_JPEG"},
    {RDPClipboard::kFormatGIF, RDPClipboard::kMaskGIF, "CB_FORMAT_GIF"},
};

// The result points into the constant table and stays valid for the whole run; null means the
// format is unknown.
const RDPClipboardFormatInfo* rdpClipboardFormatInfo(uint32_t format)
{
    for (const RDPClipboardFormatInfo& info : kRDPClipboardFormats)
        if (info.format == format) return &info;
    return nullptr;
}

// The order in which a server's formats are preferred.
constexpr uint32_t kRDPClipboardPreference[] = {
    RDPClipboard::kFormatHTML, RDPClipboard::kFormatRTF, RDPClipboard::kFormatUnicodeText,
    RDPClipboard::kFormatText, RDPClipboard::kFormatPNG, RDPClipboard::kFormatJPEG,
    RDPClipboard::kFormatGIF, RDPClipboard::kFormatDIB, RDPClipboard::kFormatRaw,
};

} // namespace

RDPClipboard::RDPClipboard() = default;

void* RDPClipboard::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVClipboard::cast(name);
}

// Lists the types a format will provide, with null in place of contents because the bytes have not
// arrived yet. Both text formats share the one text entry, and a raw or unknown format lists
// nothing.
void RDPClipboard::listTypesOf(uint32_t format)
{
    switch (format) {
    case kFormatText:
    case kFormatUnicodeText: setText(nullptr); break;
    // A bitmap is listed under two types, so a reader that asks for PNG finds an entry too.
    case kFormatDIB:
        setDataForType(kDIBType, nullptr);
        setDataForType(kPNGType, nullptr);
        break;
    case kFormatRTF: setDataForType(kRTFType, nullptr); break;
    case kFormatHTML: setDataForType(kHTMLType, nullptr); break;
    case kFormatPNG: setDataForType(kPNGType, nullptr); break;
    case kFormatJPEG: setDataForType(kJPEGType, nullptr); break;
    case kFormatGIF: setDataForType(kGIFType, nullptr); break;
    default: break;
    }
}

// Lists every known format the server offers, then prefers one by our order, not the server's. For
// example, an offer of Unicode text followed by HTML lists both but makes HTML the preferred
// format, since it stands first in kRDPClipboardPreference.
YResult RDPClipboard::setServerFormats(const RDP_CB_FORMAT_LIST_EVENT* event)
{
    const uint16_t count = event ? event->num_formats : 0;
    YLog(kRDPClipboardTag, this, kYLogLevelDebug, "cbFormatListEvent with num %d", int(count));
    uint32_t mask = 0;
    for (uint16_t i = 0; i < count && event->formats; ++i) {
        const uint32_t format = event->formats[i];
        YLog(kRDPClipboardTag, this, kYLogLevelDebug, "CB %x %d", format, int(event->raw_format_data_size));
        const RDPClipboardFormatInfo* info = rdpClipboardFormatInfo(format);
        if (!info) {
            YLog(kRDPClipboardTag, this, kYLogLevelDebug, "CB_FORMAT unknown %d", int(format));
            // An unknown format is skipped without failing the whole list.
            continue;
        }
        YLog(kRDPClipboardTag, this, kYLogLevelDebug, "%s", info->logName);
        mask |= info->mask;
        listTypesOf(format);
    }
    // Replaces the mask of the previous offer; formats are not gathered across events.
    serverFormatMask_ = mask;
    for (uint32_t format : kRDPClipboardPreference) {
        if (mask & rdpClipboardFormatInfo(format)->mask) {
            setPreferredFormat(format);
            break;
        }
    }
    return kYResultOK;
}

// Promises a single format instead of a whole offer. Raw is refused along with unknown formats, as
// it has no type to be listed under.
YResult RDPClipboard::setFormatPromise(uint32_t format)
{
    YLog(kRDPClipboardTag, this, kYLogLevelDebug, "format %d", int(format));
    if (format == kFormatRaw || !rdpClipboardFormatInfo(format)) return kYResultFail;
    listTypesOf(format);
    setPreferredFormat(format);
    return kYResultOK;
}

void RDPClipboard::setPreferredFormat(uint32_t format)
{
    preferredFormat_ = format;
    hasPreferredFormat_ = true;
}

// Returns the recorded format or, when there is none, derives one from the first listed type. A
// derived format is recorded, so later calls return it even if the types change, and setServerData
// will decode by it. Zero is returned for no types or an unmatched first type and is not recorded,
// so the next call looks again.
uint32_t RDPClipboard::preferredFormat()
{
    if (hasPreferredFormat_) return preferredFormat_;
    YSmartPtr<YMutableArray> listed = types();
    if (!listed || listed->count() == 0) return 0;
    const YString* first = YCastPtr<YString>(listed->objectAtIndex(0));
    uint32_t derived = 0;
    if (isTextType(first)) derived = kFormatUnicodeText;
    else if (isHTMLType(first)) derived = kFormatHTML;
    else if (isPNGType(first)) derived = kFormatPNG;
    else if (isJPEGType(first)) derived = kFormatJPEG;
    if (derived) setPreferredFormat(derived);
    return derived;
}

// Rebuilds the list from what is held now: with just text and HTML it yields Unicode text, then
// HTML, and a count of 2. The pointer leads into announced_, so it holds only until the next call
// or the end of this object. Go by the count, as the pointer of an empty list may be null.
const uint32_t* RDPClipboard::announcedFormats(uint16_t* count)
{
    announced_.clear();
    if (hasPNG()) announced_.push_back(kFormatPNG);
    if (hasJPEG()) announced_.push_back(kFormatJPEG);
    if (hasDIB()) announced_.push_back(kFormatDIB);
    if (hasText()) announced_.push_back(kFormatUnicodeText);
    if (hasHTML()) announced_.push_back(kFormatHTML);
    if (hasRTF()) announced_.push_back(kFormatRTF);
    if (count) *count = uint16_t(announced_.size());
    return announced_.data();
}

YResult RDPClipboard::setServerData(const RDP_CB_DATA_RESPONSE_EVENT* event)
{
    if (!event) return setServerData(nullptr, 0);
    // Without data the size is forced to zero, so the decoders never see a length that goes with a
    // null pointer from an event.
    return setServerData(event->data, event->data ? event->size : 0);
}

// The bytes carry no format of their own and are read as the preferred one. With none recorded
// they are dropped and the call still succeeds.
YResult RDPClipboard::setServerData(const uint8_t* bytes, uint64_t length)
{
    if (!hasPreferredFormat_) return kYResultOK;
    YLog(kRDPClipboardTag, this, kYLogLevelDebug, "data for format %d: %llu bytes", int(preferredFormat_),
         static_cast<unsigned long long>(length));
    switch (preferredFormat_) {
    case kFormatText: return storeText(bytes, length);
    case kFormatUnicodeText: return storeUnicodeText(bytes, length);
    case kFormatDIB: return storeDIB(bytes, length);
    case kFormatRTF: return storeRTF(bytes, length);
    case kFormatHTML: return storeHTML(bytes, length);
    case kFormatRaw: return kYResultOK;
    // The pasteboard side reads image bytes under their own types.
    case kFormatPNG: return bytes ? setPNG(YData::dataWithBytes(bytes, length).get()) : kYResultOK;
    // For the image formats null bytes are no error; they leave the held contents alone.
    case kFormatJPEG: return bytes ? setJPEG(YData::dataWithBytes(bytes, length).get()) : kYResultOK;
    case kFormatGIF: return bytes ? setGIF(YData::dataWithBytes(bytes, length).get()) : kYResultOK;
    default:
        YLog(kRDPClipboardTag, this, kYLogLevelDebug, "unknown format %d", int(preferredFormat_));
        return kYResultFail;
    }
}

// Accepts plain ASCII only. The bytes "a", CR, LF, "b", 0 give a used length of 4 and are stored
// as "a\nb".
YResult RDPClipboard::storeText(const uint8_t* bytes, uint64_t length)
{
    YLog(kRDPClipboardTag, this, kYLogLevelDebug, "processing TEXT.");
    // The text ends at its terminating zero, as Unicode text does.
    const uint8_t* end = bytes ? static_cast<const uint8_t*>(std::memchr(bytes, 0, length)) : nullptr;
    const uint64_t used = end ? uint64_t(end - bytes) : length;
    // Only bytes before the terminator are checked, so whatever follows it cannot make the text
    // fail. A byte from 0x80 up depends on a code page that is not known here.
    for (uint64_t i = 0; i < used; ++i)
        if (bytes[i] >= 0x80) return kYResultFail;
    // The empty literal stands in for a null pointer, so an empty answer becomes an empty string.
    YSmartPtr<YString> text = YString::stringWithBytes(bytes ? bytes : reinterpret_cast<const uint8_t*>(""), used,
                                                       kYStringEncodingUTF8);
    if (!text) return kYResultFail;
    return setText(rdpClipboardReplace(text.get(), "\r\n", "\n").get());
}

// Decodes UTF-16LE up to the first zero unit or the end of the data, so the terminator may be
// absent. The bytes 48 00 0D 00 0A 00 00 00 become "H\n".
YResult RDPClipboard::storeUnicodeText(const uint8_t* bytes, uint64_t length)
{
    YLog(kRDPClipboardTag, this, kYLogLevelDebug, "processing UNICODE TEXT.");
    // Half a unit at the end means the data is damaged or cut short, so none of it is used.
    if (length % 2 != 0) return kYResultFail;
    std::u16string units;
    units.reserve(size_t(length / 2));
    for (uint64_t i = 0; i + 1 < length; i += 2) {
        // Put together from single bytes, which works on any machine's byte order and needs no
        // aligned buffer.
        const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) break;
        units.push_back(unit);
    }
    YSmartPtr<YString> text =
        YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(units.data()), units.size());
    if (!text) return kYResultFail;
    return setText(rdpClipboardReplace(text.get(), "\r\n", "\n").get());
}

// A DIB is a BMP file without its file header, so that header is put in front. The work lies in
// finding where the pixels start: a 40-byte header with 8 bits and a palette count of 0 has 256
// entries of 4 bytes, so the pixels begin at 40 + 1024 = 1064 in the DIB and at 1078 in the file.
YSmartPtr<YData> RDPClipboard::bmpFromDIB(const uint8_t* dib, uint64_t length)
{
    // The lower bound makes the fixed header fields below readable; the upper one lets the total,
    // file header included, fit the 32-bit size field.
    if (!dib || length < kRDPClipboardInfoHeaderBytes || length > UINT32_MAX - kRDPClipboardFileHeaderBytes)
        return nullptr;
    const uint64_t headerBytes = rdpClipboardLE32(dib);
    const uint32_t bits = uint32_t(dib[14] | dib[15] << 8);
    const uint32_t compression = rdpClipboardLE32(dib + 16);
    uint64_t paletteEntries = rdpClipboardLE32(dib + 32);
    // A count of zero means a full palette at 8 bits or fewer. Deeper images have none by default,
    // and the test also keeps the shift small.
    if (paletteEntries == 0 && bits <= 8) paletteEntries = uint64_t(1) << bits;
    if (headerBytes < kRDPClipboardInfoHeaderBytes || paletteEntries > kRDPClipboardMaximumPalette) return nullptr;
    uint64_t pixelOffset = headerBytes + 4 * paletteEntries;
    // Only the 40-byte header keeps its three colour masks after it; larger ones hold them inside.
    if (compression == kRDPClipboardBitfields && headerBytes == kRDPClipboardInfoHeaderBytes) pixelOffset += 12;
    // The header comes from the other side, so an offset past the data is refused; one exactly at
    // the end still passes.
    if (pixelOffset > length) return nullptr;

    const uint64_t total = length + kRDPClipboardFileHeaderBytes;
    auto* bmp = static_cast<uint8_t*>(std::malloc(size_t(total)));
    if (!bmp) return nullptr;
    bmp[0] = 'B';
    bmp[1] = 'M';
    rdpClipboardPutLE32(bmp + 2, uint32_t(total));
    rdpClipboardPutLE32(bmp + 6, 0);
    // This offset counts from the start of the file, hence the 14 bytes on top of the position
    // within the DIB.
    rdpClipboardPutLE32(bmp + 10, uint32_t(kRDPClipboardFileHeaderBytes + pixelOffset));
    std::memcpy(bmp + kRDPClipboardFileHeaderBytes, dib, size_t(length));
    // The buffer is handed over without another copy, so it must not be freed or used here
    // afterwards.
    return YData::dataWithBytesNoCopy(bmp, total, true);
}

YResult RDPClipboard::storeDIB(const uint8_t* bytes, uint64_t length)
{
    YLog(kRDPClipboardTag, this, kYLogLevelDebug, "processing DIB.");
    YSmartPtr<YData> bmp = bmpFromDIB(bytes, length);
    if (!bmp) return kYResultFail;
    // Stored as a complete BMP; dibFromBMP takes the file header off again when a DIB is asked
    // for.
    return setBMP(bmp.get());
}

// Unlike plain text, RTF must not be empty and is not cut at a zero byte; it has to decode as
// UTF-8.
YResult RDPClipboard::storeRTF(const uint8_t* bytes, uint64_t length)
{
    YLog(kRDPClipboardTag, this, kYLogLevelDebug, "processing RTF.");
    if (!bytes || length == 0) return kYResultFail;
    YSmartPtr<YString> rtf = YString::stringWithBytes(bytes, length, kYStringEncodingUTF8);
    if (!rtf) return kYResultFail;
    return setRTF(rdpClipboardReplace(rtf.get(), "\r\n", "\n").get());
}

YResult RDPClipboard::storeHTML(const uint8_t* bytes, uint64_t length)
{
    YLog(kRDPClipboardTag, this, kYLogLevelDebug, "processing HTML.");
    if (!bytes || length == 0) return kYResultFail;
    // The bytes go on as they came, with no decoding or line ending change at this point.
    return setCFHTML(YData::dataWithBytes(bytes, length).get());
}

// The reverse of storeUnicodeText. "a\nb" becomes four units with CR LF, which is 8 bytes, and the
// terminator brings it to 12. Null when no text is held.
YSmartPtr<YData> RDPClipboard::windowsText() const
{
    YSmartPtr<YString> plain = text();
    if (!plain) return nullptr;
    YSmartPtr<YString> windows = rdpClipboardReplace(plain.get(), "\n", "\r\n");
    YSmartPtr<YData> encoded = windows->dataUsingEncoding(kYStringEncodingUTF16LE);
    // If the encoding fails, the answer is the terminator alone, which reads as empty text.
    YSmartPtr<YMutableData> out = YMutableData::dataWithBytes(encoded ? encoded->bytes() : nullptr,
                                                               encoded ? encoded->length() : 0);
    // Four zero bytes, which is two UTF-16 units.
    const uint8_t terminator[4] = {};
    out->appendBytes(terminator, sizeof terminator);
    return out;
}

YSmartPtr<YData> RDPClipboard::dibFromBMP() const
{
    YSmartPtr<YData> held = bmp();
    // At least one byte must follow the file header, otherwise there is nothing to send.
    if (!held || held->length() < kRDPClipboardFileHeaderBytes + 1) return nullptr;
    return YData::dataWithBytes(static_cast<const uint8_t*>(held->bytes()) + kRDPClipboardFileHeaderBytes,
                                held->length() - kRDPClipboardFileHeaderBytes);
}

// Encodes the held contents for one requested format. Raw and GIF give null quietly, matching
// announcedFormats, which offers neither; an unknown format gives null too but is logged.
YSmartPtr<YData> RDPClipboard::dataForFormat(uint32_t format)
{
    switch (format) {
    case kFormatText:
    case kFormatUnicodeText: return windowsText();
    case kFormatDIB: return dibFromBMP();
    case kFormatRTF: return dataForType(kRTFType);
    case kFormatHTML: return html();
    case kFormatPNG: return png();
    case kFormatJPEG: return jpeg();
    case kFormatRaw:
    case kFormatGIF: return nullptr;
    default:
        YLog(kRDPClipboardTag, this, kYLogLevelDebug, "unknown format %d (preferred %d)", int(format),
             int(preferredFormat_));
        return nullptr;
    }
}
