#pragma once
// A raw CUPS job: the connection its one document streams over and CUPS's job number.

#include "RDP/channels/RDPPrintJob.h"

#include <cups/cups.h>

class RDPPrintJobMac : public RDPPrintJob {
    Y_DECLARE_CLASS_NAME()
public:
    RDPPrintJobMac(uint32_t identifier, RDPPrinter* printer, http_t* http, int cupsJob);
    ~RDPPrintJobMac() override;
    void* cast(YClassName name) const override;

    bool write(const uint8_t* bytes, uint32_t length) override;
    // Finishes the document (CUPS prints it) and closes the connection.
    void close() override;
    // Cancels the job on CUPS and closes the connection.
    void cancel();

    int cupsJob() const { return cupsJob_; }

private:
    void disconnect();

    http_t* http_;
    int cupsJob_;
};
