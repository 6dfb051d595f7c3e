/*
 * Builds the multi-line text of a session's information panel and keeps the values that need
 * history: byte rates, start time and time spent on reconnects. The text is made from a statistics
 * dictionary requested from the connection for each call, and a key that is absent there gives no
 * line, so one code path covers sessions that report different things. Rates work differently:
 * updateRates compares the byte totals with its previous sample and stores the result, and
 * panelText prints what was last stored. The mark calls must arrive in session order, since
 * durations are differences between the times they record.
 */
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"

#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/AppServices/YByteSizeText.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cstdio>

namespace {

constexpr const char* kHVRemoteConnectionInfoTag = "ConnectionInfo";
constexpr const char* kFormatComment = "Connection Info - fmt string";
constexpr int kDisplayCount = 9; // displays 0 to 8 have lines

// The localised format filled with the values.
template <class... Values> std::string localized(const char* key, const char* comment, Values... values)
{
    YSmartPtr<YString> format = YLocalizedString(key, comment);
    YSmartPtr<YString> text = format ? YString::stringWithFormat(format.get(), values...) : nullptr;
    // When the lookup or the formatting yields null, the key itself is returned, with its
    // placeholders unfilled.
    return text ? text->UTF8String() : key;
}

// Nothing here checks the format against the values, so callers must match them. Output past 255
// characters is cut off.
template <class... Values> std::string formatted(const char* format, Values... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// A std::string cannot be built from a null pointer, so a missing text becomes an empty one.
std::string utf8(const YString* text)
{
    return text ? text->UTF8String() : "";
}

// The dictionary must not be null. A null result means the statistic is absent, which callers use
// to leave out its line.
YSmartPtr<YNumber> numberFor(const YDictionary* dictionary, const char* key)
{
    return dictionary->numberForKey(YStr(key).get());
}

YSmartPtr<YString> stringFor(const YDictionary* dictionary, const char* key)
{
    return dictionary->stringForKey(YStr(key).get());
}

// The format must take the prefix as %s and then the value as %lld. Prefix "D1 ", value 12 and
// "%sRTT: %lld ms" give "D1 RTT: 12 ms".
void addIntegerLine(const YDictionary* dictionary, const char* key, const std::string& prefix,
                    const char* format, std::vector<std::string>* lines)
{
    if (YSmartPtr<YNumber> value = numberFor(dictionary, key))
        lines->push_back(formatted(format, prefix.c_str(), static_cast<long long>(value->longValue())));
}

// Joins the strings directly instead of going through formatted, so long names and debug texts are
// not cut.
void addTextLine(const YDictionary* dictionary, const char* key, const std::string& label,
                 std::vector<std::string>* lines)
{
    if (YSmartPtr<YString> value = stringFor(dictionary, key)) lines->push_back(label + utf8(value.get()));
}

// Needs both dimensions; a width without a height, or the reverse, gives no line.
void addSizeLine(const YDictionary* dictionary, const std::string& prefix, std::vector<std::string>* lines)
{
    YSmartPtr<YNumber> width = numberFor(dictionary, "kRemoteConnectionPhysWidth");
    YSmartPtr<YNumber> height = numberFor(dictionary, "kRemoteConnectionPhysHeight");
    if (width && height)
        lines->push_back(formatted("%sPhys resolution: %lldx%lld", prefix.c_str(),
                                   static_cast<long long>(width->longValue()),
                                   static_cast<long long>(height->longValue())));
}

} // namespace

const YClassName HVRemoteConnectionInfo::kClassName = "HVRemoteConnectionInfo";

// The clock has to be stored before the body runs, because now() already reads it there.
HVRemoteConnectionInfo::HVRemoteConnectionInfo(HVRemoteConnection* connection, Clock clock)
    : connection_(connection), clock_(std::move(clock))
{
    // Rates are measured from the companion's creation until the first frame restarts them.
    lastSample_ = now();
}

HVRemoteConnectionInfo::~HVRemoteConnectionInfo() = default;

void* HVRemoteConnectionInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Without an injected clock the current time is used. All times kept here must come from this one
// source, since they are subtracted from each other.
double HVRemoteConnectionInfo::now() const
{
    return clock_ ? clock_() : YCurrentTime();
}

YSmartPtr<YBitmap> HVRemoteConnectionInfo::userPicture() const
{
    return userPicture_;
}

// Asks the session for its settings on each call instead of caching the name; null without a
// connection or settings.
YSmartPtr<YString> HVRemoteConnectionInfo::entryName() const
{
    YSmartPtr<RFBServerSettings> settings = connection_ ? connection_->settingsCopy() : nullptr;
    return settings ? settings->name() : nullptr;
}

// A name given through setUserInfo wins; otherwise the entry's address stands in for it.
YSmartPtr<YString> HVRemoteConnectionInfo::userName() const
{
    if (userName_) return userName_;
    YSmartPtr<RFBServerSettings> settings = connection_ ? connection_->settingsCopy() : nullptr;
    return settings ? settings->displayAddress() : nullptr;
}

// Sets the zero point of both the duration line and the next rate interval, so the time before
// this call counts in neither.
void HVRemoteConnectionInfo::markStarted()
{
    started_ = lastSample_ = now();
}

void HVRemoteConnectionInfo::markReconnectStarted()
{
    reconnectStarted_ = now();
}

// Needs a preceding markReconnectStarted, whose time it subtracts. The sum is later taken off the
// session duration: reconnects of 5 s and 7 s shorten it by 12 s.
void HVRemoteConnectionInfo::markReconnectFinished()
{
    const double duration = now() - reconnectStarted_;
    YLog(kHVRemoteConnectionInfoTag, this, kYLogLevelInfo, "reconnect duration: %.1f.", duration);
    reconnectTotal_ += duration;
    YLog(kHVRemoteConnectionInfoTag, this, kYLogLevelInfo, "total reconnects duration: %.1f.", reconnectTotal_);
}

void HVRemoteConnectionInfo::setUserInfo(YBitmap* picture, const YString* name)
{
    userPicture_ = picture;
    // The cast only satisfies the member's non-const type; the string is not modified here. A null
    // name makes userName fall back to the address.
    userName_ = const_cast<YString*>(name);
}

// Averages the traffic since the previous sample: totals growing from 10000 to 30000 bytes over 2
// s give 10000 B/s.
void HVRemoteConnectionInfo::updateRates()
{
    const double time = now();
    const double dt = time - lastSample_;
    YSmartPtr<YDictionary> statistics = connection_ ? connection_->connectionInfo() : nullptr;
    if (!statistics) {
        // The sample time moves on although nothing was measured; the rates and byte totals stay
        // as they were.
        lastSample_ = time;
        return;
    }
    YSmartPtr<YNumber> bytesIn = numberFor(statistics.get(), "kRemoteConnectionTotalBytesIn");
    YSmartPtr<YNumber> bytesOut = numberFor(statistics.get(), "kRemoteConnectionTotalBytesOut");
    // No time passed: no rate can be measured, the old ones stand until the next sample.
    if (!bytesIn || !bytesOut || dt <= 0) return;
    // The totals are subtracted as integers before the division, so large counts lose no
    // precision; only the finished rate becomes a float.
    rateIn_ = static_cast<float>(static_cast<double>(bytesIn->longValue() - lastBytesIn_) / dt);
    rateOut_ = static_cast<float>(static_cast<double>(bytesOut->longValue() - lastBytesOut_) / dt);
    // Totals and time advance together after a measurement. The return just above leaves all three
    // alone, so the next call covers the whole interval.
    lastBytesIn_ = bytesIn->longValue();
    lastBytesOut_ = bytesOut->longValue();
    lastSample_ = time;
}

YSmartPtr<YString> HVRemoteConnectionInfo::sizeString(uint64_t bytes)
{
    // The same texts as the updater's download sizes.
    return YByteSizeText::text(bytes);
}

// The unit is chosen from the unrounded rate: 512 gives 512 B/s, 1536 gives 1.5 KB/s and 3145728
// gives 3.00 MB/s, while 1023.7 still prints as 1024 B/s.
YSmartPtr<YString> HVRemoteConnectionInfo::rateString(float bytesPerSecond)
{
    const double rate = bytesPerSecond;
    if (rate < 1024)
        return YString::stringWithUTF8String(
            localized("%.0f B/s", "Connection Info - rate string; rate in bytes per second", rate).c_str());
    if (rate < 1048576)
        return YString::stringWithUTF8String(
            localized("%.1f KB/s", "Connection Info - rate string; rate in kilobytes per second",
                      rate / 1024.0)
                .c_str());
    return YString::stringWithUTF8String(
        localized("%.2f MB/s", "Connection Info - rate string; rate in megabytes per second",
                  rate / 1048576.0)
            .c_str());
}

std::string HVRemoteConnectionInfo::durationLine() const
{
    int64_t seconds = 0;
    // Only finished reconnects are subtracted. Started at 100, now 4000, with 175 s of reconnects,
    // leaves 3725 s, shown as 01:02:05.
    if (started_ > 0) seconds = static_cast<int64_t>(now() - started_ - reconnectTotal_);
    // A clock that was set back can make the difference negative; the panel then shows zero.
    if (seconds < 0) seconds = 0;
    const int minutes = static_cast<int>(seconds / 60 % 60), rest = static_cast<int>(seconds % 60);
    if (seconds < 3600) return localized("Duration: %02d:%02d", kFormatComment, minutes, rest);
    // Hours are not wrapped at a day, so a session of 100 hours shows 100.
    return localized("Duration: %02d:%02d:%02d", kFormatComment, static_cast<int>(seconds / 3600), minutes,
                     rest);
}

std::string HVRemoteConnectionInfo::resolutionLine() const
{
    MHVPRenderer* renderer = connection_ ? connection_->renderer() : nullptr;
    YSmartPtr<YObject> hold = connection_ ? connection_->rendererObject() : nullptr;
    // Without a connection or a renderer the line still appears, built from an empty rectangle.
    const YIntRect rect = renderer && hold ? renderer->desktopRect() : YIntRect{};
    return localized("Resolution: %dx%d", kFormatComment, static_cast<int>(rect.width),
                     static_cast<int>(rect.height));
}

// Duration and resolution come first and do not need statistics. One dictionary feeds the
// remaining lines, so they are not mixed from several requests.
YSmartPtr<YString> HVRemoteConnectionInfo::panelText() const
{
    std::vector<std::string> lines{durationLine(), resolutionLine()};
    YSmartPtr<YDictionary> statistics = connection_ ? connection_->connectionInfo() : nullptr;
    if (statistics) addStatisticsLines(statistics.get(), &lines);
    std::string text;
    // The newline goes before each line except the first, which leaves none at the end.
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return YString::stringWithUTF8String(text.c_str());
}

void HVRemoteConnectionInfo::addStatisticsLines(const YDictionary* statistics,
                                                std::vector<std::string>* lines) const
{
    // Displays are labelled only when there is a second one: display 0 alone gives "RTT: 12 ms",
    // but "D0 RTT: 12 ms" once display 1 is present.
    const bool multiDisplay =
        statistics->dictionaryForKey(YStr("kRemoteConnectionHVPVideoDisplay1").get()) != nullptr;
    addSizeLine(statistics, "", lines);
    for (int index = 0; index < kDisplayCount; ++index) {
        std::string key = "kRemoteConnectionHVPVideoDisplay" + std::to_string(index);
        // A missing index is skipped and does not end the search, so gaps between displays are
        // allowed.
        if (YSmartPtr<YDictionary> display = statistics->dictionaryForKey(YStr(key.c_str()).get()))
            addDisplayLines(display.get(), multiDisplay ? "D" + std::to_string(index) + " " : "", lines);
    }
    // A VESK session measures one round trip for the connection; a display's own is shown with it.
    YSmartPtr<YDictionary> first = statistics->dictionaryForKey(YStr("kRemoteConnectionHVPVideoDisplay0").get());
    if (!first || !numberFor(first.get(), "kRemoteConnectionHVPRTT"))
        addIntegerLine(statistics, "kRemoteConnectionHVPRTT", "", "%sRTT: %lld ms", lines);
    YSmartPtr<YNumber> bytesIn = numberFor(statistics, "kRemoteConnectionTotalBytesIn");
    YSmartPtr<YNumber> bytesOut = numberFor(statistics, "kRemoteConnectionTotalBytesOut");
    // The rate line depends on the totals being present too, but its figures are those updateRates
    // last stored.
    if (bytesIn && bytesOut) {
        lines->push_back(utf8(YLocalizedString("Bytes in/out:", "Connection info str").get()) + " " +
                         utf8(sizeString(bytesIn->unsignedLongLongValue()).get()) + " / " +
                         utf8(sizeString(bytesOut->unsignedLongLongValue()).get()));
        lines->push_back(utf8(YLocalizedString("Rate in/out:", "Connection info str").get()) + " " +
                         utf8(rateString(rateIn_).get()) + " / " + utf8(rateString(rateOut_).get()));
    }
    // Each format is also its translation key, so rewording one here detaches it from its
    // translations.
    const char* const texts[][2] = {{"kRemoteConnectionEncryption", "Encryption: %s"},
                                    {"kRemoteConnectionRDPTransportLayer", "RDP Transport: %s"},
                                    {"kRemoteConnectionRDPEGFXCodec", "RDP EGFX: %s"},
                                    {"kRemoteConnectionCloudConnectionType", "Transport: %s"}};
    for (const auto& entry : texts)
        if (YSmartPtr<YString> value = stringFor(statistics, entry[0]))
            lines->push_back(localized(entry[1], kFormatComment, value->UTF8String()));
    // The codecs the HVP agent offers, by name.
    if (YSmartPtr<YArray> formats = statistics->arrayForKey(YStr("kRemoteConnectionHVPVideoServerFormats").get()))
        lines->push_back(localized("VESK Formats: %s", kFormatComment, YUTF8OrEmpty(formats->description().get())));
    addIntegerLine(statistics, "kRemoteConnectionHVPAudioEncodingDelay", "", "%sAET: %lld ms", lines);
    addTextLine(statistics, "kRemoteConnectionHVPAudioEncoderName", "AEN: ", lines);
    addTextLine(statistics, "kRemoteConnectionHVPAudioDecoderName", "ADN: ", lines);
    addIntegerLine(statistics, "kRemoteConnectionHVPAudioBufferedTime", "", "%sABT: %lld ms", lines);
    // Jitter arrives as a fraction of a second, so it is scaled before being cut to whole
    // milliseconds: 0.0125 shows as 12 ms.
    if (YSmartPtr<YNumber> jitter = numberFor(statistics, "kRemoteConnectionHVPAudioJitter"))
        lines->push_back(formatted("AJ: %d ms", static_cast<int>(jitter->doubleValue() * 1000)));
}

void HVRemoteConnectionInfo::addDisplayLines(const YDictionary* display, const std::string& prefix,
                                             std::vector<std::string>* lines)
{
    addSizeLine(display, prefix, lines);
    // Each format takes the prefix and then the value, as addIntegerLine requires. The order of
    // the rows is the order on the panel.
    const char* const integers[][2] = {{"kRemoteConnectionHVPVideoCaptureDelay", "%sCapture delay: %lld ms"},
                                       {"kRemoteConnectionHVPVideoEncodingDelay", "%sVideo enc: %lld ms"},
                                       {"kRemoteConnectionHVPVideoProcessingDelay", "%sProcessing: %lld ms"},
                                       {"kRemoteConnectionHVPVideoBufferDelay", "%sBuffer delay: %lld ms"},
                                       {"kRemoteConnectionHVPVideoDecodingDelay", "%sDecoding time: %lld ms"},
                                       {"kRemoteConnectionHVPRTT", "%sRTT: %lld ms"},
                                       {"kRemoteConnectionHVPTotalLatency", "%sLatency: %lld ms"}};
    for (const auto& entry : integers)
        addIntegerLine(display, entry[0], prefix, entry[1], lines);
    // Quality is read as a double to keep its fraction, which addIntegerLine would drop.
    if (YSmartPtr<YNumber> quality = numberFor(display, "kRemoteConnectionHVPVideoQuality"))
        lines->push_back(formatted("%sQuality: %.2f", prefix.c_str(), quality->doubleValue()));
    // The integer division drops the remainder: 2047 shows as 1 KB/s.
    if (YSmartPtr<YNumber> rate = numberFor(display, "kRemoteConnectionHVPVideoRate"))
        lines->push_back(
            formatted("%sRate: %lld KB/s", prefix.c_str(), static_cast<long long>(rate->longValue() / 1024)));
    addTextLine(display, "kRemoteConnectionHVPVideoEncoderName", prefix + "VE: ", lines);
    addIntegerLine(display, "kRemoteConnectionHVPVideoEncoderFrameDelay", prefix, "%sFrame delay: %lld",
                   lines);
    addTextLine(display, "kRemoteConnectionHVPVideoDecoderName", prefix + "VD: ", lines);
    addTextLine(display, "kRemoteConnectionHVPVideoInName", prefix + "VI: ", lines);
    addTextLine(display, "kRemoteConnectionHVPVideoEncoderDebugInfo", prefix + "DBG: ", lines);
}
