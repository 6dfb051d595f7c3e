#pragma once
// The H.264 decoder of one graphics-pipeline surface's AVC444 commands: a video decoder of the
// media framework chosen among those registered under "YVideoDecoder" (a hardware one first when
// asked, else the first software one), fed with the Annex B bitstream repacked as AVCC samples.
// A decoder that fails on the first bitstream gives way to the next candidate, which decodes the
// same bitstream again; after the first call a failure is final and the manager has no decoder
// from then on. Lives in the surface's codec set, made through the class factory under
// "RDPGFXVideoManager"; used on the session thread only.

#include "RDP/channels/MRDPGFXAnnexBDecoder.h"
#include "RDP/core/RdpCodecs.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class YAnnexB2AVCCConverter;
class YClassFactory;
class YVideoDecoder;

class RDPGFXVideoManager : public YObject, public MRDPGFXAnnexBDecoder, public MRDPVideoDecoder {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The output formats asked of a decoder, in order: bi-planar 4:2:0 pixel buffers, NV12, YV12.
    static constexpr int32_t kOutputFormats[] = {302, 304, 300};

    static void registerClass();
    static YObject* create();

    // Decoders come from the factory given (the shared one when null).
    explicit RDPGFXVideoManager(const YClassFactory* factory = nullptr);
    ~RDPGFXVideoManager() override;
    void* cast(YClassName name) const override;

    // MRDPGFXAnnexBDecoder.
    int32_t init(bool preferHardware) override;
    int32_t decode(const uint8_t* bytes, uint32_t size, int32_t width, int32_t height, bool skip) override;
    YSmartPtr<YMediaSample> nextFrame() override;
    int32_t flush() override;
    // MRDPVideoDecoder: the codec set's reset flushes.
    int32_t reset() override;

    YVideoDecoder* decoder() const { return decoder_.get(); }
    bool isProbing() const { return probing_; }

private:
    void chooseDecoder();
    // The implementation at the index, made and given an output format; null when it takes none.
    YSmartPtr<YVideoDecoder> candidate(int64_t index) const;
    void take(int64_t index, YSmartPtr<YVideoDecoder> decoder);
    bool taken(int64_t index) const;
    int32_t decodeWithCurrent(const uint8_t* bytes, uint32_t size, int32_t width, int32_t height, bool skip);

    YSmartPtr<YClassFactory> factory_;
    YSmartPtr<YVideoDecoder> decoder_;
    std::vector<int32_t> taken_;
    bool probing_ = true;
    bool preferHardware_ = false;
    bool initialised_ = false;
    // The current decoder has not been told the stream's type yet.
    bool needsInputType_ = true;
    YSmartPtr<YAnnexB2AVCCConverter> converter_;
};
