#pragma once
// One opened libavcodec audio codec with its packet and frame, found by name among a fixed
// list of candidates; the first that opens for the rate and channel count is kept.

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class YAVCodecAudioContext {
public:
    YAVCodecAudioContext() = default;
    ~YAVCodecAudioContext();
    YAVCodecAudioContext(const YAVCodecAudioContext&) = delete;
    YAVCodecAudioContext& operator=(const YAVCodecAudioContext&) = delete;

    // Tries the candidates in order ("checking %s" logged under the tag); false when none opens.
    bool open(const std::vector<std::string>& candidates, bool encoder, int32_t sampleRate, int32_t channels,
              const char* tag, const void* logContext);
    // Opens the kept codec anew, forgetting what it holds.
    bool reopen();
    void close();

    AVCodecContext* context() const { return context_; }
    AVPacket* packet() const { return packet_; }
    AVFrame* frame() const { return frame_; }
    const std::string& name() const { return name_; }
    bool isOpen() const { return context_ != nullptr; }

    // An error code's text ("err %d, '%c%c%c%c'"), logged under the tag.
    static void logError(const char* tag, const void* context, const char* prefix, int status);

private:
    bool openNamed(const std::string& name);

    bool encoder_ = false;
    int32_t sampleRate_ = 0;
    int32_t channels_ = 0;
    std::string name_;
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    const char* tag_ = "";
};
