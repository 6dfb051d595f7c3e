#pragma once
// Asynchronous exact-length reads and queued writes over an input and an output stream, for code
// that runs on a run loop's thread and has no thread of its own. Completions are never called
// from inside the call that started the operation; everything, the calls included, happens on
// the loop's thread.

#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YOutputStream.h"

class YIOStream : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Read completion (stream, data or null, result); chunk handler (stream, chunk, 0).
    using ReadCompletion = YSelectorMethod<YIOStream*, YData*, YResult>;
    // (stream, what the output's asynchronous write reported).
    using WriteCompletion = YSelectorMethod<YIOStream*, YResult>;

    // The output must answer MOutputStreamAsyncWrite (writes fail with -7 otherwise). A null tag
    // names the registrations "YIOStream".
    YIOStream(YRunLoop* runLoop, YInputStream* input, YOutputStream* output, const char* tag);
    ~YIOStream() override;
    static YSmartPtr<YIOStream> streamWithSocket(YRunLoop* runLoop, YSocket* socket, const char* tag);

    void* cast(YClassName name) const override;

    // Starts, or extends, a read of n more bytes. Without a chunk handler the completion gets all
    // of them at once (the data is reused by the next read: copy what you keep); with one, the
    // handler gets each piece as it comes and the completion (null, 0). Failures: -1 error event,
    // -103 end of stream, or the input's failure.
    void read(uint64_t n, ReadCompletion* completion, ReadCompletion* chunkHandler);
    YResult write(const void* bytes, uint64_t length, WriteCompletion* completion);
    // Ends reading and writing: no completion is called after it.
    void stop();
    void stopReading();

    YSmartPtr<YSocket> socket() const;
    YSmartPtr<YInputStream> input() const { return input_; }
    YSmartPtr<YOutputStream> output() const { return output_; }
    uint64_t bytesRead() const;
    uint64_t bytesWritten() const;
    uint64_t bytesRemaining() const { return remaining_; }

private:
    YResult drain();
    void sourceEvent(YObject* source, int32_t events);
    void performedDrain();
    void writeDone(YOutputStream* stream, YResult result);
    void scheduleReads();
    void unscheduleReads();
    YResult failRead(YResult result);

    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    MOutputStreamAsyncWrite* writer_ = nullptr;
    const char* tag_;
    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<ReadCompletion> readCompletion_;
    YSmartPtr<ReadCompletion> chunkHandler_;
    YSmartPtr<WriteCompletion> writeCompletion_;
    YSmartPtr<YRunLoop::SourceDelegate> sourceDelegate_;
    YSmartPtr<YSelector> drainPerformer_;
    YSmartPtr<MOutputStreamAsyncWrite::Completion> writeDelegate_;
    uint64_t remaining_ = 0;
    YSmartPtr<YMutableData> buffer_;
    bool scheduled_ = false;
    bool writePending_ = false;
};
