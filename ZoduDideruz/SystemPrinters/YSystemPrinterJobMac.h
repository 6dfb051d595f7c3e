#pragma once
// A CUPS job of one raw ("application/octet-stream") document, over a connection of its own to
// the CUPS server (cupsServer, ippPort, encrypted when the server asks for it). The document is
// begun by start and finished by close (or the destructor); writes between them are sent as they
// come. Log lines carry the tag "YSystemPrinterMac".

#include "ZoduDideruz/SystemPrinters/YSystemPrinterJob.h"

#include "RizuDuvadudova/YString.h"

#include <cups/cups.h>

class YSystemPrinterJobMac : public YSystemPrinterJob {
    Y_DECLARE_CLASS_NAME()
public:
    // How long start waits for the connection to the CUPS server.
    static constexpr int kConnectMilliseconds = 30000;

    static void registerClass();
    YSystemPrinterJobMac() = default;
    ~YSystemPrinterJobMac() override;
    void* cast(YClassName name) const override;

    // -1 when the server cannot be reached, refuses the job or does not take its document (the
    // job is then cancelled and the connection closed), or when this job was already started.
    YResult start(const YString* title, const YString* printerName) override;
    // HTTP_STATUS_ERROR, with nothing sent, when no job is open.
    int32_t write(const void* bytes, size_t length) override;
    void close() override;

    int32_t jobId() const { return jobId_; }
    bool isOpen() const { return http_ != nullptr; }

private:
    const char* printer() const;
    void disconnect();

    http_t* http_ = nullptr;
    int32_t jobId_ = 0;
    YSmartPtr<YString> title_;
    YSmartPtr<YString> printerName_;
};
