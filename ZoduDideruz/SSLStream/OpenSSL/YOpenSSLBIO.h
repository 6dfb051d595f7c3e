#pragma once
// Adapts the engine's I/O object to a pair of library streams. Reads are blocking (exact
// counts, bounded by the input's time-out) or not; writes are blocking, or queued on the output's
// asynchronous writer when it has one. "Would block" surfaces to the engine as a retry on read.

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YObject.h"

#include <openssl/bio.h>

class YInputStream;
class YOutputStream;
class YRunLoop;

class YOpenSSLBIO : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YOpenSSLBIO(YInputStream* input, YOutputStream* output);
    ~YOpenSSLBIO() override;
    void* cast(YClassName name) const override;

    // A new engine I/O object over this adapter (which must outlive it).
    BIO* bio();

    void setReadBlocking(bool blocking, double timeout);
    void setWriteBlocking(bool blocking, double timeout);
    void setWriteRunLoop(YRunLoop* runLoop);
    void setWriteCompletion(MOutputStreamAsyncWrite::Completion* completion);
    bool hasAsyncWriter() const { return asyncWriter_ != nullptr; }
    MOutputStreamAsyncWrite* asyncWriter() const { return asyncWriter_; }

    YInputStream* input() const { return input_; }
    YOutputStream* output() const { return output_; }
    // Whether the last blocking read ended because the peer sent nothing for the input's time-out.
    bool readTimedOut() const { return readTimedOut_; }

private:
    static int onCreate(BIO* bio);
    static int onDestroy(BIO* bio);
    static long onControl(BIO* bio, int command, long number, void* pointer);
    static int onGets(BIO* bio, char* buffer, int size);
    static int onPuts(BIO* bio, const char* text);
    static int onRead(BIO* bio, char* buffer, int length);
    static int onWrite(BIO* bio, const char* bytes, int length);

    int read(BIO* bio, char* buffer, int length);
    int write(BIO* bio, const char* bytes, int length);

    YSmartPtr<YRunLoop> writeRunLoop_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    MOutputStreamAsyncWrite* asyncWriter_ = nullptr; // a part of output_
    BIO_METHOD* method_ = nullptr;
    bool readBlocking_ = true;
    bool writeBlocking_ = true;
    double readTimeout_ = 0;
    double writeTimeout_ = 0;
    bool readTimedOut_ = false;
    YSmartPtr<MOutputStreamAsyncWrite::Completion> writeCompletion_;
};
