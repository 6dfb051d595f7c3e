/*
 * Opens a libavcodec encoder or decoder by name and owns it together with one packet and one
 * frame. The candidate search stores the settings first, then tries each name through the same
 * routine that a later reopen uses. Closing frees the three objects but keeps name and settings,
 * so a closed codec can be opened again.
 */
#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioContext.h"

#include "RizuDuvadudova/YLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// libavcodec's own messages (a corrupt packet's details) go to our log at debug level.
void avCodecAudioLogLine(void*, int level, const char* format, va_list arguments)
{
    // Higher levels are less severe, so informational and debug messages are dropped here.
    if (level > AV_LOG_WARNING) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    YLog("libavcodec", nullptr, kYLogLevelDebug, "%s", line);
}

} // namespace

YAVCodecAudioContext::~YAVCodecAudioContext()
{
    close();
}

void YAVCodecAudioContext::close()
{
    // The libav free functions accept null and reset the pointer, so closing twice is harmless and
    // isOpen() turns false.
    avcodec_free_context(&context_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
}

bool YAVCodecAudioContext::open(const std::vector<std::string>& candidates, bool encoder, int32_t sampleRate,
                                int32_t channels, const char* tag, const void* logContext)
{
    static std::once_flag logOnce;
    // The callback is global to the process, hence installed once for all instances.
    std::call_once(logOnce, [] { av_log_set_callback(avCodecAudioLogLine); });
    close();
    encoder_ = encoder;
    sampleRate_ = sampleRate;
    channels_ = channels;
    // Only the pointer is kept, so the tag must outlive this object: a failing reopen logs with
    // it.
    tag_ = tag;
    for (const std::string& candidate : candidates) {
        name_ = candidate;
        YLog(tag, logContext, kYLogLevelInfo, "checking %s", candidate.c_str());
        if (openNamed(candidate)) return true;
    }
    return false;
}

bool YAVCodecAudioContext::reopen()
{
    return !name_.empty() && openNamed(name_);
}

bool YAVCodecAudioContext::openNamed(const std::string& name)
{
    close();
    const AVCodec* codec = encoder_ ? avcodec_find_encoder_by_name(name.c_str()) : avcodec_find_decoder_by_name(name.c_str());
    if (!codec) return false;
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!context_ || !packet_ || !frame_) {
        close();
        return false;
    }
    context_->sample_rate = sampleRate_;
    av_channel_layout_default(&context_->ch_layout, channels_);
    // Timestamps count samples.
    context_->time_base = AVRational{1, sampleRate_};
    if (encoder_) context_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    const int status = avcodec_open2(context_, codec, nullptr);
    if (status < 0) {
        logError(tag_, this, "audio codec init fail", status);
        close();
        return false;
    }
    return true;
}

void YAVCodecAudioContext::logError(const char* tag, const void* context, const char* prefix, int status)
{
    // libavcodec's own codes are four letters negated; others are negated errno values.
    const uint32_t code = uint32_t(-status);
    auto letter = [](uint32_t value) { return value >= 0x20 && value < 0x7F ? char(value) : '.'; };
    // Lowest byte first: -1094995529 is 0x41444E49 negated and prints 'INDA', while -22 prints
    // '....'.
    YLog(tag, context, kYLogLevelInfo, "%s %d, '%c%c%c%c'", prefix, status, letter(code & 0xFF),
         letter((code >> 8) & 0xFF), letter((code >> 16) & 0xFF), letter(code >> 24));
}
