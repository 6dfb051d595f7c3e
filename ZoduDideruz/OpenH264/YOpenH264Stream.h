#pragma once
// One OpenH264 decoder fed one access unit at a time. OpenH264 holds a unit's picture back until
// it sees where the unit ends; a call without bytes says it ends here, so the picture comes out of
// the same decode. Its users differ in the error concealment, the tracing and whether a unit that
// found no parameter sets yet is ended too; their log lines stay their own, so a failure comes
// back as the step that failed and its status, and a decode as the states of its calls.

#include <cstdint>

class ISVCDecoder;

struct YOpenH264StreamOptions {
    int concealment = 0;          // OpenH264's ERROR_CON_IDC
    unsigned char targetDqLayer = 0;
    int traceLevel = 0;           // OpenH264's WELS_LOG_* level
    // When set, OpenH264's trace lines go here, with `traceContext`.
    void (*trace)(void* context, int level, const char* text) = nullptr;
    void* traceContext = nullptr;
    // A unit whose call found no parameter sets yet is ended as well (otherwise only a unit
    // decoded without error is).
    bool endAfterMissingParameterSets = false;
};

struct YOpenH264StreamFailure {
    enum class Step { None, Create, Initialize, TraceLevel, TraceCallback, TraceContext };
    Step step = Step::None;
    long status = 0;
    explicit operator bool() const { return step != Step::None; }
};

// What one decode gave: the states of its calls and, when `bufferStatus` is 1, a picture that
// stays valid until the next decode.
struct YOpenH264Picture {
    int firstState = 0;   // the DECODING_STATE of the call with the unit's bytes
    int state = 0;        // that of the last call (the one that ended the unit, when there was one)
    bool ended = false;   // the unit was ended with a call without bytes
    int bufferStatus = 0; // 1 when a picture came
    uint8_t* planes[3] = {};
    int32_t lumaStride = 0;
    int32_t chromaStride = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;   // OpenH264's EVideoFormatType
};

class YOpenH264Stream {
public:
    YOpenH264Stream() = default;
    ~YOpenH264Stream();
    YOpenH264Stream(const YOpenH264Stream&) = delete;
    YOpenH264Stream& operator=(const YOpenH264Stream&) = delete;

    // Makes the decoder (releasing one made before); on a failure none is left.
    YOpenH264StreamFailure open(const YOpenH264StreamOptions& options);
    void close();
    bool isOpen() const { return decoder_ != nullptr; }

    // One access unit (Annex B), ended as the options say.
    YOpenH264Picture decode(const uint8_t* bytes, int length);
    // Bytes that carry no picture (parameter sets): one call, its DECODING_STATE.
    int feed(const uint8_t* bytes, int length);

private:
    ISVCDecoder* decoder_ = nullptr;
    bool endAfterMissingParameterSets_ = false;
};
