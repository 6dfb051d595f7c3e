#pragma once
// An output that writes each line, with its newline, onto an output stream through a UTF-8 text
// output: one stream write per line. A log file's output instead gathers its lines in a buffer
// of the log file pool (YLogFileBuffer) and writes them in large pieces: at once for a warning or
// an error, when the buffer is full, when the oldest line held is a second old at the next line,
// when the output is flushed (by the logger a second after a line was held, and at exit) or
// released, and from the crash handler.

#include "RizuDuvadudova/YLoggerOutput.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YTextToStream.h"

class YLogFileBuffer;
class YString;

class YLoggerOutputStream : public YLoggerOutput {
    Y_DECLARE_CLASS_NAME()
public:
    YLoggerOutputStream(int32_t level, YOutputStream* stream);
    ~YLoggerOutputStream() override;
    void* cast(YClassName name) const override;

    // Null for no stream.
    static YSmartPtr<YLoggerOutputStream> outputWithStream(int32_t level, YOutputStream* stream);
    // Appends to the file, or creates it (mode 0600) when it does not exist. Never follows a
    // symbolic link at the path. Null when the file can be neither opened nor created.
    static YSmartPtr<YLoggerOutputStream> outputWithFile(int32_t level, const YString* path);

    void write(const YLogRecord& record) override;
    void flush() override;
    bool holdsLines() const override;

    YOutputStream* stream() const { return stream_; }

protected:
    // Writes the line and a newline to the text output with one write; failures are dropped.
    void writeLine(MTextOutput* output, const YLogRecord& record);

private:
    YSmartPtr<YOutputStream> stream_;
    YSmartPtr<YTextToStream> textOutput_;
    // Kept between records so a line costs no allocation once the buffer has grown.
    std::string line_;
    // A log file's buffer (null for other streams, or when the pool has none left), and when the
    // oldest line it holds was logged.
    YLogFileBuffer* buffer_ = nullptr;
    double heldSince_ = 0;
};
