#pragma once
// One direction of a relay on a run loop: reads what the input has into one 32,768-byte buffer,
// writes it to the output asynchronously, and reads again only when the write is done, so the
// writer's pace bounds the direction and nothing queues up. The first failure (the input's end
// included) is reported once to the failure listeners; the direction then stays idle.

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YOutputStream.h"

#include <vector>

class YIORelaySingle : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using FailureListener = YSelectorMethod<YIORelaySingle*, YResult>;
    static constexpr uint64_t kBufferSize = 32768;

    // The output must answer MOutputStreamAsyncWrite (the first write fails with -7 otherwise).
    YIORelaySingle(YRunLoop* runLoop, YInputStream* input, YOutputStream* output, const char* name);
    ~YIORelaySingle() override;

    void* cast(YClassName name) const override;
    // "RS: isRead <0|1> write pending <n>", then the output's description while a write is out.
    YSmartPtr<YString> description() const override;

    void start();
    void stop();
    void addFailureListener(FailureListener* listener);

    const char* name() const { return name_; }
    YSmartPtr<YInputStream> input() const { return input_; }
    YSmartPtr<YOutputStream> output() const { return output_; }
    uint64_t bytesWritten() const;
    int32_t pendingWrite() const { return writing_ ? pendingWrite_ : 0; }
    // Bytes per second of the output, sampled at most once a second on the monotonic clock; the
    // first sample only sets the baseline and gives 0.
    int64_t rate();
    // Takes a sample at `time` (monotonic seconds) and gives the new rate.
    double sampleRate(double time);
    // Wall-clock seconds since the reference date at which the last write began.
    double lastWriteTime() const { return lastWriteStart_; }

private:
    void readNext();
    void readDone(YResult result);
    void writeDone(YOutputStream* stream, YResult result);
    void fail(YResult result);

    YSmartPtr<YRunLoop> runLoop_;
    const char* name_;
    YSmartPtr<YInputStream> input_;
    uint64_t bytesRead_ = 0;
    YSmartPtr<YOutputStream> output_;
    MOutputStreamAsyncWrite* writer_ = nullptr;
    YSmartPtr<YMutableData> buffer_;
    bool reading_ = false;
    bool writing_ = false;
    bool failed_ = false;
    int32_t pendingWrite_ = 0;
    YSmartPtr<MOutputStreamAsyncWrite::Completion> writeDelegate_;
    YSmartPtr<YInputStream::Completion> readDelegate_;
    double lastSampleTime_ = -1.0;
    uint64_t bytesAtLastSample_ = 0;
    double rate_ = 0;
    double lastWriteStart_ = 0;
    std::vector<YSmartPtr<FailureListener>> listeners_;
};
