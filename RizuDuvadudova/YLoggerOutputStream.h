#pragma once
// An output that writes each line, with its newline, onto an output stream through a UTF-8 text
// output: one stream write per line.

#include "RizuDuvadudova/YLoggerOutput.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YTextToStream.h"

class YString;

class YLoggerOutputStream : public YLoggerOutput {
    Y_DECLARE_CLASS_NAME()
public:
    YLoggerOutputStream(int32_t level, YOutputStream* stream);
    void* cast(YClassName name) const override;

    // Null for no stream.
    static YSmartPtr<YLoggerOutputStream> outputWithStream(int32_t level, YOutputStream* stream);
    // Appends to the file, or creates it (mode 0600) when it does not exist. Never follows a
    // symbolic link at the path. Null when the file can be neither opened nor created.
    static YSmartPtr<YLoggerOutputStream> outputWithFile(int32_t level, const YString* path);

    void write(const YLogRecord& record) override;

    YOutputStream* stream() const { return stream_; }

protected:
    // Writes the line and a newline to the text output with one write; failures are dropped.
    void writeLine(MTextOutput* output, const YLogRecord& record);

private:
    YSmartPtr<YOutputStream> stream_;
    YSmartPtr<YTextToStream> textOutput_;
    // Kept between records so a line costs no allocation once the buffer has grown.
    std::string line_;
};
